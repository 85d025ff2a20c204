#include <windows.h>

#include "platform/windows_platform.h"
// shellapi.h needs windows.h first.
#include <shellapi.h>
#undef ShellExecute  // the A/W macro would rename the interface's method

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/command_line.h"
#include "platform/windows_system.h"
#include "protocol/channel.h"

namespace rukt::platform {

namespace {

std::wstring WideName(const char* ascii) { return std::wstring(ascii, ascii + std::strlen(ascii)); }

// Sets a variable of our environment, which a child started by the shell inherits as it
// stands during the call; nullptr removes it.
void SetVariable(const char* name, const wchar_t* value) {
  SetEnvironmentVariableW(WideName(name).c_str(), value);
}

// A started program, the server end of its channel and its cancel event. Nothing here
// blocks: the pipe is overlapped and only read as far as PeekNamedPipe says it holds.
class WindowsProcess : public Process {
 public:
  WindowsProcess(HANDLE process, HANDLE pipe, HANDLE connected, HANDLE cancel)
      : process_(process), pipe_(pipe), connected_event_(connected), cancel_(cancel) {}
  ~WindowsProcess() override {
    // The pending connect writes into connect_ until it is cancelled for good.
    if (!connected_ && CancelIoEx(pipe_, &connect_)) {
      DWORD ignored = 0;
      GetOverlappedResult(pipe_, &connect_, &ignored, TRUE);
    }
    // A program still running when the window goes is left alone.
    CloseHandle(pipe_);
    CloseHandle(connected_event_);
    CloseHandle(cancel_);
    if (process_) CloseHandle(process_);
  }
  WindowsProcess(const WindowsProcess&) = delete;
  WindowsProcess& operator=(const WindowsProcess&) = delete;

  // Starts waiting for the program to open the channel; a code when that cannot be.
  int Connect() {
    connect_.hEvent = connected_event_;
    if (ConnectNamedPipe(pipe_, &connect_)) return kOk;
    DWORD error = GetLastError();
    if (error == ERROR_PIPE_CONNECTED) connected_ = true;
    return error == ERROR_PIPE_CONNECTED || error == ERROR_IO_PENDING ? kOk
                                                                      : static_cast<int>(error);
  }
  void SetProcess(HANDLE process) { process_ = process; }

  std::string ReadChannel() override {
    std::string bytes;
    if (!connected_ && WaitForSingleObject(connected_event_, 0) == WAIT_OBJECT_0) connected_ = true;
    while (!closed_) {
      DWORD available = 0;
      if (!PeekNamedPipe(pipe_, nullptr, 0, nullptr, &available, nullptr)) {
        // Not opened yet: the pipe still listens. Otherwise the program closed its end, and
        // what it wrote has been read.
        if (!Listening(GetLastError())) closed_ = true;
        break;
      }
      if (available == 0) break;
      char buffer[4096];
      OVERLAPPED read{};
      DWORD got = 0;
      DWORD want = std::min<DWORD>(available, sizeof buffer);
      // The bytes are there, so the read completes at once.
      if (!ReadFile(pipe_, buffer, want, &got, &read) &&
          (GetLastError() != ERROR_IO_PENDING || !GetOverlappedResult(pipe_, &read, &got, TRUE))) {
        closed_ = true;
        break;
      }
      bytes.append(buffer, got);
    }
    return bytes;
  }

  std::optional<ProcessEnd> Ended() override {
    if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process_, &code)) return ProcessEnd{0, true};
    // An NTSTATUS error (an access violation, a terminated process) is the signal's part.
    const bool crashed = (code & 0xC0000000u) == 0xC0000000u;
    return ProcessEnd{static_cast<int>(code), crashed};
  }

  bool ChannelClosed() override {
    if (closed_) return true;
    // The end first: a program that has ended and never opened the channel sends nothing.
    if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) return false;
    DWORD available = 0;
    // Still open, or closed with bytes left to read.
    if (PeekNamedPipe(pipe_, nullptr, 0, nullptr, &available, nullptr)) return false;
    closed_ = true;
    return true;
  }

  void Cancel() override { SetEvent(cancel_); }

 private:
  // What PeekNamedPipe says while no program has opened the pipe.
  static bool Listening(DWORD error) {
    return error == ERROR_PIPE_LISTENING || error == ERROR_BAD_PIPE;
  }

  HANDLE process_;
  HANDLE pipe_;
  HANDLE connected_event_;
  HANDLE cancel_;
  OVERLAPPED connect_{};
  bool connected_ = false;
  bool closed_ = false;
};

}  // namespace

