#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/windows_platform.h"
#include "platform/windows_system.h"
#include "text/wide.h"

// Declared by the system's headers only for newer targets; kernel32 has it since Windows 7.
extern "C" __declspec(dllimport) BOOL WINAPI SetThreadErrorMode(DWORD mode, DWORD* old_mode);

namespace rukt::platform {

namespace {

// "C:\\" for a path on drive C (in either case), else empty.
std::wstring DriveRootOf(const std::wstring& path) {
  if (path.size() >= 2 && path[1] == L':' &&
      ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'))) {
    wchar_t letter = path[0] >= L'a' ? static_cast<wchar_t>(path[0] - L'a' + L'A') : path[0];
    return std::wstring(1, letter) + L":\\";
  }
  return {};
}

}  // namespace

bool IsLocalDriveType(unsigned type) { return type == DRIVE_FIXED || type == DRIVE_RAMDISK; }

std::string VolumeLabel(const Path& root) {
  // A drive with no medium answers "not ready" here, without the system's box, on this
  // thread alone (the drive box reads labels on threads of their own).
  DWORD old_mode = 0;
  BOOL quiet = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old_mode);
  wchar_t label[MAX_PATH + 1] = {};
  BOOL known = GetVolumeInformationW(root.Native().c_str(), label, MAX_PATH + 1, nullptr, nullptr,
                                     nullptr, nullptr, 0);
  if (quiet) SetThreadErrorMode(old_mode, nullptr);
  return known ? text::Utf8FromWide(label) : std::string();
}

std::vector<Path> SystemPlatform::Volumes() {
  std::vector<Path> result;
  DWORD length = GetLogicalDriveStringsW(0, nullptr);
  if (length == 0) return result;
  std::wstring roots(length, L'\0');
  length = GetLogicalDriveStringsW(length, roots.data());
  // "C:\<NUL>D:\<NUL><NUL>"; a drive of unknown type is no drive.
  for (const wchar_t* root = roots.c_str(); *root; root += wcslen(root) + 1) {
    UINT type = GetDriveTypeW(root);
    if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR) continue;
    result.push_back(Path(DriveRootOf(root)));
  }
  std::sort(result.begin(), result.end());
  return result;
}

DriveText SystemPlatform::DriveTextOf(const Path& drive) {
  std::wstring root = DriveRootOf(drive.Native());
  if (root.empty()) return DriveText{drive.Shown(), {}, false};
  std::string letter = text::Utf8FromWide(root.substr(0, 2));
  // The kind comes from the system's table of drives; only the label asks the drive.
  bool local = IsLocalDriveType(GetDriveTypeW(root.c_str()));
  auto read = [root, letter] {
    std::string label = VolumeLabel(Path(root));
    return label.empty() ? letter : letter + " [" + label + "]";
  };
  return DriveText{letter, read, local};
}

Path SystemPlatform::VolumeOf(const Path& path) {
  std::wstring root = DriveRootOf(path.Native());
  return Path(root.empty() ? DriveRootOf(GetCurrentDir().Native()) : root);
}

}  // namespace rukt::platform
