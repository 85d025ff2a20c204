#pragma once
// The operating system as the program sees it. Paths and names are the system's own (Path),
// with its delimiter ("/" or "\"), which the layers above ask for; texts the program passes
// as bytes (the parameter text) are CP932 and converted at the system's edge. Failures are
// Windows-style codes (0 = success).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/path.h"

namespace rukt::platform {

// Windows-style codes the rest of the program understands.
inline constexpr int kOk = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kNotReady = 21;
inline constexpr int kSharingViolation = 32;
inline constexpr int kDiskFull = 112;
inline constexpr int kInvalidName = 123;
inline constexpr int kBadExeFormat = 193;
// A launch whose working folder cannot be entered.
inline constexpr int kInvalidDirectory = 267;

enum class ShowMode { kHide = 0, kShow = 5 };

// Steps of the save, so that a fault can be injected at each of them.
enum class SaveStep { kCreate, kWrite, kFlush, kClose, kRename };

// How a started program ended: its exit code, or the signal that ended it (on Windows a
// crash status counts as one).
struct ProcessEnd {
  int code = 0;
  bool by_signal = false;
  bool operator==(const ProcessEnd&) const = default;
};

// How a drive's row text is had: what is known without touching the drive, at once, and
// the reading of the rest.
struct DriveText {
  // The letter alone ("C:"), or the whole text when nothing needs to be read.
  std::string at_once;
  // Reads the whole text, which may wait for the drive. It holds everything it needs and may
  // run on any thread, also after the platform is gone. Empty when `at_once` is the whole text.
  std::function<std::string()> read;
  // A local disk, which answers at once unless it is asleep: worth a short wait before the
  // window shows, so that its row does not change under the user's eyes. A network, removable
  // or optical drive is never waited for.
  bool local = false;
};

// A program started with a channel on which it reports (see ShellExecuteWatched). Nothing
// here waits: the owner polls it from the event loop.
class Process {
 public:
  virtual ~Process() = default;
  // The channel's bytes (UTF-8) that arrived since the last call, maybe part of a line.
  virtual std::string ReadChannel() = 0;
  // Empty while the program runs. Once ended, what is still on the channel can be read.
  virtual std::optional<ProcessEnd> Ended() = 0;
  // True once the channel is at its end and all of it was read: every writer has closed it,
  // or the program ended without ever opening it. A program it started may hold it longer.
  virtual bool ChannelClosed() = 0;
  // Asks the program to stop (SIGTERM, or its cancel event); never a hard kill.
  virtual void Cancel() = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // The path delimiter; a path that ends with it is a root ("/", "C:\").
  virtual char Delimiter() const = 0;

  // Working directory, as the system reports it (a trailing delimiter only at a root).
  virtual Path GetCurrentDir() = 0;
  // 0 or a code; the working directory stays when it fails.
  virtual int SetCurrentDir(const Path& path) = 0;

  // The existence probe: the last component is a pattern (* and ?) matched
  // case-insensitively against its folder's entries; folders count; every failure is
  // "not found". A successful search stays open until the next probe or CloseProbe().
  virtual bool PathExists(const Path& pattern) = 0;
  virtual void CloseProbe() = 0;
  virtual bool ProbeOpen() const = 0;

  // The record file. Open an existing file for reading and writing (never creates it).
  virtual int OpenRecord(const Path& path, int* handle) = 0;
  // Reads up to `size` bytes; `*delivered` gets how many arrived.
  virtual int ReadRecord(int handle, void* buffer, std::size_t size, std::size_t* delivered) = 0;
  virtual int CloseRecord(int handle) = 0;

  // Replaces `path` with `data` through a temporary file beside it and a rename, so a
  // failure leaves the old file whole. Refuses a file the user may not write (read-only,
  // or a folder of that name) with kAccessDenied before anything is written. A write that
  // stores fewer bytes reports `*short_write` = true. `*failed_step` tells which step failed.
  // A file another program holds open so that it cannot be replaced is written in place.
  virtual int SaveReplacing(const Path& path, const void* data, std::size_t size, bool* short_write,
                            SaveStep* failed_step) = 0;

  // argv[1..] as the system gave them, the first one (the folder) absolute, as it was read
  // in the start folder.
  virtual std::vector<Path> Arguments() = 0;

  // The drives, sorted: their roots ("C:\"), or on POSIX the volumes standing in for them,
  // "/" and the mount points under /media, /mnt and /run/media.
  virtual std::vector<Path> Volumes() = 0;
  // The text of a drive's row in the drive box (UTF-8, for showing): the letter and the volume
  // label when there is one ("C: [SYSTEM]"), the letter alone for a drive with no medium; a
  // volume itself. Reading a label asks the drive, and a mapped drive whose server is away
  // answers only after the network's time-out, so the text comes in two steps.
  virtual DriveText DriveTextOf(const Path& drive) = 0;
  // The whole text at once, waiting for the drive as long as it takes.
  std::string DriveCaption(const Path& drive) {
    DriveText text = DriveTextOf(drive);
    return text.read ? text.read() : text.at_once;
  }
  // The drive or volume holding `path` (for a volume, the longest mount point that is a
  // prefix of it).
  virtual Path VolumeOf(const Path& path) = 0;
  // Changes to the folder remembered as current on `volume` (its root until one of its
  // folders was made current), as "D:" alone does on the old platform.
  virtual int ChangeToVolume(const Path& volume) = 0;
  // Subfolder names of `path`, unsorted, without the hidden ones, as the system's file
  // browser shows them: on Windows those with the hidden or the system attribute, on POSIX
  // those whose name begins with a dot.
  virtual std::vector<Path> Subfolders(const Path& path) = 0;

  // The shell launch: start a program (a file named "*.exe"), open a folder in the file
  // browser, or open any other file with its default program. Never through a shell.
  // `parameters` is the text in the system's form: the parameter line made of its CP932
  // (Path::FromCp932), or "/S " and a folder for the file browser. Returns 0 or a code;
  // nothing is shown on failure.
  virtual int ShellExecute(const Path& file, const Path& parameters, const Path& folder,
                           ShowMode show) = 0;

  // The launch of a program that reports on a channel: as ShellExecute, and when `file` is
  // a program it is started with the channel named in its environment and `*process` gets
  // its handle. Otherwise `*process` stays empty and nobody watches what was opened.
  virtual int ShellExecuteWatched(const Path& file, const Path& parameters, const Path& folder,
                                  ShowMode show, std::unique_ptr<Process>* process) {
    process->reset();
    return ShellExecute(file, parameters, folder, show);
  }

  // The folder the last launched run ran in, kept per user outside the record file, for the
  // next menu start; empty when none is kept or it is no folder any more. Keeping it replaces
  // the kept one whole or not at all, and says nothing when it cannot: the run has started.
  virtual Path LastFolder() { return {}; }
  virtual void KeepLastFolder(const Path& /*folder*/) {}

  // A clock for how long a run has been going, in milliseconds from any fixed point.
  virtual std::int64_t Milliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
};

}  // namespace rukt::platform
