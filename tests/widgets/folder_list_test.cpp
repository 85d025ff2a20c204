#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/fake_platform.h"
#include "platform/platform.h"
#include "settings/io_error.h"
#include "support/path_forms.h"
#include "widgets/controls.h"
#include "widgets/fixed_metrics.h"

namespace rukt::widgets {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const char kSoft[] = "사진";  // a folder name CP932 cannot hold, six bytes as ソフト was

// The recording platform in one form of paths, counting the changes of folder, and giving
// subfolders unsorted on purpose: the list sorts.
class TreePlatform : public platform::FakePlatform {
 public:
  explicit TreePlatform(const testing::PathForm& form) : FakePlatform(form.delimiter, form.root) {}
  void Add(const std::string& path) { AddFolder(path); }
  void Deny(const std::string& path, int code) { DenyEnter(path, code); }
  int SetDirCalls() const { return set_dir_calls_; }
  int VolumeCalls() const { return volume_calls_; }

  using FakePlatform::SetCurrentDir;
  int SetCurrentDir(const platform::Path& path) override {
    ++set_dir_calls_;
    return FakePlatform::SetCurrentDir(path);
  }
  int ChangeToVolume(const platform::Path& volume) override {
    ++volume_calls_;
    return FakePlatform::ChangeToVolume(volume);
  }
  std::vector<platform::Path> Subfolders(const platform::Path& path) override {
    std::vector<platform::Path> names = FakePlatform::Subfolders(path);
    std::reverse(names.begin(), names.end());
    return names;
  }

 private:
  int set_dir_calls_ = 0;
  int volume_calls_ = 0;
};

// The folder picker of the window: drive box, list and path label, over a fake tree.
struct Picker {
  testing::PathForm form_of_paths;
  TreePlatform platform;
  FixedMetrics metrics;
  Form form{"Form1", 450, 319};
  DriveBox* drive = form.Create<DriveBox>("DriveComboBox1", &form, Rect{0, 16, 145, 18});
  FolderList* list = form.Create<FolderList>("DirectoryListBox1", &form, Rect{0, 36, 145, 237});
  Label* label = form.Create<Label>("Label2", &form, Rect{64, 0, 143, 12}, FontRole::kPath);
  std::vector<std::string> log;
  std::vector<int> errors;

  // `start` and the tree are written with "/"; in the Windows form /media/usb is drive D:.
  explicit Picker(const std::string& start = "/data",
                  const testing::PathForm& path_form = testing::kPathForms[0])
      : form_of_paths(path_form), platform(path_form) {
    for (const char* path : {"/Apps", "/bin", "/data/Docs", "/data/images/2000/june", "/data/zeta",
                             "/data/Zoo", "/media/usb/photos", "/data/hidden/inner"}) {
      platform.Add(N(path));
    }
    platform.Hide(N("/data/hidden"));
    platform.Add(N(std::string("/data/") + kSoft));
    platform.SetVolumes({N("/"), N("/media/usb")});
    EXPECT_EQ(platform.SetCurrentDir(N(start)), platform::kOk);
    list->SetTabOrder(1);
    list->Link(&platform, drive, label, &metrics, 145);
    list->Refresh();
    form.SetErrorHandler([this](const std::exception& e) {
      auto* io = dynamic_cast<const settings::IOError*>(&e);
      errors.push_back(io ? io->Code() : -1);
    });
  }

  // A path written with "/" in this picker's form.
  std::string N(const std::string& path) const {
    const std::string usb = "/media/usb";
    if (form_of_paths.delimiter == '\\' && path.compare(0, usb.size(), usb) == 0)
      return "D:\\" +
             testing::InForm(form_of_paths, path.substr(std::min(path.size(), usb.size() + 1)));
    return testing::InForm(form_of_paths, path);
  }

