#include <algorithm>

#include "platform/platform.h"
#include "settings/io_error.h"
#include "widgets/controls.h"

namespace rukt::widgets {
namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

platform::NativeString FoldKey(const platform::NativeString& name) {
  platform::NativeString key = name;
  for (platform::NativeChar& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<platform::NativeChar>(c - 'A' + 'a');
  return key;
}

// Names compare as the old file system does, without regard to ASCII case; the exact names
// only break ties so the order is total.
void SortNames(std::vector<platform::Path>& names) {
  std::vector<std::pair<platform::NativeString, platform::Path>> keyed;
  keyed.reserve(names.size());
  for (platform::Path& name : names) keyed.emplace_back(FoldKey(name.Native()), std::move(name));
  std::sort(keyed.begin(), keyed.end());
  names.clear();
  for (auto& [key, name] : keyed) names.push_back(std::move(name));
}

template <class String>
bool StartsWith(const String& text, const String& prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, char c) { return !text.empty() && text.back() == c; }

// Removes the first folder of `dir` ("/a/b/" -> "/.../b/", "/.../b/" -> "/.../",
// ".../" -> "", with the platform's delimiter), the way the old path label shortened its
// text.
void CutFirstFolder(std::string& dir, char delimiter) {
  const std::string delimiter_text(1, delimiter);
  const std::string ellipsis = "..." + delimiter_text;
  if (dir == delimiter_text) {
    dir.clear();
    return;
  }
  bool rooted = StartsWith(dir, delimiter_text);
  if (rooted) dir.erase(0, 1);
  if (StartsWith(dir, ellipsis)) dir.erase(0, ellipsis.size());
  std::size_t cut = dir.find(delimiter);
  dir = cut == std::string::npos ? std::string() : ellipsis + dir.substr(cut + 1);
  if (rooted) dir.insert(0, delimiter_text);
}

}  // namespace

std::string ShortenFolder(std::string_view folder, std::string_view root, char delimiter,
                          const TextMetrics& metrics, FontRole font, int max_width) {
  // A delimiter is one byte of its own in UTF-8, so the text is cut at its bytes.
  std::string result(folder);
  if (folder == root || EndsWith(folder, delimiter)) return result;
  auto fits = [&](const std::string& text) { return metrics.NameWidth(text, font) <= max_width; };
  if (fits(result)) return result;

  // "C:\\" gives the drive "C:"; of the volumes that play drives, "/" gives none and
  // "/media/usb" is kept until the last steps.
  std::string drive(root);
  if (EndsWith(drive, delimiter)) drive.pop_back();
  if (!StartsWith(result, drive + delimiter)) drive.clear();
  std::size_t last = folder.rfind(delimiter);
  if (last == std::string_view::npos || last < drive.size()) return result;
  std::string name(folder.substr(last + 1));
  std::string dir(folder.substr(drive.size(), last + 1 - drive.size()));
  const std::string top = delimiter + std::string("...") + delimiter;

  while ((!dir.empty() || !drive.empty()) && !fits(result)) {
    if (dir == top) {
      drive.clear();
      dir = top.substr(1);
    } else if (dir.empty()) {
      drive.clear();
    } else {
      CutFirstFolder(dir, delimiter);
    }
    result = drive + dir + name;
  }
  return result;
}

// DriveBox

DriveBox::DriveBox(std::string name, Control* parent, Rect bounds)
    : Control(Kind::kDriveBox, std::move(name), parent, bounds) {}

void DriveBox::SetDrives(std::vector<platform::Path> drives, std::vector<std::string> captions) {
  captions_ = std::move(captions);
  captions_.resize(drives.size());
  for (std::size_t i = 0; i < drives.size(); ++i)
    if (captions_[i].empty()) captions_[i] = drives[i].Shown();
  drives_ = std::move(drives);
  if (item_index_ >= static_cast<int>(drives_.size())) item_index_ = -1;
  NotifyChanged();
}

void DriveBox::SetDriveCaption(const platform::Path& drive, std::string caption) {
  auto it = std::find(drives_.begin(), drives_.end(), drive);
  if (it == drives_.end() || caption.empty()) return;
  std::string& row = captions_[static_cast<std::size_t>(it - drives_.begin())];
  if (row == caption) return;
  row = std::move(caption);
  NotifyChanged();
}

void DriveBox::SetItemIndex(int index) {
  if (index < 0 || index >= static_cast<int>(drives_.size())) index = -1;
  if (index == item_index_) return;
  item_index_ = index;
  NotifyChanged();
}

void DriveBox::Select(int index) {
  if (!AcceptsInput()) return;
  Focus();
  if (index < 0 || index >= static_cast<int>(drives_.size()) || index == item_index_) return;
  item_index_ = index;
  NotifyChanged();
  // A failed drive change ends here: the box keeps the chosen drive, OnChange does not run.
  RunHandler([this, index] {
    if (dir_list_) dir_list_->ChangeDrive(index);
    if (OnChange) OnChange();
  });
}

bool DriveBox::KeyPress(const KeyEvent& key) {
  if (!AcceptsInput()) return false;
  const int last = static_cast<int>(drives_.size()) - 1;
  int target;
  switch (key.key) {
    case Key::kUp:
    case Key::kLeft:
      target = std::max(0, item_index_ - 1);
      break;
    case Key::kDown:
    case Key::kRight:
      target = std::min(last, item_index_ + 1);
      break;
    case Key::kHome:
      target = 0;
      break;
    case Key::kEnd:
      target = last;
      break;
    case Key::kChar:
      target = NextDriveStartingWith(key.ch);
      if (target < 0) return true;
      break;
    default:
      return false;
  }
  Select(target);
  return true;
}

int DriveBox::NextDriveStartingWith(char letter) const {
  // A drive is known by its letter, a volume by its last folder name ("usb" for
  // /media/usb); the search starts after the chosen row and wraps.
  auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  const int count = static_cast<int>(drives_.size());
  for (int step = 1; step <= count; ++step) {
    int index = (item_index_ + step + count) % count;
    std::string name = drives_[static_cast<std::size_t>(index)].Shown();
    if (name.size() > 1 && EndsWith(name, delimiter_)) name.pop_back();
    std::size_t cut = name.rfind(delimiter_);
    if (cut != std::string::npos && name.size() > 1) name.erase(0, cut + 1);
    if (!name.empty() && fold(name[0]) == fold(letter)) return index;
  }
  return -1;
}

// FolderList

FolderList::FolderList(std::string name, Control* parent, Rect bounds)
    : Control(Kind::kFolderList, std::move(name), parent, bounds) {}

void FolderList::SetTopRow(int row) {
  int last_top = std::max(0, static_cast<int>(rows_.size()) - VisibleRows());
  row = std::clamp(row, 0, last_top);
  if (row == top_row_) return;
  top_row_ = row;
  NotifyChanged();
}

void FolderList::Link(platform::Platform* platform, DriveBox* drive_box, Label* dir_label,
                      const TextMetrics* metrics, int label_width) {
  platform_ = platform;
  drive_box_ = drive_box;
  dir_label_ = dir_label;
  metrics_ = metrics;
  label_width_ = label_width;
  known_drive_texts_.clear();
  if (drive_box_) {
    drive_box_->dir_list_ = this;
    if (platform_) drive_box_->delimiter_ = platform_->Delimiter();
    if (platform_) FillDriveBox();
  }
}

void FolderList::SetFolder(const platform::Path& path) {
  if (!platform_ || path.empty() || path.EqualsIgnoreCase(folder_)) return;
  int code = platform_->SetCurrentDir(path);
  if (code != platform::kOk) throw settings::IOError(code);
  folder_ = platform_->GetCurrentDir();
  Rebuild();
}

void FolderList::OpenSelected() {
  if (selected_ < 0 || selected_ >= static_cast<int>(rows_.size())) return;
  // A copy: the rows are rebuilt while the folder changes.
  platform::Path path = rows_[static_cast<std::size_t>(selected_)].path;
  SetFolder(path);
}

void FolderList::Refresh() {
  if (!platform_) return;
  folder_ = platform_->GetCurrentDir();
  Rebuild();
}

void FolderList::ChangeDrive(int index) {
  if (!platform_ || !drive_box_) return;
  const std::vector<platform::Path>& drives = drive_box_->Drives();
  if (index < 0 || index >= static_cast<int>(drives.size())) return;
  platform::Path drive = drives[static_cast<std::size_t>(index)];
  if (drive == root_) return;
  int code = platform_->ChangeToVolume(drive);
  if (code != platform::kOk) throw settings::IOError(code);
  folder_ = platform_->GetCurrentDir();
  Rebuild();
}

void FolderList::Rebuild() {
  const char delimiter = platform_->Delimiter();
  const auto native_delimiter = static_cast<platform::NativeChar>(delimiter);
  root_ = platform_->VolumeOf(folder_);
  if (root_.empty() || !StartsWith(folder_.Native(), root_.Native())) root_ = folder_;
  rows_.clear();
  rows_.push_back(Row{root_, root_.Shown(), 0});

  platform::Path path = root_;
  int depth = 0;
  platform::NativeView rest = platform::NativeView(folder_.Native()).substr(root_.Native().size());
  while (!rest.empty()) {
    std::size_t cut = rest.find(native_delimiter);
    platform::Path name{platform::NativeString(rest.substr(0, cut))};
    rest = cut == platform::NativeView::npos ? platform::NativeView() : rest.substr(cut + 1);
    if (name.empty()) continue;
    path = path.Join(name, delimiter);
    rows_.push_back(Row{path, name.Shown(), ++depth});
  }
  selected_ = static_cast<int>(rows_.size()) - 1;

  std::vector<platform::Path> subfolders = platform_->Subfolders(folder_);
  SortNames(subfolders);
  for (const platform::Path& name : subfolders)
    rows_.push_back(Row{folder_.Join(name, delimiter), name.Shown(), depth + 1});

  top_row_ = 0;
  ScrollIntoView();
  NotifyChanged();
  UpdateLabel();
  UpdateDriveBox();
}

void FolderList::UpdateLabel() {
  if (!dir_label_) return;
  if (!metrics_) {
    dir_label_->SetName(folder_.Shown());
    return;
  }
  std::string caption = ShortenFolder(folder_.Shown(), root_.Shown(), platform_->Delimiter(),
                                      *metrics_, dir_label_->Font(), label_width_);
  Rect bounds = dir_label_->Bounds();
  bounds.width = metrics_->NameWidth(caption, dir_label_->Font());
  dir_label_->SetName(std::move(caption));
  dir_label_->SetBounds(bounds);
}

void FolderList::UpdateDriveBox() {
  if (!drive_box_) return;
  auto index_of_root = [this] {
    const std::vector<platform::Path>& drives = drive_box_->Drives();
    auto it = std::find(drives.begin(), drives.end(), root_);
    return it == drives.end() ? -1 : static_cast<int>(it - drives.begin());
  };
  int index = index_of_root();
  if (index < 0) {
    // A volume mounted since the box was filled.
    FillDriveBox();
    index = index_of_root();
  }
  drive_box_->SetItemIndex(index);
}

void FolderList::FillDriveBox() {
  std::vector<platform::Path> drives = platform_->Volumes();
  std::vector<std::string> captions;
  // Only readings started now are waited for: one under way since an earlier filling
  // has already had its wait.
  bool asked = false;
  for (const platform::Path& drive : drives) {
    if (auto known = known_drive_texts_.find(drive); known != known_drive_texts_.end()) {
      captions.push_back(known->second);
      continue;
    }
    platform::DriveText text = platform_->DriveTextOf(drive);
    captions.push_back(text.at_once);
    if (!text.read) {
      known_drive_texts_[drive] = text.at_once;
    } else if (drive_texts_.Read(drive, std::move(text.read), text.local)) {
      asked = true;
    }
  }
  drive_box_->SetDrives(std::move(drives), std::move(captions));
  if (!asked) return;
  drive_texts_.WaitForLocal(local_drive_wait_);
  TakeDriveTexts();
  if (DriveTextsAwaited() && OnDriveTextsAwaited) OnDriveTextsAwaited();
}

void FolderList::TakeDriveTexts() {
  for (platform::DriveTextReader::Arrival& arrival : drive_texts_.Take()) {
    // A drive that could not be read keeps its letter until the box is filled again.
    if (arrival.text.empty()) continue;
    if (drive_box_) drive_box_->SetDriveCaption(arrival.drive, arrival.text);
    known_drive_texts_[arrival.drive] = std::move(arrival.text);
  }
}

int FolderList::VisibleRows() const { return std::max(1, Bounds().height / kRowHeight); }

void FolderList::ScrollIntoView() {
  if (selected_ < 0) return;
  int top = top_row_;
  if (selected_ < top) top = selected_;
  if (selected_ >= top + VisibleRows()) top = selected_ - VisibleRows() + 1;
  int last_top = std::max(0, static_cast<int>(rows_.size()) - VisibleRows());
  top_row_ = std::clamp(top, 0, last_top);
}

void FolderList::SelectRow(int index) {
  if (!AcceptsInput()) return;
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  Focus();
  if (index != selected_) {
    selected_ = index;
    ScrollIntoView();
    NotifyChanged();
  }
  // Like the platform's list, a click counts even on the row already selected.
  RunHandler(OnClick);
}

void FolderList::SelectByKey(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size()) || row == selected_) return;
  selected_ = row;
  ScrollIntoView();
  NotifyChanged();
  RunHandler(OnClick);
}

