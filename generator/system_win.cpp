// rand_s is declared only with this.
#define _CRT_RAND_S
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "generator/causes.h"
#include "generator/channel.h"
#include "generator/system.h"
#include "platform/command_line.h"
#include "protocol/channel.h"
#include "text/wide.h"

namespace rukt::generator {

namespace {

// Not in every SDK's headers.
constexpr DWORD kDiskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED

struct CodeCause {
  DWORD code;
  SystemCause cause;
};

constexpr CodeCause kCodeCauses[] = {
    {ERROR_ACCESS_DENIED, SystemCause::kPermission},
    {ERROR_NETWORK_ACCESS_DENIED, SystemCause::kPermission},
    {ERROR_PRIVILEGE_NOT_HELD, SystemCause::kPermission},
    {ERROR_WRITE_PROTECT, SystemCause::kReadOnly},
    {ERROR_DISK_FULL, SystemCause::kNoSpace},
    {ERROR_HANDLE_DISK_FULL, SystemCause::kNoSpace},
    {kDiskQuotaExceeded, SystemCause::kNoSpace},
    {ERROR_FILE_NOT_FOUND, SystemCause::kNotFound},
    {ERROR_PATH_NOT_FOUND, SystemCause::kNotFound},
    {ERROR_INVALID_DRIVE, SystemCause::kNotFound},
    {ERROR_BAD_NETPATH, SystemCause::kNotFound},
    {ERROR_DIRECTORY, SystemCause::kNotFolder},
    {ERROR_FILENAME_EXCED_RANGE, SystemCause::kNameTooLong},
    {ERROR_BUFFER_OVERFLOW, SystemCause::kNameTooLong},
    {ERROR_INVALID_NAME, SystemCause::kBadName},
    {ERROR_BAD_PATHNAME, SystemCause::kBadName},
    {ERROR_FILE_EXISTS, SystemCause::kExists},
    {ERROR_ALREADY_EXISTS, SystemCause::kExists},
    {ERROR_SHARING_VIOLATION, SystemCause::kInUse},
    {ERROR_LOCK_VIOLATION, SystemCause::kInUse},
    {ERROR_BUSY, SystemCause::kInUse},
    {ERROR_USER_MAPPED_FILE, SystemCause::kInUse},
    {ERROR_TOO_MANY_OPEN_FILES, SystemCause::kTooManyOpen},
    {ERROR_NOT_ENOUGH_MEMORY, SystemCause::kNoMemory},
    {ERROR_OUTOFMEMORY, SystemCause::kNoMemory},
    {ERROR_CRC, SystemCause::kDeviceError},
    {ERROR_WRITE_FAULT, SystemCause::kDeviceError},
    {ERROR_READ_FAULT, SystemCause::kDeviceError},
    {ERROR_GEN_FAILURE, SystemCause::kDeviceError},
    {ERROR_NOT_READY, SystemCause::kDeviceError},
    {ERROR_IO_DEVICE, SystemCause::kDeviceError},
    {ERROR_NOT_SUPPORTED, SystemCause::kNotSupported},
    {ERROR_INVALID_FUNCTION, SystemCause::kNotSupported},
};

}  // namespace

SystemCause CauseOfSystemCode(int code) {
  for (const CodeCause& entry : kCodeCauses) {
    if (entry.code == static_cast<DWORD>(code)) return entry.cause;
  }
  return SystemCause::kOther;
}

std::optional<unsigned> AffinityCpus() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) || process == 0) {
    return std::nullopt;
  }
  return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
}

// A job object's CPU rate is no count of CPUs; none is taken as a limit.
std::optional<unsigned> QuotaCpus() { return std::nullopt; }

bool RandomBytes(void* buffer, std::size_t size) {
  auto* out = static_cast<unsigned char*>(buffer);
  for (std::size_t i = 0; i < size; i += sizeof(unsigned int)) {
    unsigned int value = 0;
    if (::rand_s(&value) != 0) return false;
    std::memcpy(out + i, &value, std::min(sizeof value, size - i));
  }
  return true;
}

std::optional<std::filesystem::path> UserStateFolder() {
  DWORD size = ::GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring folder(size, L'\0');
  size = ::GetEnvironmentVariableW(L"LOCALAPPDATA", folder.data(), size);
  folder.resize(size);
  std::filesystem::path path(folder);
  if (!path.is_absolute()) return std::nullopt;
  return path / L"RUK Tolvane";
}

std::optional<std::uint64_t> PhysicalMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!::GlobalMemoryStatusEx(&status)) return std::nullopt;
  return status.ullTotalPhys;
}

std::tm LocalTime(std::int64_t seconds) {
  std::tm local{};
  auto when = static_cast<__time64_t>(seconds);
  ::_localtime64_s(&local, &when);
  return local;
}

std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
  // The runtime's own argv is in the ANSI code page, which cannot hold every name.
  std::vector<std::string> words =
      platform::SplitCommandLine(text::Utf8FromWide(::GetCommandLineW()));
  if (!words.empty()) words.erase(words.begin());  // the program's own name
  return words;
}

std::optional<std::string> ExactParameterText() {
  const wchar_t* value = ::_wgetenv(text::WideFromUtf8(protocol::kParameterTextVariable).c_str());
  if (!value) return std::nullopt;
  return text::Utf8FromWide(value);
}

bool ErrorsGoToTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }

namespace {

HANDLE cancel_event = nullptr;

}  // namespace

std::optional<Channel> Channel::FromEnvironment() {
  const wchar_t* name = ::_wgetenv(text::WideFromUtf8(kChannelVariable).c_str());
  if (!name || !*name) return std::nullopt;
  HANDLE pipe = INVALID_HANDLE_VALUE;
  // The window's pipe takes one writer; it may be between two waits for a moment.
  for (int attempt = 0; attempt < 20 && pipe == INVALID_HANDLE_VALUE; ++attempt) {
    pipe = ::CreateFileW(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
      if (::GetLastError() != ERROR_PIPE_BUSY) return std::nullopt;
      ::WaitNamedPipeW(name, 100);
    }
  }
  if (pipe == INVALID_HANDLE_VALUE) return std::nullopt;
  // The handle lives as long as the process: the last line is written just before it ends.
  return std::optional<Channel>(std::in_place, [pipe](std::string_view line) {
    while (!line.empty()) {
      DWORD written = 0;
      if (!::WriteFile(pipe, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) ||
          written == 0) {
        return false;
      }
      line.remove_prefix(written);
    }
    return true;
  });
}

void WatchForCancel() {
  const wchar_t* name = ::_wgetenv(text::WideFromUtf8(kCancelVariable).c_str());
  if (!name || !*name) return;
  cancel_event = ::OpenEventW(SYNCHRONIZE, FALSE, name);
}

bool CancelAsked() {
  return cancel_event && ::WaitForSingleObject(cancel_event, 0) == WAIT_OBJECT_0;
}

}  // namespace rukt::generator
