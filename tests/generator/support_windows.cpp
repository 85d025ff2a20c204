#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <atomic>

#include "generator/channel.h"
#include "support.h"
#include "text/wide.h"

namespace rukt::generator::testing {
namespace {

HANDLE Inheritable(const std::filesystem::path& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(path.wstring().c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The command line is made as the front end makes it: each argument in double quotes when
// it holds a blank, nothing escaped. The child gets the environment as it is now.
PROCESS_INFORMATION Spawn(const std::filesystem::path& program, const std::filesystem::path& folder,
                          const std::vector<std::string>& args, const TempFolder& streams) {
  WriteBytes(streams / "in", "");
  std::wstring line = L"\"" + program.wstring() + L"\"";
  for (const std::string& arg : args) {
    bool blank = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
    line += blank ? L" \"" + text::WideFromUtf8(arg) + L"\"" : L" " + text::WideFromUtf8(arg);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = Inheritable(streams / "in", false);
  startup.hStdOutput = Inheritable(streams / "out", true);
  startup.hStdError = Inheritable(streams / "err", true);
  PROCESS_INFORMATION process{};
  std::wstring application = program.wstring();
  std::wstring directory = folder.wstring();
  BOOL started = ::CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE,
                                  CREATE_NO_WINDOW, nullptr, directory.c_str(), &startup, &process);
  EXPECT_TRUE(started) << ::GetLastError();
  for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    ::CloseHandle(handle);
  }
  if (!started) return PROCESS_INFORMATION{};
  ::CloseHandle(process.hThread);
  return process;
}

void Wait(HANDLE process, const TempFolder& streams, Finished* finished) {
  if (process) {
    ::WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    if (::GetExitCodeProcess(process, &code)) finished->exit_code = static_cast<int>(code);
    ::CloseHandle(process);
  }
  finished->out = ReadBytes(streams / "out");
  finished->err = ReadBytes(streams / "err");
}

// Names the window's way: \\.\pipe\rukt-<pid>-<n>.
std::wstring FreshName(const wchar_t* kind) {
  static std::atomic<int> count{0};
  return std::wstring(kind) + std::to_wstring(::GetCurrentProcessId()) + L"-" +
         std::to_wstring(++count);
}

// Waits for `pending` I/O on `overlapped` or the process's end, whichever is first; false
// (the I/O cancelled) when the process ended first or the I/O failed.
bool Complete(HANDLE pipe, OVERLAPPED* overlapped, HANDLE process, DWORD* bytes) {
  HANDLE both[2] = {overlapped->hEvent, process};
  DWORD which = ::WaitForMultipleObjects(2, both, FALSE, INFINITE);
  if (which != WAIT_OBJECT_0) {
    ::CancelIoEx(pipe, overlapped);
    ::GetOverlappedResult(pipe, overlapped, bytes, TRUE);
    return false;
  }
  return ::GetOverlappedResult(pipe, overlapped, bytes, FALSE) != 0;
}

}  // namespace

void SetVariable(const char* name, const std::filesystem::path* value) {
  ::SetEnvironmentVariableW(text::WideFromUtf8(name).c_str(),
                            value ? value->wstring().c_str() : nullptr);
}

Finished StartProgram(const std::filesystem::path& program, const std::filesystem::path& folder,
                      const std::vector<std::string>& args) {
  TempFolder streams;
  Finished finished;
  Wait(Spawn(program, folder, args, streams).hProcess, streams, &finished);
  return finished;
}

ChannelRun StartWithChannel(const std::filesystem::path& program,
                            const std::filesystem::path& folder,
                            const std::vector<std::string>& args,
                            const std::function<Reply(const std::string& line)>& on_line) {
  TempFolder streams;
  ChannelRun run;
  std::wstring pipe_name = FreshName(L"\\\\.\\pipe\\rukt-");
  std::wstring cancel_name = FreshName(L"rukt-cancel-");
  HANDLE pipe = ::CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED,
                                   PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 65536, 0, nullptr);
  EXPECT_NE(pipe, INVALID_HANDLE_VALUE) << ::GetLastError();
  HANDLE cancel = ::CreateEventW(nullptr, TRUE, FALSE, cancel_name.c_str());
  HANDLE io_done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::wstring channel_variable = text::WideFromUtf8(kChannelVariable);
  std::wstring cancel_variable = text::WideFromUtf8(kCancelVariable);
  ::SetEnvironmentVariableW(channel_variable.c_str(), pipe_name.c_str());
  ::SetEnvironmentVariableW(cancel_variable.c_str(), cancel_name.c_str());
  PROCESS_INFORMATION process = Spawn(program, folder, args, streams);
  ::SetEnvironmentVariableW(channel_variable.c_str(), nullptr);
  ::SetEnvironmentVariableW(cancel_variable.c_str(), nullptr);