void FolderList::DoubleClick(int index) {
  if (!AcceptsInput()) return;
  if (index < 0 || index >= static_cast<int>(rows_.size())) return;
  if (index != selected_) SelectRow(index);
  RunHandler([this] {
    if (OnDblClick) OnDblClick();
    OpenSelected();
  });
}

bool FolderList::KeyPress(const KeyEvent& key) {
  if (!AcceptsInput()) return false;
  const int count = static_cast<int>(rows_.size());
  const int last = count - 1;
  const int page = VisibleRows();
  switch (key.key) {
    case Key::kUp:
    case Key::kLeft:
      SelectByKey(std::max(0, selected_ - 1));
      return true;
    case Key::kDown:
    case Key::kRight:
      SelectByKey(std::min(last, selected_ + 1));
      return true;
    case Key::kHome:
      SelectByKey(0);
      return true;
    case Key::kEnd:
      SelectByKey(last);
      return true;
    case Key::kPageUp:
      SelectByKey(std::max(0, selected_ - page));
      return true;
    case Key::kPageDown:
      SelectByKey(std::min(last, selected_ + page));
      return true;
    case Key::kEnter:
      RunHandler([this] { OpenSelected(); });
      return true;
    case Key::kChar: {
      // The next row after the selected one whose label starts with the letter, wrapping.
      const char wanted = FoldAscii(key.ch);
      for (int k = 1; k <= count; ++k) {
        int row = ((selected_ + k) % count + count) % count;
        const std::string& label = rows_[static_cast<std::size_t>(row)].label;
        if (!label.empty() && static_cast<unsigned char>(label[0]) < 0x80 &&
            FoldAscii(label[0]) == wanted) {
          SelectByKey(row);
          break;
        }
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace rukt::widgets