int SystemPlatform::ShellExecute(const Path& file, const Path& parameters, const Path& folder,
                                 ShowMode show) {
  const std::wstring* wide_file = &file.Native();
  const std::wstring* wide_parameters = &parameters.Native();
  const std::wstring* wide_folder = &folder.Native();
  // The child inherits our environment as it stands during the call, and no channel.
  SetVariable(protocol::kChannelVariable, nullptr);
  SetVariable(protocol::kCancelVariable, nullptr);
  SetVariable(protocol::kParameterTextVariable,
              wide_parameters->empty() ? nullptr : wide_parameters->c_str());
  HINSTANCE result =
      ShellExecuteW(nullptr, nullptr, wide_file->c_str(),
                    wide_parameters->empty() ? nullptr : wide_parameters->c_str(),
                    wide_folder->empty() ? nullptr : wide_folder->c_str(), static_cast<int>(show));
  SetVariable(protocol::kParameterTextVariable, nullptr);
  // Above 32 is success; below it the shell's code, 0 for no memory.
  INT_PTR code = reinterpret_cast<INT_PTR>(result);
  if (code > 32) return kOk;
  return code == 0 ? ERROR_NOT_ENOUGH_MEMORY : static_cast<int>(code);
}

int SystemPlatform::ShellExecuteWatched(const Path& file, const Path& parameters,
                                        const Path& folder, ShowMode show,
                                        std::unique_ptr<Process>* process) {
  process->reset();
  const std::wstring* wide_file = &file.Native();
  const std::wstring* wide_parameters = &parameters.Native();
  const std::wstring* wide_folder = &folder.Native();
  // A working folder that cannot be entered is told apart from a missing program.
  if (!wide_folder->empty()) {
    const DWORD attributes = GetFileAttributesW(wide_folder->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      return kInvalidDirectory;
  }

  // Names no other run of ours uses: our process id and a count.
  static unsigned runs = 0;
  const std::wstring id = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++runs);
  const std::wstring pipe_name = L"\\\\.\\pipe\\rukt-" + id;
  const std::wstring cancel_name = L"Local\\rukt-cancel-" + id;
  HANDLE pipe = CreateNamedPipeW(
      pipe_name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 65536, 0,
      nullptr);
  if (pipe == INVALID_HANDLE_VALUE) return LastError();
  HANDLE connected = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE cancel = CreateEventW(nullptr, TRUE, FALSE, cancel_name.c_str());
  if (!connected || !cancel) {
    int code = LastError();
    if (connected) CloseHandle(connected);
    if (cancel) CloseHandle(cancel);
    CloseHandle(pipe);
    return code;
  }
  auto watched = std::make_unique<WindowsProcess>(nullptr, pipe, connected, cancel);
  if (int code = watched->Connect()) return code;

  SetVariable(protocol::kParameterTextVariable,
              wide_parameters->empty() ? nullptr : wide_parameters->c_str());
  SetVariable(protocol::kChannelVariable, pipe_name.c_str());
  SetVariable(protocol::kCancelVariable, cancel_name.c_str());
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // The process handle, and no launch left running behind the call.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpFile = wide_file->c_str();
  info.lpParameters = wide_parameters->empty() ? nullptr : wide_parameters->c_str();
  info.lpDirectory = wide_folder->empty() ? nullptr : wide_folder->c_str();
  info.nShow = static_cast<int>(show);
  const BOOL started = ShellExecuteExW(&info);
  const int code = started ? kOk : LastError();
  SetVariable(protocol::kParameterTextVariable, nullptr);
  SetVariable(protocol::kChannelVariable, nullptr);
  SetVariable(protocol::kCancelVariable, nullptr);
  if (!started) return code;
  // Opened by a program that was already running (a document): nothing to watch.
  if (info.hProcess) {
    watched->SetProcess(info.hProcess);
    *process = std::move(watched);
  }
  return kOk;
}

}  // namespace rukt::platform