  // Rows as Rows() gives them, written with "/", in this picker's form. Where the volume is
  // drive D:, no folder of C: leads to it.
  std::vector<std::string> N(const std::vector<std::string>& rows) const {
    std::vector<std::string> result;
    for (const std::string& row : rows) {
      if (form_of_paths.delimiter == '\\' && row == "media@1=/media") continue;
      std::size_t at = row.find('@');
      std::size_t equals = row.find('=', at);
      std::size_t marked = row[0] == '*' ? 1 : 0;
      std::string label = row.substr(marked, at - marked);
      if (!label.empty() && label[0] == '/') label = N(label);
      result.push_back(row.substr(0, marked) + label + row.substr(at, equals + 1 - at) +
                       N(row.substr(equals + 1)));
    }
    return result;
  }

  // The window's handler: a selection opens the row.
  void OpenOnClick() {
    list->OnClick = [this] {
      log.push_back("click");
      list->OpenSelected();
    };
  }

  // "label@depth=path" per row, the selected one marked with "*".
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < list->Rows().size(); ++i) {
      const FolderList::Row& row = list->Rows()[i];
      rows.push_back((static_cast<int>(i) == list->Selected() ? "*" : "") + row.label + "@" +
                     std::to_string(row.depth) + "=" + row.path.Shown());
    }
    return rows;
  }
};

struct SetFolderCase {
  const char* name;
  std::string start;
  std::string path;
  std::vector<std::string> rows;
  int drive;
};

TEST(SetFolder, RebuildsRowsSelectsTheFolderAndMovesLabelAndDriveBox) {
  const std::string soft = kSoft;
  const std::vector<SetFolderCase> cases = {
      {"created from the working directory",
       "/data",
       "",
       {"/@0=/", "*data@1=/data", "Docs@2=/data/Docs", "images@2=/data/images", "zeta@2=/data/zeta",
        "Zoo@2=/data/Zoo", soft + "@2=/data/" + soft},
       0},
      {"into a subfolder",
       "/data",
       "/data/images",
       {"/@0=/", "data@1=/data", "*images@2=/data/images", "2000@3=/data/images/2000"},
       0},
      {"relative to the working directory",
       "/data",
       "images/2000",
       {"/@0=/", "data@1=/data", "images@2=/data/images", "*2000@3=/data/images/2000",
        "june@4=/data/images/2000/june"},
       0},
      {"to the root",
       "/data/images",
       "/",
       {"*/@0=/", "Apps@1=/Apps", "bin@1=/bin", "data@1=/data", "media@1=/media"},
       0},
      {"back up",
       "/data/images/2000/june",
       "/data/images",
       {"/@0=/", "data@1=/data", "*images@2=/data/images", "2000@3=/data/images/2000"},
       0},
      {"up with ..",
       "/data/images/2000",
       "..",
       {"/@0=/", "data@1=/data", "*images@2=/data/images", "2000@3=/data/images/2000"},
       0},
      {"into a hidden folder, which is not among its folder's rows but is shown once entered",
       "/data",
       "/data/hidden",
       {"/@0=/", "data@1=/data", "*hidden@2=/data/hidden", "inner@3=/data/hidden/inner"},
       0},
      {"into a name CP932 cannot hold",
       "/data",
       "/data/" + soft,
       {"/@0=/", "data@1=/data", "*" + soft + "@2=/data/" + soft},
       0},
      {"onto another volume",
       "/data",
       "/media/usb/photos",
       {"/media/usb@0=/media/usb", "*photos@1=/media/usb/photos"},
       1},
  };
  for (const auto& form : testing::kPathForms) {
    for (const SetFolderCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + form.name);
      Picker p(c.start, form);
      p.list->SetFolder(platform::Path::FromUtf8(p.N(c.path)));
      EXPECT_EQ(p.Rows(), p.N(c.rows));
      EXPECT_EQ(p.list->Folder(), p.platform.GetCurrentDir());
      EXPECT_EQ(p.list->Folder(),
                p.list->Rows()[static_cast<std::size_t>(p.list->Selected())].path);
      EXPECT_EQ(p.label->Caption(), p.list->Folder());
      EXPECT_EQ(p.drive->ItemIndex(), c.drive);
    }
  }
}

