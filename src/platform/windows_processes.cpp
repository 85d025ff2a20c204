// rand_s is declared only on request.
#define _CRT_RAND_S
#include <stdlib.h>
#include <windows.h>

#include "platform/windows_platform.h"
// These need windows.h first.
#include <objbase.h>
#include <sddl.h>
#include <shellapi.h>
#undef ShellExecute  // the A/W macro would rename the interface's method

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <functional>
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

// The folder a program started in `folder` is told of; none for the system's file browser,
// which would hand it on to whatever the user starts from it.
const wchar_t* FolderToTell(const Path& file, const std::wstring& folder) {
  if (folder.empty() || LaunchedFile(file.Native()) != file.Native()) return nullptr;
  return folder.c_str();
}

// The window the user acted in, so that what the shell asks comes up in front of it.
HWND LaunchOwner() {
  HWND active = GetActiveWindow();
  if (!active || !IsWindowVisible(active)) return nullptr;
  return GetAncestor(active, GA_ROOTOWNER);
}

// Open to this user's account alone (and the system's), whoever else is logged on.
class UserOnlySecurity {
 public:
  UserOnlySecurity() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    wchar_t* sid = nullptr;
    if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
      // Protected, so that nothing is inherited from the namespace's defaults.
      const std::wstring text = L"D:P(A;;GA;;;" + std::wstring(sid) + L")(A;;GA;;;SY)";
      ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                           &descriptor_, nullptr);
      LocalFree(sid);
    }
    CloseHandle(token);
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = descriptor_;
  }
  ~UserOnlySecurity() { LocalFree(descriptor_); }
  UserOnlySecurity(const UserOnlySecurity&) = delete;
  UserOnlySecurity& operator=(const UserOnlySecurity&) = delete;

  // Null when the descriptor could not be made: nothing is then created under a name.
  SECURITY_ATTRIBUTES* Attributes() { return descriptor_ ? &attributes_ : nullptr; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
};

