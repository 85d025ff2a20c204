#pragma once
// The platform on Windows: every system call through the wide (W) API, names held in UTF-16
// as the system has them, so any name works whatever the system's ANSI code page is. Paths use
// "\" and drive roots "C:\"; codes come straight from GetLastError.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system_platform.h"

namespace rukt::platform {

// The volume label of a drive root such as "D:\", in UTF-8; empty when it has none or no
// medium. It asks the drive, and may wait as long as the drive takes to answer.
std::string VolumeLabel(const Path& root);
// Whether a drive of this GetDriveTypeW kind is a local disk, whose label the window waits for
// a short while; network, removable and optical drives are never waited for.
bool IsLocalDriveType(unsigned type);

// Whether an entry with these attributes (as FindFirstFileW gives them) is listed among its
// folder's subfolders: a folder that is neither hidden nor a system folder, as the system's file
// browser shows them by default.
bool ListedAsSubfolder(unsigned long attributes);

// A command line as GetCommandLineW gives it, split by the launcher's rule, without the
// program's own name.
std::vector<Path> ArgumentsOfCommandLine(std::wstring_view command_line);

// `folder` as GetFullPathNameW completes it against the current folders (the process's,
// and that of a named drive), unless it is already whole ("C:\x", "\\server\x") or empty.
Path AbsoluteFolder(const Path& folder);

// The folder of a program file, without the trailing "\".
Path FolderOfProgram(std::wstring_view program_path);
// The folder of this process's program file.
Path ProgramFolder();

// Runs `attempt` until it succeeds, again after a short wait while it fails because another
// program has the file open (a sharing or lock violation, or the access denied of a rename
// over a file held without delete sharing), for up to `limit_ms`. The last error is that of
// the last attempt.
bool WhileInUse(const std::function<bool()>& attempt, unsigned long limit_ms = 1000);

// No system box for a drive without a medium or a file that cannot be opened: the program
// reports such failures itself (the drive box's error). For the whole process and what it
// starts, which inherits it.
void SetQuietErrorMode();

// The file a launch starts: the system's own file browser by its full path for the bare
// name "Explorer.exe", which the shell would otherwise look for in the working folder first.
// Any other file as it is.
std::wstring LaunchedFile(const std::wstring& file);

// Whether a program can be started with `folder` as its working folder: CreateProcessW fails
// for one longer than MAX_PATH with its trailing "\" and the terminating null.
bool FitsWorkingFolder(std::wstring_view folder);

// The working folder a launch in `folder` is given: the folder itself when it fits, else its
// short (8.3) name when the volume keeps one that fits, else the nearest folder above it
// that fits. `short_name` stands for GetShortPathNameW.
std::wstring WorkingFolderFor(const std::wstring& folder,
                              const std::function<std::wstring(const std::wstring&)>& short_name);
std::wstring WorkingFolderFor(const std::wstring& folder);

// COM as the shell's calls need it on this thread (single-threaded apartment, no OLE1 DDE)
// for as long as the object lives; a thread already in an apartment keeps its own.
class ShellApartment {
 public:
  ShellApartment();
  ~ShellApartment();
  ShellApartment(const ShellApartment&) = delete;
  ShellApartment& operator=(const ShellApartment&) = delete;

 private:
  long result_;
};

// A fresh random name for one run's channel and cancel event.
std::wstring RandomRunName();
// The server end of a run's channel (a HANDLE; INVALID_HANDLE_VALUE and the last error when
// it cannot be made), under the first name from `next_name` that no one holds yet, open to
// this user alone. `name` gets the pipe's whole name.
void* CreateChannelPipe(const std::function<std::wstring()>& next_name, std::wstring* name);
// The run's cancel event, made as the pipe is (null and the last error when it cannot be): a
// name that already exists is never taken, since its maker could set it.
void* CreateCancelEvent(const std::function<std::wstring()>& next_name, std::wstring* name);
// Whether the client connected to `pipe` is the process of the handle `process`.
bool ChannelClientIs(void* pipe, void* process);

using WindowsPlatform = SystemPlatform;

}  // namespace rukt::platform
