// rand_s is declared only with this.
#define _CRT_RAND_S
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "generator/causes.h"
#include "generator/channel.h"
#include "generator/console_win.h"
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

std::optional<std::filesystem::path> GivenFolder() {
  const wchar_t* folder = ::_wgetenv(text::WideFromUtf8(protocol::kFolderVariable).c_str());
  if (!folder || !*folder) return std::nullopt;
  return std::filesystem::path(folder);
}

std::streamsize ConsoleBuffer::xsputn(const char* text, std::streamsize count) {
  pending_.append(text, static_cast<std::size_t>(count));
  // Up to the last whole character: a lead byte whose trail bytes are not all there waits.
  std::size_t whole = pending_.size();
  for (std::size_t back = 1; back <= 4 && back <= pending_.size(); ++back) {
    const auto byte = static_cast<unsigned char>(pending_[pending_.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a trail byte
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    if (length > back) whole = pending_.size() - back;
    break;
  }
  if (whole > 0) {
    write_(text::WideFromUtf8(std::string_view(pending_).substr(0, whole)));
    pending_.erase(0, whole);
  }
  return count;
}

ConsoleBuffer::int_type ConsoleBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  xsputn(&byte, 1);
  return c;
}

std::streambuf* ConsoleBufferFor(unsigned long standard_handle) {
  HANDLE handle = ::GetStdHandle(standard_handle);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) {
    return nullptr;
  }
  return new ConsoleBuffer([handle](std::wstring_view text) {
    while (!text.empty()) {
      DWORD written = 0;
      const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 16384));
      if (!::WriteConsoleW(handle, text.data(), chunk, &written, nullptr) || written == 0) return;
      text.remove_prefix(written);
    }
  });
}

void PrepareProcess() {
  // A drive without a medium is an error of ours to report, never a system box that waits.
  ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // Kept for the whole process: the streams write to them until its very end.
  if (std::streambuf* out = ConsoleBufferFor(STD_OUTPUT_HANDLE)) std::cout.rdbuf(out);
  if (std::streambuf* errors = ConsoleBufferFor(STD_ERROR_HANDLE)) std::cerr.rdbuf(errors);
}

bool ErrorsGoToTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }

namespace {

HANDLE cancel_event = nullptr;

}  // namespace

std::optional<Channel> Channel::FromEnvironment() {
  const wchar_t* name = ::_wgetenv(text::WideFromUtf8(kChannelVariable).c_str());
  if (!name || !*name) return std::nullopt;
  // A pipe and nothing else: a name that leads to a file or a device is never opened, so a
  // run never writes its lines where they do harm.
  constexpr std::wstring_view kPipes = L"\\\\.\\pipe\\";
  if (std::wstring_view(name).size() <= kPipes.size() ||
      ::CompareStringOrdinal(name, static_cast<int>(kPipes.size()), kPipes.data(),
                             static_cast<int>(kPipes.size()), TRUE) != CSTR_EQUAL) {
    return std::nullopt;
  }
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
  if (::GetFileType(pipe) != FILE_TYPE_PIPE) {
    ::CloseHandle(pipe);
    return std::nullopt;
  }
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
