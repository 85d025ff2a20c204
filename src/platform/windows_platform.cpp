#include "platform/windows_platform.h"

#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>
#undef ShellExecute  // the A/W macro would rename the interface's method

#include <algorithm>
#include <climits>

#include "platform/command_line.h"
#include "text/cp932.h"

namespace rukt::platform {

namespace {

int LastError() {
  DWORD error = GetLastError();
  return error == 0 ? 1117 : static_cast<int>(error);  // a failure always has a code
}

std::string DriveRootOf(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    char letter = path[0] >= 'a' ? static_cast<char>(path[0] - 'a' + 'A') : path[0];
    return std::string(1, letter) + ":\\";
  }
  return {};
}

std::string JoinPath(std::string folder, const std::string& name) {
  if (!folder.empty() && !text::LastCharIs(folder, '\\')) folder += '\\';
  return folder + name;
}

}  // namespace

std::optional<std::wstring> WideFromCp932(std::string_view cp932) {
  auto utf8 = text::ToUTF8(cp932);
  if (!utf8 || utf8->size() > INT_MAX) return std::nullopt;
  std::wstring wide;
  if (utf8->empty()) return wide;
  const int size = static_cast<int>(utf8->size());
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8->data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  wide.resize(static_cast<std::size_t>(length));
  MultiByteToWideChar(CP_UTF8, 0, utf8->data(), size, wide.data(), length);
  return wide;
}

std::string Cp932FromWide(std::wstring_view wide, char replacement) {
  if (wide.empty() || wide.size() > INT_MAX / 4) return {};
  const int size = static_cast<int>(wide.size());
  // A lone surrogate (NTFS allows one in a name) becomes U+FFFD and then "?".
  int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return text::FromFileName(utf8, nullptr, replacement);
}

std::vector<std::string> ArgumentsOfCommandLine(std::wstring_view command_line) {
  if (command_line.empty() || command_line.size() > INT_MAX / 4) return {};
  const int size = static_cast<int>(command_line.size());
  int length =
      WideCharToMultiByte(CP_UTF8, 0, command_line.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, command_line.data(), size, utf8.data(), length, nullptr, nullptr);
  // Neither a blank nor a quote is ever a CP932 trail byte, so the bytes split as the
  // characters would.
  std::vector<std::string> words =
      SplitCommandLine(text::FromFileName(utf8, nullptr, text::kNoCharacter));
  if (!words.empty()) words.erase(words.begin());
  return words;
}

std::string FolderOfProgram(std::wstring_view program_path) {
  std::wstring_view folder = program_path.substr(0, program_path.find_last_of(L'\\'));
  return Cp932FromWide(folder, text::kNoCharacter);
}

std::string ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      return FolderOfProgram(path);
    }
    path.resize(path.size() * 2);
  }
}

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

WindowsPlatform::WindowsPlatform() : arguments_(ArgumentsOfCommandLine(GetCommandLineW())) {}

WindowsPlatform::WindowsPlatform(std::vector<std::string> arguments)
    : arguments_(std::move(arguments)) {}

WindowsPlatform::~WindowsPlatform() { CloseProbe(); }

std::string WindowsPlatform::GetCurrentDir() {
  DWORD length = GetCurrentDirectoryW(0, nullptr);
  if (length == 0) return "C:\\";
  std::wstring wide(length, L'\0');
  length = GetCurrentDirectoryW(length, wide.data());
  wide.resize(length);
  return Cp932FromWide(wide);
}

int WindowsPlatform::SetCurrentDir(const std::string& path) {
  if (path.empty()) return kPathNotFound;
  auto wide = WideFromCp932(path);
  // Bytes no name holds (a character CP932 could not hold) name no folder.
  if (!wide) return kPathNotFound;
  if (!SetCurrentDirectoryW(wide->c_str())) return LastError();
  std::string now = GetCurrentDir();
  std::string drive = VolumeOf(now);
  auto it = std::find_if(remembered_.begin(), remembered_.end(),
                         [&](const auto& entry) { return entry.first == drive; });
  if (it == remembered_.end())
    remembered_.emplace_back(drive, now);
  else
    it->second = now;
  return kOk;
}

