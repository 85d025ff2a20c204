#include "platform/posix_paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include "platform/paths.h"
#include "platform/posix_platform.h"
#include "text/cp932.h"

namespace rukt::platform {

bool IsFolder(const std::string& disk_path) {
  struct stat st;
  return ::stat(disk_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& disk_path) {
  struct stat st;
  return ::lstat(disk_path.c_str(), &st) == 0;
}

std::string ParentOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// ENOENT means "path not found" when the folder part is missing as well.
int CodeForPath(int error, const std::string& disk_path) {
  bool folder_missing = error == ENOENT && !IsFolder(ParentOf(disk_path));
  return ErrorCodeFromErrno(error, folder_missing);
}

std::string AbsoluteFolder(const std::string& folder, const std::string& start) {
  if (folder.empty() || folder[0] == '/' || start.empty() || start[0] != '/') return folder;
  // Only "." and empty components go: they mean the same wherever they stand, where ".."
  // after a link means the link's parent to the system and something else to the text.
  std::string result = start;
  std::size_t from = 0;
  while (from <= folder.size()) {
    std::size_t end = std::min(folder.find('/', from), folder.size());
    std::string_view component(folder.data() + from, end - from);
    if (!component.empty() && component != ".") {
      if (result.back() != '/') result += '/';
      result += component;
    }
    from = end + 1;
  }
  return result;
}

namespace {

// A name made of ASCII bytes only, none of them "\\" or "~": no other Unicode name takes
// the same CP932 form (U+00A5 and U+203E are the only single-byte look-alikes), so when it
// exists as written it is the one entry of that form and its folder need not be read.
bool HasOneForm(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && c != '\\' && c != '~';
  });
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder + (folder.empty() || folder.back() != '/' ? "/" : "") + name;
}

// The entry of `folder` that the CP932 `name` stands for: the one entry whose CP932 form it
// is, else the one that differs from it only in ASCII letter case. An entry whose name
// CP932 cannot hold stands for nothing. Returns kOk with the entry, kFileNotFound when no
// entry takes the name, kPathNotFound when several do (none of them may be taken for the
// others) or when no file name can hold it.
int FindEntry(const std::string& folder, const std::string& name, std::string* entry) {
  std::optional<std::string> utf8 = text::ToUTF8(name);
  if (!utf8) return kPathNotFound;
  if (HasOneForm(name) && Exists(Join(folder, *utf8))) {
    *entry = *utf8;
    return kOk;
  }
  // Compared in the form a folder's entries take, so that duplicate codes of one character
  // compare equal.
  std::optional<std::string> form = text::FromUTF8(*utf8);
  if (!form) return kPathNotFound;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    // A folder that may be passed but not read: only the name as written can be used.
    if (!Exists(Join(folder, *utf8))) return kFileNotFound;
    *entry = *utf8;
    return kOk;
  }
  std::vector<std::string> same, folded;
  while (dirent* item = ::readdir(dir)) {
    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
    bool lossless = true;
    std::string item_form = text::FromFileName(item->d_name, &lossless);
    if (!lossless) continue;
    if (item_form == *form)
      same.emplace_back(item->d_name);
    else if (text::EqualsIgnoreCase(item_form, *form))
      folded.emplace_back(item->d_name);
  }
  ::closedir(dir);
  const std::vector<std::string>& found = same.empty() ? folded : same;
  if (found.empty()) return kFileNotFound;
  if (found.size() > 1) return kPathNotFound;
  *entry = found.front();
  return kOk;
}

}  // namespace

int Resolve(std::string base, std::string_view path, std::string* disk) {
  bool missing = false;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string_view::npos) next = path.size();
    std::string component(path.substr(pos, next - pos));
    pos = next + 1;
    if (component.empty()) continue;
    std::string entry;
    if (component == "." || component == "..") {
      entry = component;
    } else if (missing) {
      // Past a missing folder the rest stays as written, so the system reports what is
      // missing where.
      std::optional<std::string> utf8 = text::ToUTF8(component);
      if (!utf8) return kPathNotFound;
      entry = *utf8;
    } else {
      int code = FindEntry(base.empty() ? "/" : base, component, &entry);
      if (code == kFileNotFound) {
        missing = true;
        entry = *text::ToUTF8(component);
      } else if (code != kOk) {
        return code;
      }
    }
    base = Join(base, entry);
  }
  *disk = base.empty() ? "/" : base;
  return kOk;
}

int DiskPath(const std::string& path, std::string* disk) {
  if (path.empty()) return kPathNotFound;
  if (path[0] == '/') return Resolve("", path, disk);
  char buffer[PATH_MAX];
  // Below a working directory the system cannot name, a relative walk still works.
  std::string base = ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
  if (base == "/") base.clear();
  return Resolve(base, path, disk);
}

std::string SystemPlatform::GetCurrentDir() {
  char buffer[PATH_MAX];
  if (!::getcwd(buffer, sizeof buffer)) return {};
  bool lossless = true;
  std::string path = text::FromFileName(buffer, &lossless);
  // A name with "?" in place of what CP932 cannot hold would stand for another folder.
  return lossless ? path : std::string();
}

int SystemPlatform::SetCurrentDir(const std::string& path) {
  std::string disk;
  if (int code = DiskPath(path, &disk)) return code;
  if (::chdir(disk.c_str()) != 0) return CodeForPath(errno, disk);
  Remember(GetCurrentDir());
  return kOk;
}

bool SystemPlatform::PathExists(const std::string& pattern) {
  CloseProbe();
  if (pattern.empty()) return false;
  std::string folder, name;
  auto slash = pattern.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = pattern;
  } else {
    folder = slash == 0 ? "/" : pattern.substr(0, slash);
    name = pattern.substr(slash + 1);
  }
  if (name.empty()) return false;
  std::string disk_folder = ".";
  if (folder != "." && DiskPath(folder, &disk_folder) != kOk) return false;
  DIR* dir = ::opendir(disk_folder.c_str());
  if (!dir) return false;
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (MatchPattern(name, text::FromFileName(entry->d_name))) {
      probe_ = dir;  // held open until the next probe or the window's close
      return true;
    }
  }
  ::closedir(dir);
  return false;
}

void SystemPlatform::CloseProbe() {
  if (probe_) ::closedir(static_cast<DIR*>(probe_));
  probe_ = nullptr;
}

std::string SystemPlatform::ResolveCase(const std::string& path) {
  std::string disk;
  if (DiskPath(path, &disk) != kOk) return path;
  return text::FromFileName(disk);
}

std::vector<std::string> SystemPlatform::Subfolders(const std::string& path) {
  std::vector<std::string> result;
  std::string disk;
  if (DiskPath(path, &disk) != kOk) return result;
  DIR* dir = ::opendir(disk.c_str());
  if (!dir) return result;
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    bool folder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
      folder = IsFolder(disk + (disk == "/" ? "" : "/") + entry->d_name);
    // A "?" for what CP932 cannot hold would make the row stand for a folder named so.
    if (folder) result.push_back(text::FromFileName(entry->d_name, nullptr, text::kNoCharacter));
  }
  ::closedir(dir);
  return result;
}

}  // namespace rukt::platform