TEST(SetFolder, AFolderThatCannotBeEnteredRaisesItsCodeAndChangesNothing) {
  for (int code : {platform::kFileNotFound, platform::kAccessDenied}) {
    SCOPED_TRACE(code);
    Picker p("/data/images");
    p.platform.Deny("/data/zeta", platform::kAccessDenied);
    const std::vector<std::string> rows = p.Rows();
    std::string path = code == platform::kFileNotFound ? "/data/missing" : "/data/zeta";
    try {
      p.list->SetFolder(platform::Path::FromUtf8(path));
      ADD_FAILURE() << "no error";
    } catch (const settings::IOError& e) {
      EXPECT_EQ(e.Code(), code);
    }
    EXPECT_EQ(p.Rows(), rows);
    EXPECT_EQ(p.list->Folder(), "/data/images");
    EXPECT_EQ(p.platform.GetCurrentDir(), "/data/images");
    EXPECT_EQ(p.label->Caption(), "/data/images");
  }
}

TEST(SetFolder, AnEmptyPathOrTheListsOwnFolderInAnyCaseDoesNotTouchTheWorkingDirectory) {
  Picker p("/data/images");
  int calls = p.platform.SetDirCalls();
  p.list->SetFolder(platform::Path::FromUtf8(""));
  p.list->SetFolder(platform::Path::FromUtf8("/DATA/Images"));
  EXPECT_EQ(p.platform.SetDirCalls(), calls);
  EXPECT_EQ(p.list->Folder(), "/data/images");
}

TEST(FolderListKeys, DownOpensTheNextRowAtOnceUntilAFolderWithoutSubfolders) {
  Picker p("/data/images");
  p.OpenOnClick();
  p.list->Focus();
  std::vector<std::string> folders;
  for (int i = 0; i < 3; ++i) {
    p.form.KeyPress({Key::kDown});
    folders.push_back(p.list->Folder().Shown());
  }
  EXPECT_THAT(folders,
              ElementsAre("/data/images/2000", "/data/images/2000/june", "/data/images/2000/june"));
  EXPECT_THAT(p.log, ElementsAre("click", "click"));  // the last Down changed nothing
  EXPECT_EQ(p.form.FocusedControl(), p.list);
}

struct KeyRowCase {
  KeyEvent key;
  int selected;
  int top_row;
  bool clicked;
};

TEST(FolderListKeys, SelectionKeysRunOnClickOnlyWhenTheRowChanges) {
  Picker p("/data");
  for (int i = 0; i < 20; ++i) p.platform.Add("/many/f" + std::to_string(10 + i));
  p.list->SetFolder(
      platform::Path::FromUtf8("/many"));  // rows: "/", "many", f10 ... f29; 14 visible
  p.list->OnClick = [&] { p.log.push_back("click"); };
  const std::vector<KeyRowCase> cases = {
      {{Key::kPageDown}, 15, 2, true},  {{Key::kPageDown}, 21, 8, true},
      {{Key::kEnd}, 21, 8, false},      {{Key::kDown}, 21, 8, false},
      {{Key::kHome}, 0, 0, true},       {{Key::kPageUp}, 0, 0, false},
      {{Key::kUp}, 0, 0, false},        {{Key::kChar, 'F'}, 2, 0, true},
      {{Key::kChar, 'f'}, 3, 0, true},  {{Key::kChar, 'M'}, 1, 0, true},
      {{Key::kChar, 'q'}, 1, 0, false}, {{Key::kRight}, 2, 0, true},
      {{Key::kLeft}, 1, 0, true},
  };
  for (const KeyRowCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "key " << static_cast<int>(c.key.key) << " " << c.key.ch
                                      << " -> " << c.selected);
    p.log.clear();
    EXPECT_TRUE(p.list->KeyPress(c.key));
    EXPECT_EQ(p.list->Selected(), c.selected);
    EXPECT_EQ(p.list->TopRow(), c.top_row);
    EXPECT_EQ(p.log.size(), c.clicked ? 1u : 0u);
  }
  EXPECT_EQ(p.list->Folder(), "/many");  // selecting alone opens nothing
}