bool WindowsPlatform::PathExists(const std::string& pattern) {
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

void WindowsPlatform::CloseProbe() {
  if (probe_) FindClose(static_cast<HANDLE>(probe_));
  probe_ = nullptr;
}

std::string WindowsPlatform::ResolveCase(const std::string& path) {
  return path;  // the file system itself ignores letter case
}

int WindowsPlatform::OpenRecord(const std::string& path, int* handle) {
  auto wide = WideFromCp932(path);
  if (!wide) return kInvalidName;
  // Other programs may read and write the file while it is open.
  HANDLE file =
      CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  // The read-only attribute refuses writing on Windows; Wine keeps it as file permissions,
  // which root passes, so the attribute is asked for here.
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(file, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
    CloseHandle(file);
    return kAccessDenied;
  }
  // Kernel handles keep their value in 32 bits, so an int can carry one.
  *handle = HandleToLong(file);
  return kOk;
}

int WindowsPlatform::ReadRecord(int handle, void* buffer, std::size_t size,
                                std::size_t* delivered) {
  *delivered = 0;
  auto* out = static_cast<char*>(buffer);
  while (*delivered < size) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - *delivered, MAXDWORD));
    DWORD read = 0;
    if (!ReadFile(LongToHandle(handle), out + *delivered, chunk, &read, nullptr))
      return LastError();
    if (read == 0) break;
    *delivered += read;
  }
  return kOk;
}

int WindowsPlatform::CloseRecord(int handle) {
  return CloseHandle(LongToHandle(handle)) ? kOk : LastError();
}

int WindowsPlatform::SaveReplacing(const std::string& path, const void* data, std::size_t size,
                                   bool* short_write, SaveStep* failed_step) {
  *short_write = false;
  *failed_step = SaveStep::kCreate;
  auto wide = WideFromCp932(path);
  if (!wide) return kInvalidName;
  DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) return kAccessDenied;
  } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
    return LastError();  // the folder is gone (3), or the name is not one (123)
  }
  if (size > MAXDWORD) return kDiskFull;

  // A temporary file beside the record, so the rename stays on one volume.
  std::wstring temp;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (unsigned attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temp = *wide + L".~" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt);
    file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return LastError();
  }
  if (file == INVALID_HANDLE_VALUE) return LastError();
  auto fail = [&](SaveStep step, int code) {
    *failed_step = step;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    DeleteFileW(temp.c_str());
    return code;
  };
  DWORD written = 0;
  if (!WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr))
    return fail(SaveStep::kWrite, LastError());
  if (written < size) {
    *short_write = true;
    return fail(SaveStep::kWrite, kDiskFull);
  }
  if (!FlushFileBuffers(file)) return fail(SaveStep::kFlush, LastError());
  BOOL closed = CloseHandle(file);
  file = INVALID_HANDLE_VALUE;
  if (!closed) return fail(SaveStep::kClose, LastError());
  if (!MoveFileExW(temp.c_str(), wide->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return fail(SaveStep::kRename, LastError());
  return kOk;
}

std::vector<std::string> WindowsPlatform::Arguments() { return arguments_; }

std::vector<std::string> WindowsPlatform::Volumes() {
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

std::string WindowsPlatform::DriveCaption(const std::string& drive) {
  std::string root = DriveRootOf(drive);
  if (root.empty()) return drive;
  std::string label = VolumeLabel(root);
  return root.substr(0, 2) + (label.empty() ? std::string() : " [" + label + "]");
}

std::string WindowsPlatform::VolumeOf(const std::string& path) {
  std::string root = DriveRootOf(path);
  return root.empty() ? DriveRootOf(GetCurrentDir()) : root;
}

int WindowsPlatform::ChangeToVolume(const std::string& volume) {
  for (const auto& [root, folder] : remembered_)
    if (root == volume) return SetCurrentDir(folder);
  return SetCurrentDir(volume);
}

std::vector<std::string> WindowsPlatform::Subfolders(const std::string& path) {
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

int WindowsPlatform::ShellExecute(const std::string& file, const std::string& parameters,
                                  const std::string& folder, ShowMode show) {
  auto wide_file = WideFromCp932(file);
  auto wide_parameters = WideFromCp932(parameters);
  auto wide_folder = WideFromCp932(folder);
  if (!wide_file || !wide_parameters || !wide_folder) return kInvalidName;
  // The child inherits our environment as it stands during the call.
  std::wstring variable = WideFromCp932(kParameterTextVariable).value_or(L"");
  SetEnvironmentVariableW(variable.c_str(),
                          wide_parameters->empty() ? nullptr : wide_parameters->c_str());
  HINSTANCE result =
      ShellExecuteW(nullptr, nullptr, wide_file->c_str(),
                    wide_parameters->empty() ? nullptr : wide_parameters->c_str(),
                    wide_folder->empty() ? nullptr : wide_folder->c_str(), static_cast<int>(show));
  SetEnvironmentVariableW(variable.c_str(), nullptr);
  // Above 32 is success; below it the shell's code, 0 for no memory.
  INT_PTR code = reinterpret_cast<INT_PTR>(result);
  if (code > 32) return kOk;
  return code == 0 ? ERROR_NOT_ENOUGH_MEMORY : static_cast<int>(code);
}

}  // namespace rukt::platform
