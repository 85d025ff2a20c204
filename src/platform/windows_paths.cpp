#include <windows.h>

#include <string>
#include <vector>

#include "platform/windows_platform.h"
#include "platform/windows_system.h"
#include "text/cp932.h"

namespace rukt::platform {

namespace {

std::string JoinPath(std::string folder, const std::string& name) {
  if (!folder.empty() && !text::LastCharIs(folder, '\\')) folder += '\\';
  return folder + name;
}

}  // namespace

std::string AbsoluteFolder(const std::string& folder) {
  auto delimiter = [](char c) { return c == '\\' || c == '/'; };
  if (folder.empty()) return folder;
  // "C:\..." and "\\server\..." are whole; a relative name, "C:foo" and "\foo" depend on
  // the current folder, of that drive or of the process.
  if (folder.size() >= 3 && folder[1] == ':' && delimiter(folder[2])) return folder;
  if (folder.size() >= 2 && delimiter(folder[0]) && delimiter(folder[1])) return folder;
  auto wide = WideFromCp932(folder);
  if (!wide) return folder;
  DWORD length = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  if (length == 0) return folder;
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(wide->c_str(), length, full.data(), nullptr);
  if (length == 0 || length >= full.size()) return folder;
  full.resize(length);
  return Cp932FromWide(full, text::kNoCharacter);
}

std::string SystemPlatform::GetCurrentDir() {
  DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return "C:\\";
  std::wstring wide(length, L'\0');
  length = GetCurrentDirectoryW(length, wide.data());
  wide.resize(length);
  return Cp932FromWide(wide);
}

int SystemPlatform::SetCurrentDir(const std::string& path) {
  if (path.empty()) return kPathNotFound;
  auto wide = WideFromCp932(path);
  // Bytes no name holds (a character CP932 could not hold) name no folder.
  if (!wide) return kPathNotFound;
  if (!SetCurrentDirectoryW(wide->c_str())) return LastError();
  Remember(GetCurrentDir());
  return kOk;
}

bool SystemPlatform::PathExists(const std::string& pattern) {
  CloseProbe();
  auto wide = WideFromCp932(pattern);
  if (!wide || wide->empty()) return false;
  // The search stays open on success, as the old program's search record did.
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide->c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  probe_ = search;
  return true;
}

void SystemPlatform::CloseProbe() {
  if (probe_) FindClose(static_cast<HANDLE>(probe_));
  probe_ = nullptr;
}

std::string SystemPlatform::ResolveCase(const std::string& path) {
  return path;  // the file system itself ignores letter case
}

std::vector<std::string> SystemPlatform::Subfolders(const std::string& path) {
  std::vector<std::string> result;
  auto wide = WideFromCp932(JoinPath(path, "*"));
  if (!wide) return result;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide->c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return result;
  do {
    std::wstring_view name = found.cFileName;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == L"." || name == L"..")
      continue;
    // A name CP932 cannot hold is shown, but stands for no folder, not even one named "?".
    result.push_back(Cp932FromWide(name, text::kNoCharacter));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return result;
}

}  // namespace rukt::platform