TEST(FolderListKeys, EnterOpensTheSelectedRowWithoutOnClickAfterAFailedOpening) {
  Picker p("/data");
  p.OpenOnClick();
  p.platform.Deny("/data/zeta", platform::kAccessDenied);
  p.list->SelectRow(4);  // zeta
  EXPECT_THAT(p.errors, ElementsAre(platform::kAccessDenied));
  EXPECT_EQ(p.list->Folder(), "/data");
  EXPECT_EQ(p.platform.GetCurrentDir(), "/data");
  EXPECT_EQ(p.list->Selected(), 4);  // the user's selection stays
  EXPECT_EQ(p.label->Caption(), "/data");

  p.platform.AllowEnter();
  p.log.clear();
  p.form.KeyPress({Key::kEnter});
  EXPECT_EQ(p.list->Folder(), "/data/zeta");
  EXPECT_THAT(p.log, IsEmpty());

  // Enter errors go to the error handler as well.
  p.list->SetFolder(platform::Path::FromUtf8("/data"));
  p.errors.clear();
  p.platform.Deny("/data/zeta", platform::kNotReady);
  p.list->SelectRow(4);
  p.form.KeyPress({Key::kEnter});
  EXPECT_THAT(p.errors, ElementsAre(platform::kNotReady, platform::kNotReady));
}

