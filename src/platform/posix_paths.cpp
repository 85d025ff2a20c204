#include "platform/posix_paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/paths.h"
#include "platform/posix_platform.h"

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

bool HasLetter(std::string_view name) {
  return std::any_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// ASCII letters folded byte by byte: in UTF-8 no byte of a longer character is ASCII.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return fold(x) == fold(y); });
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder + (folder.empty() || folder.back() != '/' ? "/" : "") + name;
}

// The entry of `folder` that `name` stands for: itself when it exists as written (`*entry`
// is left as it is), else the one entry that differs from it only in ASCII letter case.
// Returns kOk with the entry,
// kFileNotFound when no entry takes the name, kPathNotFound when several do (none of them
// may be taken for the others).
int FindEntry(const std::string& folder, const std::string& name, std::string* entry) {
  if (Exists(Join(folder, name))) return kOk;
  if (!HasLetter(name)) return kFileNotFound;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return kFileNotFound;  // a folder that may be passed but not read
  int found = 0;
  while (dirent* item = ::readdir(dir)) {
    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
    if (SameIgnoringCase(item->d_name, name) && found++ == 0) entry->assign(item->d_name);
  }
  ::closedir(dir);
  if (found == 0) return kFileNotFound;
  return found == 1 ? kOk : kPathNotFound;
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
    // Past a missing folder the rest stays as written, so the system reports what is
    // missing where.
    std::string entry = component;
    if (component != "." && component != ".." && !missing) {
      int code = FindEntry(base.empty() ? "/" : base, component, &entry);
      if (code == kFileNotFound)
        missing = true;
      else if (code != kOk)
        return code;
    }
    base = Join(base, entry);
  }
  *disk = base.empty() ? "/" : base;
  return kOk;
}

int DiskPath(const Path& path, std::string* disk) {
  const std::string& native = path.Native();
  if (native.empty()) return kPathNotFound;
  if (native[0] == '/') return Resolve("", native, disk);
  char buffer[PATH_MAX];
  // Below a working directory the system cannot name, a relative walk still works.
  std::string base = ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
  if (base == "/") base.clear();
  return Resolve(base, native, disk);
}

Path Path::FromUtf8(std::string_view utf8) { return Path(std::string(utf8)); }

std::string Path::Shown() const { return ValidUtf8(native_); }

Path SystemPlatform::GetCurrentDir() {
  char buffer[PATH_MAX];
  if (!::getcwd(buffer, sizeof buffer)) return {};
  return Path(buffer);
}

int SystemPlatform::SetCurrentDir(const Path& path) {
  std::string disk;
  if (int code = DiskPath(path, &disk)) return code;
  if (::chdir(disk.c_str()) != 0) return CodeForPath(errno, disk);
  Remember(GetCurrentDir());
  return kOk;
}

bool SystemPlatform::PathExists(const Path& pattern_path) {
  CloseProbe();
  const std::string& pattern = pattern_path.Native();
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
  if (folder != "." && DiskPath(Path(folder), &disk_folder) != kOk) return false;
  DIR* dir = ::opendir(disk_folder.c_str());
  if (!dir) return false;
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (MatchPattern(name, entry->d_name)) {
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

std::vector<Path> SystemPlatform::Subfolders(const Path& path) {
  std::vector<Path> result;
  std::string disk;
  if (DiskPath(path, &disk) != kOk) return result;
  DIR* dir = ::opendir(disk.c_str());
  if (!dir) return result;
  while (dirent* entry = ::readdir(dir)) {
    // Hidden, as the file browsers hide them; "." and ".." with them.
    if (entry->d_name[0] == '.') continue;
    bool folder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
      folder = IsFolder(disk + (disk == "/" ? "" : "/") + entry->d_name);
    if (folder) result.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return result;
}

}  // namespace rukt::platform
