#include "platform/windows_platform.h"

#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>
#undef ShellExecute  // the A/W macro would rename the interface's method

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/command_line.h"
#include "platform/process_channel.h"
#include "text/cp932.h"
#include "text/wide.h"

namespace rukt::platform {

using text::Cp932FromWide;
using text::WideFromCp932;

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

std::vector<std::string> ArgumentsOfCommandLine(std::wstring_view command_line) {
  // Neither a blank nor a quote is ever a CP932 trail byte, so the bytes split as the
  // characters would.
  std::vector<std::string> words =
      SplitCommandLine(text::Cp932FromWide(command_line, text::kNoCharacter));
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

WindowsPlatform::WindowsPlatform() : WindowsPlatform(ArgumentsOfCommandLine(GetCommandLineW())) {}

WindowsPlatform::WindowsPlatform(std::vector<std::string> arguments)
    : arguments_(std::move(arguments)) {
  // The folder list moves the working directory; a relative folder read again from inside
  // itself names another folder, or none. So it is read once, against the start folder.
  if (!arguments_.empty()) arguments_.front() = AbsoluteFolder(arguments_.front());
}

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

int WindowsPlatform::ShellExecute(const std::string& file, const std::string& parameters,
                                  const std::string& folder, ShowMode show) {
  auto wide_file = WideFromCp932(file);
  auto wide_parameters = WideFromCp932(parameters);
  auto wide_folder = WideFromCp932(folder);
  if (!wide_file || !wide_parameters || !wide_folder) return kInvalidName;
  // The child inherits our environment as it stands during the call, and no channel.
  SetVariable(kChannelVariable, nullptr);
  SetVariable(kCancelVariable, nullptr);
  SetVariable(kParameterTextVariable,
              wide_parameters->empty() ? nullptr : wide_parameters->c_str());
  HINSTANCE result =
      ShellExecuteW(nullptr, nullptr, wide_file->c_str(),
                    wide_parameters->empty() ? nullptr : wide_parameters->c_str(),
                    wide_folder->empty() ? nullptr : wide_folder->c_str(), static_cast<int>(show));
  SetVariable(kParameterTextVariable, nullptr);
  // Above 32 is success; below it the shell's code, 0 for no memory.
  INT_PTR code = reinterpret_cast<INT_PTR>(result);
  if (code > 32) return kOk;
  return code == 0 ? ERROR_NOT_ENOUGH_MEMORY : static_cast<int>(code);
}

int WindowsPlatform::ShellExecuteWatched(const std::string& file, const std::string& parameters,
                                         const std::string& folder, ShowMode show,
                                         std::unique_ptr<Process>* process) {
  process->reset();
  auto wide_file = WideFromCp932(file);
  auto wide_parameters = WideFromCp932(parameters);
  auto wide_folder = WideFromCp932(folder);
  if (!wide_file || !wide_parameters || !wide_folder) return kInvalidName;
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

  SetVariable(kParameterTextVariable,
              wide_parameters->empty() ? nullptr : wide_parameters->c_str());
  SetVariable(kChannelVariable, pipe_name.c_str());
  SetVariable(kCancelVariable, cancel_name.c_str());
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
  SetVariable(kParameterTextVariable, nullptr);
  SetVariable(kChannelVariable, nullptr);
  SetVariable(kCancelVariable, nullptr);
  if (!started) return code;
  // Opened by a program that was already running (a document): nothing to watch.
  if (info.hProcess) {
    watched->SetProcess(info.hProcess);
    *process = std::move(watched);
  }
  return kOk;
}

}  // namespace rukt::platform