TEST(FolderListMouse, ClicksAndDoubleClicksRunInTheirOrder) {
  struct Case {
    const char* name;
    int row;
    std::vector<std::string> log;
    std::string folder;
  };
  const std::vector<Case> cases = {
      {"double-click on a subfolder",
       3,
       {"click /data/images", "dblclick /data/images"},
       "/data/images"},
      {"double-click on the selected row", 1, {"dblclick /data"}, "/data"},
      {"double-click on the root", 0, {"click /", "dblclick /"}, "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Picker p("/data");
    p.list->OnClick = [&] {
      p.list->OpenSelected();
      p.log.push_back("click " + p.platform.CurrentDir());
    };
    p.list->OnDblClick = [&] { p.log.push_back("dblclick " + p.platform.CurrentDir()); };
    int calls = p.platform.SetDirCalls();
    p.list->DoubleClick(c.row);
    EXPECT_EQ(p.log, c.log);
    EXPECT_EQ(p.list->Folder(), c.folder);
    // No second change after the double-click handler.
    EXPECT_EQ(p.platform.SetDirCalls(), calls + (c.folder == "/data" ? 0 : 1));
  }
}

TEST(FolderListMouse, AClickOnTheSelectedRowCountsAndABlockedListTakesNoClick) {
  Picker p("/data");
  p.list->OnClick = [&] { p.log.push_back("click"); };
  p.list->SelectRow(1);
  EXPECT_THAT(p.log, ElementsAre("click"));
  EXPECT_EQ(p.form.FocusedControl(), p.list);
  p.list->SetEnabled(false);
  p.list->SelectRow(2);
  p.list->DoubleClick(2);
  EXPECT_THAT(p.log, ElementsAre("click"));
  EXPECT_EQ(p.list->Selected(), 1);
}

TEST(DriveChange, GoesToTheVolumesRememberedFolderAndAFailureLeavesTheListAsItWas) {
  Picker p("/data");
  std::vector<std::string> changes;
  p.drive->OnChange = [&] { changes.push_back(p.list->Folder().Shown()); };
  ASSERT_THAT(platform::ShownAll(p.drive->Drives()), ElementsAre("/", "/media/usb"));
  ASSERT_EQ(p.drive->ItemIndex(), 0);

  p.drive->Select(1);
  EXPECT_EQ(p.Rows(),
            (std::vector<std::string>{"*/media/usb@0=/media/usb", "photos@1=/media/usb/photos"}));
  EXPECT_EQ(p.platform.GetCurrentDir(), "/media/usb");
  EXPECT_EQ(p.label->Caption(), "/media/usb");
  p.list->SetFolder(platform::Path::FromUtf8("/media/usb/photos"));
  p.drive->Select(0);
  EXPECT_EQ(p.list->Folder(), "/data");
  p.form.KeyPress({Key::kDown});  // the box has the focus now; Down picks the next drive
  EXPECT_EQ(p.list->Folder(), "/media/usb/photos");
  EXPECT_THAT(changes, ElementsAre("/media/usb", "/data", "/media/usb/photos"));
  // A typed letter picks the volume by its name; one that names none changes nothing.
  p.form.KeyPress({Key::kChar, 'x'});
  EXPECT_EQ(p.drive->ItemIndex(), 1);
  p.form.KeyPress({Key::kHome});
  p.form.KeyPress({Key::kChar, 'U'});
  EXPECT_EQ(p.drive->ItemIndex(), 1);
  EXPECT_EQ(p.list->Folder(), "/media/usb/photos");
  EXPECT_THAT(p.errors, IsEmpty());

  Picker q("/data");
  q.platform.Deny("/media/usb", platform::kNotReady);
  q.drive->Select(1);
  EXPECT_THAT(q.errors, ElementsAre(platform::kNotReady));
  EXPECT_EQ(q.drive->ItemIndex(), 1);
  EXPECT_EQ(q.list->Folder(), "/data");
  EXPECT_EQ(q.platform.GetCurrentDir(), "/data");
  EXPECT_EQ(q.label->Caption(), "/data");
  // Choosing the list's own drive again brings the two back in line without a change.
  int calls = q.platform.VolumeCalls();
  q.drive->Select(0);
  EXPECT_EQ(q.platform.VolumeCalls(), calls);
  EXPECT_EQ(q.drive->ItemIndex(), 0);
  EXPECT_EQ(q.list->Folder(), "/data");
}

struct ShortenCase {
  std::string folder;
  std::string root;
  int max_width;  // pixels, 6 per byte
  std::string text;
};

TEST(Label2Text, ShortensStepByStepToTheFirstTextThatFits) {
  const std::string soft = kSoft;
  const std::vector<ShortenCase> cases = {
      {"/data/images/2000/june", "/", 132, "/data/images/2000/june"},
      {"/data/images/2000/june", "/", 131, "/.../images/2000/june"},
      {"/data/images/2000/june", "/", 125, "/.../2000/june"},
      {"/data/images/2000/june", "/", 83, "/.../june"},
      {"/data/images/2000/june", "/", 53, ".../june"},
      {"/data/images/2000/june", "/", 47, "june"},
      {"/data/images/2000/june", "/", 6, "june"},  // nothing shorter to give
      {"/data", "/", 29, "data"},
      {"/", "/", 1, "/"},
      {"/media/usb", "/media/usb", 1, "/media/usb"},
      {"/media/usb/photos/2000", "/media/usb", 131, "/media/usb/.../2000"},
      {"/media/usb/photos/2000", "/media/usb", 113, ".../2000"},
      {"/media/usb/photos/2000", "/media/usb", 47, "2000"},
      {"/.hidden/a/b", "/", 60, "/.../a/b"},
      {"/" + soft + "/" + soft + "/x", "/", 83, "/.../" + soft + "/x"},
  };
  FixedMetrics metrics;
  for (const ShortenCase& c : cases) {
    SCOPED_TRACE(c.folder + " in " + std::to_string(c.max_width));
    EXPECT_EQ(ShortenFolder(c.folder, c.root, '/', metrics, FontRole::kPath, c.max_width), c.text);
  }
}

TEST(Label2Text, DrivesAndBackslashesShortenTheSameWay) {
  const std::string soft = kSoft;
  const std::string deep = "C:\\" + soft + "\\" + soft + "\\" + soft + "\\x";  // 150 px
  const std::vector<ShortenCase> cases = {
      {"C:\\Data\\Images\\2000\\June", "C:\\", 144, "C:\\Data\\Images\\2000\\June"},
      {"C:\\Data\\Images\\2000\\June", "C:\\", 143, "C:\\...\\Images\\2000\\June"},
      {"C:\\Data\\Images\\2000\\June", "C:\\", 137, "C:\\...\\2000\\June"},
      {"C:\\Data\\Images\\2000\\June", "C:\\", 95, "C:\\...\\June"},
      {"C:\\Data\\Images\\2000\\June", "C:\\", 65, "...\\June"},
      {"C:\\Data\\Images\\2000\\June", "C:\\", 47, "June"},
      {"C:\\", "C:\\", 1, "C:\\"},
      {"D:\\", "D:\\", 1, "D:\\"},
      {deep, "C:\\", 150, deep},
      {deep, "C:\\", 149, "C:\\...\\" + soft + "\\" + soft + "\\x"},
      {deep, "C:\\", 131, "C:\\...\\" + soft + "\\x"},
      {deep, "C:\\", 89, "C:\\...\\x"},
      {"C:\\a\\" + soft, "C:\\", 30, soft},
  };
  FixedMetrics metrics;
  for (const ShortenCase& c : cases) {
    SCOPED_TRACE(c.folder + " in " + std::to_string(c.max_width));
    EXPECT_EQ(ShortenFolder(c.folder, c.root, '\\', metrics, FontRole::kPath, c.max_width), c.text);
  }
}

// A drive with no medium shows its letter alone, and choosing it gives the system's code while
// the box and the list keep working.
TEST(DriveChange, RowsShowThePlatformsCaptionsAndADriveWithNoMediumKeepsTheBoxWorking) {
  Picker p("/data", testing::kPathForms[1]);
  p.platform.ScriptDrive("C:\\", {"C:", "C: [SYSTEM]"});
  p.platform.ScriptDrive("D:\\", {"D:", "D: [USB]"});
  p.platform.ScriptDrive("E:\\", {"E:", "E:"});
  p.platform.SetVolumes({"C:\\", "D:\\", "E:\\"});
  p.platform.Add("E:\\");
  p.platform.Deny("E:\\", 21);
  // Local disks that answer at once: their labels are there when the window shows.
  p.list->SetLocalDriveWait(std::chrono::minutes(10));
  p.list->Link(&p.platform, p.drive, p.label, &p.metrics, 145);
  p.list->Refresh();
  EXPECT_THAT(p.drive->Captions(), ElementsAre("C: [SYSTEM]", "D: [USB]", "E:"));
  EXPECT_THAT(p.drive->Drives(), ElementsAre("C:\\", "D:\\", "E:\\"));
  p.drive->Select(2);
  EXPECT_THAT(p.errors, ElementsAre(21));
  EXPECT_EQ(p.list->Folder(), "C:\\data");
  EXPECT_EQ(p.list->Rows().front().path, "C:\\");
  p.drive->Select(1);
  EXPECT_EQ(p.list->Folder(), "D:\\");
  EXPECT_THAT(p.errors, ElementsAre(21));
}

TEST(DriveChange, ALetterPicksTheDriveAndTheListFollowsInTheWindowsForm) {
  Picker p("/data", testing::kPathForms[1]);
  p.list->SetFolder(platform::Path::FromUtf8("D:\\photos"));
  EXPECT_EQ(p.drive->ItemIndex(), 1);
  p.drive->Focus();
  p.form.KeyPress({Key::kChar, 'c'});
  EXPECT_EQ(p.drive->ItemIndex(), 0);
  EXPECT_EQ(p.list->Folder(), "C:\\data");
  EXPECT_EQ(p.label->Caption(), "C:\\data");
  p.form.KeyPress({Key::kChar, 'D'});
  EXPECT_EQ(p.list->Folder(), "D:\\photos");  // the folder remembered on D:
  EXPECT_EQ(p.list->Rows().front().path, "D:\\");
  EXPECT_THAT(p.errors, IsEmpty());
}

TEST(Label2Text, TheLabelSizesItselfToTheShortenedText) {
  Picker p("/data");
  p.metrics.SetPixelsPerByte(FontRole::kPath, 8);
  p.list->SetFolder(
      platform::Path::FromUtf8("/data/images/2000/june"));  // 176 px whole, 168 with one ".../"
  EXPECT_EQ(p.label->Caption(), "/.../2000/june");
  const Rect& bounds = p.label->Bounds();
  EXPECT_EQ(bounds.left, 64);
  EXPECT_EQ(bounds.top, 0);
  EXPECT_EQ(bounds.width, 14 * 8);
  EXPECT_EQ(bounds.height, 12);
  p.list->SetFolder(platform::Path::FromUtf8("/"));
  EXPECT_EQ(p.label->Caption(), "/");
  EXPECT_EQ(p.label->Bounds().width, 8);
}

// Lets the held drives go after a while, should the code under test wait for one: the test
// then fails on what it sees instead of hanging.
class Watchdog {
 public:
  explicit Watchdog(platform::FakePlatform& platform)
      : thread_([this, &platform] {
          std::unique_lock lock(mutex_);
          if (!done_.wait_for(lock, std::chrono::seconds(20), [this] { return stopped_; })) {
            fired_ = true;
            platform.ReleaseDrives();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    done_.notify_all();
    thread_.join();
  }
  bool Fired() {
    std::lock_guard lock(mutex_);
    return fired_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool stopped_ = false;
  bool fired_ = false;
  std::thread thread_;
};

// The window's ticks, until no drive label is awaited (or a minute has gone by).
void TickUntilTheLabelsAreIn(FolderList& list) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (list.DriveTextsAwaited() && std::chrono::steady_clock::now() < deadline) {
    list.TakeDriveTexts();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  list.TakeDriveTexts();
}

// A drive that does not answer (a disk asleep, a network drive whose server is away) holds up
// neither the window nor the other drives: its row shows the letter alone, the list works, and
// its label comes in on the window's ticks. A local disk is waited for a short while at most,
// any other drive not at all; each drive is read once however often the box is filled again.
TEST(DriveTexts, ADriveThatDoesNotAnswerShowsItsLetterUntilItsLabelArrives) {
  struct Case {
    const char* what;
    bool local;
    std::chrono::milliseconds wait;
  };
  const Case cases[] = {
      {"a local disk asleep: waited for as long as the short limit", true,
       std::chrono::milliseconds(50)},
      {"a network drive: never waited for", false, std::chrono::minutes(10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picker p("/data", testing::kPathForms[1]);
    Watchdog watchdog(p.platform);
    p.platform.ScriptDrive("C:\\", {"C:", "C: [SYSTEM]"});
    p.platform.ScriptDrive("Z:\\", {"Z:", "Z: [photos]", c.local, /*held=*/true});
    // D: is no drive of the box, as a network path is on none: each folder change there fills
    // the box again.
    p.platform.SetVolumes({"C:\\", "Z:\\"});
    int awaited = 0;
    p.list->OnDriveTextsAwaited = [&] { ++awaited; };
    p.list->SetLocalDriveWait(c.wait);
    p.list->Link(&p.platform, p.drive, p.label, &p.metrics, 145);
    p.list->Refresh();

    EXPECT_THAT(p.drive->Captions(), ElementsAre("C: [SYSTEM]", "Z:"));
    EXPECT_EQ(p.list->Folder(), "C:\\data");
    EXPECT_TRUE(p.list->DriveTextsAwaited());
    EXPECT_EQ(awaited, 1);
    for (const char* folder : {"D:\\photos", "D:\\", "C:\\data\\Docs"})
      p.list->SetFolder(platform::Path::FromUtf8(folder));
    EXPECT_EQ(p.list->Folder(), "C:\\data\\Docs");
    EXPECT_THAT(p.drive->Captions(), ElementsAre("C: [SYSTEM]", "Z:"));
    EXPECT_EQ(awaited, 1);

    p.platform.ReleaseDrives();
    TickUntilTheLabelsAreIn(*p.list);
    EXPECT_FALSE(watchdog.Fired());
    EXPECT_THAT(p.drive->Captions(), ElementsAre("C: [SYSTEM]", "Z: [photos]"));
    EXPECT_FALSE(p.list->DriveTextsAwaited());
    p.list->SetFolder(platform::Path::FromUtf8("D:\\photos"));
    EXPECT_THAT(p.drive->Captions(), ElementsAre("C: [SYSTEM]", "Z: [photos]"));
    EXPECT_EQ(p.platform.DriveReadings(), 2);
    EXPECT_EQ(awaited, 1);
  }
}

}  // namespace
}  // namespace rukt::widgets