  OVERLAPPED overlapped{};
  overlapped.hEvent = io_done;
  DWORD bytes = 0;
  bool connected = ::ConnectNamedPipe(pipe, &overlapped) != 0;
  if (!connected) {
    DWORD err = ::GetLastError();
    connected =
        err == ERROR_PIPE_CONNECTED || (err == ERROR_IO_PENDING && process.hProcess &&
                                        Complete(pipe, &overlapped, process.hProcess, &bytes));
  }
  std::string pending;
  bool reading = connected && static_cast<bool>(on_line);
  while (reading) {
    char buffer[4096];
    ::ResetEvent(io_done);
    overlapped = OVERLAPPED{};
    overlapped.hEvent = io_done;
    bytes = 0;
    // The process's end does not stop the reading: what it wrote is still in the pipe.
    if (!::ReadFile(pipe, buffer, sizeof buffer, &bytes, &overlapped)) {
      if (::GetLastError() != ERROR_IO_PENDING ||
          !::GetOverlappedResult(pipe, &overlapped, &bytes, TRUE)) {
        break;
      }
    }
    if (bytes == 0) continue;
    pending.append(buffer, bytes);
    for (std::size_t end; reading && (end = pending.find('\n')) != std::string::npos;) {
      run.lines.push_back(pending.substr(0, end));
      pending.erase(0, end + 1);
      switch (on_line(run.lines.back())) {
        case Reply::kGoOn:
          break;
        case Reply::kCancel:
          ::SetEvent(cancel);
          break;
        case Reply::kStopReading:
          reading = false;
          break;
      }
    }
  }
  ::CloseHandle(pipe);
  if (!pending.empty()) run.lines.push_back(pending);  // a line cut short shows as one
  Wait(process.hProcess, streams, &run.finished);
  ::CloseHandle(io_done);
  ::CloseHandle(cancel);
  return run;
}

// Set with SetEndOfFile: the C runtime's ftruncate refuses a size the disk has no room for.
void WriteSparseFile(const std::filesystem::path& path, std::string_view head, std::uint64_t size) {
  WriteBytes(path, head);
  HANDLE file = ::CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  // NTFS keeps room for the zeros of a file that is not sparse.
  DWORD ignored = 0;
  ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  BOOL set = ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
  ::CloseHandle(file);
  ASSERT_TRUE(set) << path;
}

void SetModificationTime(const std::filesystem::path& path, std::int64_t seconds) {
  HANDLE file = ::CreateFileW(path.wstring().c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  auto ticks = static_cast<std::uint64_t>(seconds * 10'000'000 + 116'444'736'000'000'000);
  FILETIME when{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  BOOL set = ::SetFileTime(file, nullptr, &when, &when);
  ::CloseHandle(file);
  ASSERT_TRUE(set) << path;
}

bool MakeLink(const std::filesystem::path& link, std::string_view target) {
  std::wstring windows_target = text::WideFromUtf8(target);
  std::replace(windows_target.begin(), windows_target.end(), L'/', L'\\');
  // Wine says yes to this and makes nothing.
  if (::CreateSymbolicLinkW(link.wstring().c_str(), windows_target.c_str(),
                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
      ::GetFileAttributesW(link.wstring().c_str()) != INVALID_FILE_ATTRIBUTES) {
    return true;
  }
  // Wine starts Unix programs too; ln gets the names relative to the link's folder.
  std::wstring line =
      L"ln -s \"" + text::WideFromUtf8(target) + L"\" \"" + link.filename().wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring folder = link.parent_path().wstring();
  if (!::CreateProcessW(L"Z:\\bin\\ln", line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, folder.c_str(), &startup, &process)) {
    return false;
  }
  // Wine tells nothing of a Unix program's end: the link, once there, says it.
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  for (int wait = 0; wait < 1000; ++wait) {
    if (::GetFileAttributesW(link.wstring().c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    ::Sleep(10);
  }
  return false;
}

bool SystemTakesName(std::string_view name) {
  if (name.empty() || !IsValidUTF8(name)) return false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 ||
        std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

}  // namespace rukt::generator::testing
