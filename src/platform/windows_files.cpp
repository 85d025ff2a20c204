#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/windows_platform.h"
#include "platform/windows_system.h"
#include "text/wide.h"

namespace rukt::platform {

bool WhileInUse(const std::function<bool()>& attempt, unsigned long limit_ms) {
  const ULONGLONG start = GetTickCount64();
  DWORD wait = 10;
  for (;;) {
    if (attempt()) return true;
    const DWORD error = GetLastError();
    // A rename over a file held without delete sharing is refused as access denied.
    const bool in_use = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
                        error == ERROR_LOCK_VIOLATION;
    if (!in_use || GetTickCount64() - start >= limit_ms) {
      SetLastError(error);
      return false;
    }
    Sleep(wait);
    wait = std::min<DWORD>(wait * 2, 200);
  }
}

namespace {

// The whole record over the old one, through a handle that shares what the holder shares.
bool WriteInPlace(const std::wstring& path, const void* data, DWORD size) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool whole = WriteFile(file, data, size, &written, nullptr) && written == size &&
                     SetEndOfFile(file) && FlushFileBuffers(file);
  return CloseHandle(file) && whole;
}

}  // namespace

int SystemPlatform::OpenRecord(const Path& path, int* handle) {
  InFolder scope(held_);
  const std::wstring* wide = &path.Native();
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

int SystemPlatform::ReadRecord(int handle, void* buffer, std::size_t size, std::size_t* delivered) {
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

int SystemPlatform::CloseRecord(int handle) {
  return CloseHandle(LongToHandle(handle)) ? kOk : LastError();
}

int SystemPlatform::SaveReplacing(const Path& path, const void* data, std::size_t size,
                                  bool* short_write, SaveStep* failed_step) {
  InFolder scope(held_);
  *short_write = false;
  *failed_step = SaveStep::kCreate;
  const std::wstring* wide = &path.Native();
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
  if (WhileInUse([&] {
        return MoveFileExW(temp.c_str(), wide->c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
      })) {
    return kOk;
  }
  const int rename_code = LastError();
  // Another program holds the file without sharing its deletion, but may share its writing:
  // then the record is written in place, as it was before saves were atomic.
  if (rename_code == kAccessDenied || rename_code == kSharingViolation ||
      rename_code == ERROR_LOCK_VIOLATION) {
    if (WriteInPlace(*wide, data, static_cast<DWORD>(size))) {
      DeleteFileW(temp.c_str());
      return kOk;
    }
  }
  return fail(SaveStep::kRename, rename_code);
}

namespace {

// The kept folder is UTF-8 text; what UTF-8 cannot hold of a name (a lone surrogate) is lost,
// and the folder then names none: the menu start opens the pictures folder.
std::string ReadAll(const std::wstring& file) {
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(handle, buffer, sizeof buffer, &read, nullptr) && read > 0)
    bytes.append(buffer, read);
  CloseHandle(handle);
  return bytes;
}

bool IsWhole(const std::wstring& path) {
  auto delimiter = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  return (path.size() >= 3 && path[1] == L':' && delimiter(path[2])) ||
         (path.size() >= 2 && delimiter(path[0]) && delimiter(path[1]));
}

}  // namespace

Path SystemPlatform::LastFolderFile() {
  DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  if (length == 0) return {};
  std::wstring folder(length, L'\0');
  length = GetEnvironmentVariableW(L"LOCALAPPDATA", folder.data(), length);
  folder.resize(length);
  // A relative value would be read from whatever folder is current.
  if (!IsWhole(folder)) return {};
  return Path(folder).Join(Path(L"RUK Tolvane"), '\\').Join(Path(L"last-folder"), '\\');
}

Path SystemPlatform::LastFolder() {
  const Path file = LastFolderFile();
  if (file.empty()) return {};
  const std::wstring folder = text::WideFromUtf8(ReadAll(file.Native()));
  if (!IsWhole(folder)) return {};
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
  return Path(folder);
}

void SystemPlatform::KeepLastFolder(const Path& folder) {
  const Path file = LastFolderFile();
  if (file.empty() || !IsWhole(folder.Native())) return;
  const std::wstring& name = file.Native();
  CreateDirectoryW(name.substr(0, name.rfind(L'\\')).c_str(), nullptr);
  const std::string bytes = text::Utf8FromWide(folder.Native());
  const std::wstring temp = name + L".~" + std::to_wstring(GetCurrentProcessId());
  HANDLE handle = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  bool whole =
      WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size() && FlushFileBuffers(handle);
  if (!CloseHandle(handle)) whole = false;
  if (!whole ||
      !MoveFileExW(temp.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    DeleteFileW(temp.c_str());
}

}  // namespace rukt::platform