// How many names are tried before the launch gives up.
constexpr int kNameAttempts = 8;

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
    connect_ = OVERLAPPED{};
    connect_.hEvent = connected_event_;
    if (ConnectNamedPipe(pipe_, &connect_)) return kOk;
    DWORD error = GetLastError();
    // Opened between the creation and this call: the event says so, as it does later.
    if (error == ERROR_PIPE_CONNECTED) SetEvent(connected_event_);
    return error == ERROR_PIPE_CONNECTED || error == ERROR_IO_PENDING ? kOk
                                                                      : static_cast<int>(error);
  }
  void SetProcess(HANDLE process) { process_ = process; }

  std::string ReadChannel() override {
    std::string bytes;
    if (!connected_ && WaitForSingleObject(connected_event_, 0) == WAIT_OBJECT_0) {
      connected_ = true;
      // Only the program we started may speak; anyone else is put off and the pipe listens
      // again for it.
      if (!ChannelClientIs(pipe_, process_)) {
        DisconnectNamedPipe(pipe_);
        connected_ = false;
        ResetEvent(connected_event_);
        if (Connect() != kOk) closed_ = true;
        return bytes;
      }
    }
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

std::wstring LaunchedFile(const std::wstring& file) {
  std::wstring lower = file;
  for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
  if (lower != L"explorer.exe") return file;
  // The shell would look in the working folder first, which is the user's folder.
  std::wstring windows(MAX_PATH, L'\0');
  UINT size = GetWindowsDirectoryW(windows.data(), static_cast<UINT>(windows.size()));
  if (size > windows.size()) {
    windows.resize(size);
    size = GetWindowsDirectoryW(windows.data(), size);
  }
  if (size == 0) return file;
  windows.resize(size);
  if (windows.back() != L'\\') windows += L'\\';
  return windows + L"explorer.exe";
}

bool FitsWorkingFolder(std::wstring_view folder) {
  const std::size_t with_delimiter = folder.size() + (folder.ends_with(L'\\') ? 0 : 1);
  return with_delimiter + 1 <= MAX_PATH;
}

std::wstring WorkingFolderFor(const std::wstring& folder,
                              const std::function<std::wstring(const std::wstring&)>& short_name) {
  if (FitsWorkingFolder(folder)) return folder;
  const std::wstring shorter = short_name(folder);
  if (!shorter.empty() && FitsWorkingFolder(shorter)) return shorter;
  // Below the root, never the root of another tree: a name with no "\" is left alone.
  std::wstring above = folder;
  while (!FitsWorkingFolder(above)) {
    const std::size_t cut = above.find_last_of(L'\\', above.size() - 2);
    if (cut == std::wstring::npos || cut == 0) return {};
    above.resize(cut + (above[cut - 1] == L':' ? 1 : 0));
  }
  return above;
}

std::wstring WorkingFolderFor(const std::wstring& folder) {
  return WorkingFolderFor(folder, [](const std::wstring& name) {
    // Through \\?\, which takes a name of any length.
    const std::wstring whole =
        name.starts_with(L"\\\\") ? L"\\\\?\\UNC\\" + name.substr(2) : L"\\\\?\\" + name;
    DWORD size = GetShortPathNameW(whole.c_str(), nullptr, 0);
    if (size == 0) return std::wstring();
    std::wstring shorter(size, L'\0');
    size = GetShortPathNameW(whole.c_str(), shorter.data(), size);
    if (size == 0 || size >= shorter.size()) return std::wstring();
    shorter.resize(size);
    if (shorter.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + shorter.substr(8);
    if (shorter.starts_with(L"\\\\?\\")) return shorter.substr(4);
    return shorter;
  });
}

ShellApartment::ShellApartment()
    : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}

ShellApartment::~ShellApartment() {
  // S_FALSE too: every call that succeeded is balanced. A thread already in another
  // apartment (RPC_E_CHANGED_MODE) keeps it.
  if (SUCCEEDED(result_)) CoUninitialize();
}

std::wstring RandomRunName() {
  wchar_t name[40] = L"rukt-";
  std::size_t at = 5;
  for (int i = 0; i < 4; ++i) {
    unsigned int value = 0;
    if (rand_s(&value) != 0) value = GetTickCount() ^ (GetCurrentProcessId() << 16) ^ i;
    at += static_cast<std::size_t>(std::swprintf(name + at, 40 - at, L"%08x", value));
  }
  return name;
}

void* CreateChannelPipe(const std::function<std::wstring()>& next_name, std::wstring* name) {
  UserOnlySecurity security;
  if (!security.Attributes()) return INVALID_HANDLE_VALUE;
  DWORD error = ERROR_ACCESS_DENIED;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    *name = L"\\\\.\\pipe\\" + next_name();
    // The first instance or none: a pipe someone else made under the name is refused.
    HANDLE pipe = CreateNamedPipeW(
        name->c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0, 65536,
        0, security.Attributes());
    if (pipe != INVALID_HANDLE_VALUE) {
      // Windows refuses the name when another process holds it; Wine does not, so the count
      // of instances is asked too.
      DWORD instances = 0;
      if (GetNamedPipeHandleStateW(pipe, nullptr, &instances, nullptr, nullptr, nullptr, 0) &&
          instances == 1) {
        return pipe;
      }
      CloseHandle(pipe);
      error = ERROR_ACCESS_DENIED;
      continue;
    }
    error = GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_PIPE_BUSY) break;
  }
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

void* CreateCancelEvent(const std::function<std::wstring()>& next_name, std::wstring* name) {
  UserOnlySecurity security;
  if (!security.Attributes()) return nullptr;
  DWORD error = ERROR_ALREADY_EXISTS;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    *name = L"Local\\" + next_name();
    SetLastError(ERROR_SUCCESS);
    HANDLE event = CreateEventW(security.Attributes(), TRUE, FALSE, name->c_str());
    error = GetLastError();
    // An event someone else made under the name could be set by them: never ours.
    if (event && error != ERROR_ALREADY_EXISTS) return event;
    if (event) CloseHandle(event);
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED &&
        error != ERROR_INVALID_HANDLE)
      break;
  }
  SetLastError(error);
  return nullptr;
}

bool ChannelClientIs(void* pipe, void* process) {
  ULONG client = 0;
  return process && GetNamedPipeClientProcessId(pipe, &client) && client == GetProcessId(process);
}

