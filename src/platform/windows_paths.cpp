#include <windows.h>

#include <string>
#include <vector>

#include "platform/windows_platform.h"
#include "platform/windows_system.h"
#include "text/wide.h"

namespace rukt::platform {

Path Path::FromUtf8(std::string_view utf8) { return Path(text::WideFromUtf8(utf8)); }

std::string Path::Shown() const { return text::Utf8FromWide(native_); }

Path AbsoluteFolder(const Path& folder) {
  const std::wstring& name = folder.Native();
  auto delimiter = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  if (name.empty()) return folder;
  // "C:\..." and "\\server\..." are whole; a relative name, "C:foo" and "\foo" depend on
  // the current folder, of that drive or of the process.
  if (name.size() >= 3 && name[1] == L':' && delimiter(name[2])) return folder;
  if (name.size() >= 2 && delimiter(name[0]) && delimiter(name[1])) return folder;
  DWORD length = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (length == 0) return folder;
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(name.c_str(), length, full.data(), nullptr);
  if (length == 0 || length >= full.size()) return folder;
  full.resize(length);
  return Path(full);
}

namespace {

// A name that ends with a dot or a blank, which the system's paths drop ("x." would be "x"):
// a path through it would name another folder, or none.
bool HasNameThePathsDrop(const std::wstring& path) {
  std::size_t start = 0;
  if (path.rfind(L"\\\\?\\", 0) == 0) return false;  // taken as it is written
  while (start <= path.size()) {
    std::size_t end = path.find_first_of(L"\\/", start);
    if (end == std::wstring::npos) end = path.size();
    std::wstring_view name(path.data() + start, end - start);
    if (!name.empty() && name != L"." && name != L".." &&
        (name.back() == L'.' || name.back() == L' '))
      return true;
    start = end + 1;
  }
  return false;
}

std::wstring WorkingDirectory() {
  DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return {};
  std::wstring wide(length, L'\0');
  length = GetCurrentDirectoryW(length, wide.data());
  wide.resize(length < wide.size() ? length : 0);
  return wide;
}

}  // namespace

bool ListedAsSubfolder(unsigned long attributes) {
  // The compatibility junctions ("My Pictures", "Application Data") carry both attributes; a
  // junction or link of the user's own carries neither and is listed, as the file browser
  // lists it, and so is a cloud folder, whose reparse point is no link at all.
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

InFolder::InFolder(const Path& folder) {
  if (folder.empty()) return;
  before_ = WorkingDirectory();
  if (before_ == folder.Native()) before_.clear();
  if (!before_.empty()) SetCurrentDirectoryW(folder.Native().c_str());
}

InFolder::~InFolder() {
  if (!before_.empty()) SetCurrentDirectoryW(before_.c_str());
}

Path SystemPlatform::GetCurrentDir() {
  if (!held_.empty()) return held_;
  std::wstring wide = WorkingDirectory();
  return Path(wide.empty() ? std::wstring(L"C:\\") : wide);
}

int SystemPlatform::SetCurrentDir(const Path& path) {
  if (path.empty()) return kPathNotFound;
  if (HasNameThePathsDrop(path.Native())) return kInvalidName;
  // The system checks and completes the name against the folder held now; the working
  // directory is left where it was.
  std::wstring entered;
  {
    InFolder scope(held_);
    const std::wstring before = WorkingDirectory();
    if (!SetCurrentDirectoryW(path.Native().c_str())) return LastError();
    entered = WorkingDirectory();
    SetCurrentDirectoryW(before.c_str());
  }
  if (entered.empty()) return LastError();
  held_ = Path(entered);
  Remember(held_);
  return kOk;
}

bool SystemPlatform::PathExists(const Path& pattern) {
  CloseProbe();
  if (pattern.empty()) return false;
  InFolder scope(held_);
  // The search stays open on success, as the old program's search record did.
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern.Native().c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  probe_ = search;
  return true;
}

void SystemPlatform::CloseProbe() {
  if (probe_) FindClose(static_cast<HANDLE>(probe_));
  probe_ = nullptr;
}

std::vector<Path> SystemPlatform::Subfolders(const Path& path) {
  std::vector<Path> result;
  InFolder scope(held_);
  WIN32_FIND_DATAW found;
  const std::wstring pattern = path.Native() + (path.EndsWith('\\') ? L"*" : L"\\*");
  HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return result;
  do {
    std::wstring_view name = found.cFileName;
    if (!ListedAsSubfolder(found.dwFileAttributes) || name == L"." || name == L"..") continue;
    result.push_back(Path(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return result;
}

}  // namespace rukt::platform
