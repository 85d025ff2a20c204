#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/windows_platform.h"
#include "platform/windows_system.h"

namespace rukt::platform {

namespace {

std::string DriveRootOf(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    char letter = path[0] >= 'a' ? static_cast<char>(path[0] - 'a' + 'A') : path[0];
    return std::string(1, letter) + ":\\";
  }
  return {};
}

}  // namespace

std::string VolumeLabel(const std::string& root) {
  auto wide = WideFromCp932(root);
  if (!wide) return {};
  // A drive with no medium answers "not ready" here; its row shows the letter alone.
  UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  wchar_t label[MAX_PATH + 1] = {};
  BOOL known = GetVolumeInformationW(wide->c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr,
                                     nullptr, 0);
  SetErrorMode(old_mode);
  return known ? Cp932FromWide(label) : std::string();
}

std::vector<std::string> SystemPlatform::Volumes() {
  std::vector<std::string> result;
  DWORD length = GetLogicalDriveStringsW(0, nullptr);
  if (length == 0) return result;
  std::wstring roots(length, L'\0');
  length = GetLogicalDriveStringsW(length, roots.data());
  // "C:\<NUL>D:\<NUL><NUL>"; a drive of unknown type is no drive.
  for (const wchar_t* root = roots.c_str(); *root; root += wcslen(root) + 1) {
    UINT type = GetDriveTypeW(root);
    if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR) continue;
    result.push_back(DriveRootOf(Cp932FromWide(root)));
  }
  std::sort(result.begin(), result.end());
  return result;
}

std::string SystemPlatform::DriveCaption(const std::string& drive) {
  std::string root = DriveRootOf(drive);
  if (root.empty()) return drive;
  std::string label = VolumeLabel(root);
  return root.substr(0, 2) + (label.empty() ? std::string() : " [" + label + "]");
}

std::string SystemPlatform::VolumeOf(const std::string& path) {
  std::string root = DriveRootOf(path);
  return root.empty() ? DriveRootOf(GetCurrentDir()) : root;
}

}  // namespace rukt::platform