int SystemPlatform::ShellExecute(const Path& file, const Path& parameters, const Path& folder,
                                 ShowMode show) {
  InFolder scope(held_);
  const std::wstring* wide_file = &file.Native();
  const std::wstring* wide_parameters = &parameters.Native();
  const std::wstring* wide_folder = &folder.Native();
  // The child inherits our environment as it stands during the call, and no channel; the
  // folder whole for our generator, one the system can start a program in for any.
  SetVariable(protocol::kChannelVariable, nullptr);
  SetVariable(protocol::kCancelVariable, nullptr);
  const std::wstring whole_folder =
      wide_folder->empty() ? GetCurrentDir().Native() : AbsoluteFolder(folder).Native();
  const std::wstring working_folder = WorkingFolderFor(whole_folder);
  SetVariable(protocol::kFolderVariable, FolderToTell(file, whole_folder));
  SetVariable(protocol::kParameterTextVariable,
              wide_parameters->empty() ? nullptr : wide_parameters->c_str());
  ShellApartment apartment;
  HINSTANCE result = ShellExecuteW(LaunchOwner(), nullptr, LaunchedFile(*wide_file).c_str(),
                                   wide_parameters->empty() ? nullptr : wide_parameters->c_str(),
                                   working_folder.empty() ? nullptr : working_folder.c_str(),
                                   static_cast<int>(show));
  SetVariable(protocol::kParameterTextVariable, nullptr);
  SetVariable(protocol::kFolderVariable, nullptr);
  // Above 32 is success; below it the shell's code, 0 for no memory.
  INT_PTR code = reinterpret_cast<INT_PTR>(result);
  if (code > 32) return kOk;
  return code == 0 ? ERROR_NOT_ENOUGH_MEMORY : static_cast<int>(code);
}

int SystemPlatform::ShellExecuteWatched(const Path& file, const Path& parameters,
                                        const Path& folder, ShowMode show,
                                        std::unique_ptr<Process>* process) {
  InFolder scope(held_);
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

  // Names no one can guess, each refused when another process holds it already.
  std::wstring pipe_name;
  std::wstring cancel_name;
  HANDLE pipe = CreateChannelPipe(RandomRunName, &pipe_name);
  if (pipe == INVALID_HANDLE_VALUE) return LastError();
  HANDLE connected = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE cancel = connected ? CreateCancelEvent(RandomRunName, &cancel_name) : nullptr;
  if (!connected || !cancel) {
    int code = LastError();
    if (connected) CloseHandle(connected);
    CloseHandle(pipe);
    return code;
  }
  auto watched = std::make_unique<WindowsProcess>(nullptr, pipe, connected, cancel);
  if (int code = watched->Connect()) return code;

  const std::wstring whole_folder =
      wide_folder->empty() ? GetCurrentDir().Native() : AbsoluteFolder(folder).Native();
  const std::wstring working_folder = WorkingFolderFor(whole_folder);
  SetVariable(protocol::kParameterTextVariable,
              wide_parameters->empty() ? nullptr : wide_parameters->c_str());
  SetVariable(protocol::kChannelVariable, pipe_name.c_str());
  SetVariable(protocol::kCancelVariable, cancel_name.c_str());
  SetVariable(protocol::kFolderVariable, FolderToTell(file, whole_folder));
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // The process handle, and no launch left running behind the call.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.hwnd = LaunchOwner();
  const std::wstring launched = LaunchedFile(*wide_file);
  info.lpFile = launched.c_str();
  info.lpParameters = wide_parameters->empty() ? nullptr : wide_parameters->c_str();
  info.lpDirectory = working_folder.empty() ? nullptr : working_folder.c_str();
  info.nShow = static_cast<int>(show);
  BOOL started = FALSE;
  {
    ShellApartment apartment;
    started = ShellExecuteExW(&info);
  }
  const int code = started ? kOk : LastError();
  SetVariable(protocol::kParameterTextVariable, nullptr);
  SetVariable(protocol::kChannelVariable, nullptr);
  SetVariable(protocol::kCancelVariable, nullptr);
  SetVariable(protocol::kFolderVariable, nullptr);
  if (!started) return code;
  // Opened by a program that was already running (a document): nothing to watch.
  if (info.hProcess) {
    watched->SetProcess(info.hProcess);
    *process = std::move(watched);
  }
  return kOk;
}

}  // namespace rukt::platform
