#pragma once
// Small file-system helpers shared by the page and thumbnail writers. Everything a run
// touches is named relative to a folder it holds open, so that a rename of the folder's
// path during the run cannot send the work elsewhere.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/causes.h"

namespace rukt::generator {

// What the generator knows of a file: enough to tell one version of a file from another,
// the same on every system.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;  // since 1970-01-01 UTC
  std::uint64_t volume = 0;   // the device, or the volume serial number
  std::uint64_t file_id = 0;  // the inode, or the file index on the volume
};

// The UTF-8 bytes of a path and back, whatever the system's own form.
inline std::string Utf8Of(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
inline std::filesystem::path PathOfUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// A descriptor that closes itself.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept;
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset();

 private:
  int fd_ = -1;
};

// A folder held open. On POSIX every operation goes through the descriptor and `path` is
// for messages and links only; on Windows, which has no calls relative to a folder, the
// operations name `path`, and the hold (without delete sharing) keeps it from being
// renamed or removed while the folder is open.
class Folder {
 public:
  static std::optional<Folder> Open(const std::filesystem::path& path, SystemError* error);
  int fd() const { return fd_.get(); }
  const std::filesystem::path& path() const { return path_; }
  // The path of `name` inside this folder, for messages.
  std::string PathOf(std::string_view name) const;
  // The folder `name` inside this one, made first when `create` and it is missing.
  std::optional<Folder> OpenChild(const std::string& name, bool create, SystemError* error) const;

 private:
  Folder(UniqueFd fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}
  UniqueFd fd_;
  std::filesystem::path path_;
};

// One name of a folder, as the listing reads it, and what the listing says of its kind
// without looking further (a link or an unknown kind needs StatAt).
struct FolderItem {
  std::string name;  // UTF-8
  enum class Hint { kFile, kFolder, kLink, kOther, kUnknown } hint = Hint::kUnknown;
};

// Every name in the folder but "." and ".."; false with `error` when it cannot be read.
bool ReadFolder(const Folder& folder, std::vector<FolderItem>* items, SystemError* error);

enum class FileKind { kRegular, kFolder, kOther };

struct FileStatus {
  FileKind kind = FileKind::kOther;
  FileStamp stamp;
};

// The status of `name` in the folder, through a symbolic link unless `follow_links` is
// false (a link is then kOther); nullopt when it is gone or the link is broken. Links of
// other kinds (Windows reparse points) are always kOther.
std::optional<FileStatus> StatAt(const Folder& folder, const std::string& name,
                                 bool follow_links = true);

// Whether `name`'s data is not on this disk (a cloud file kept online only), so that reading
// it would download it. Always false on POSIX.
bool OnlineOnlyAt(const Folder& folder, const std::string& name);
// Why such a file was not read.
inline constexpr std::string_view kOnlineOnly = "online only: its data is not on this disk";

// Removes the file `name` from the folder; false when it is not there or cannot go.
bool RemoveFileAt(const Folder& folder, const std::string& name);

// Says of a file opened for reading (at its start) whether it carries our mark.
using OwnFileTest = std::function<bool(int fd)>;

// Removes `name` only when it is a regular file of its own, not a link nor what one leads
// to, and `is_ours` finds our mark in it: what the name held when it was read is what goes.
// False when anything else is there or it cannot go.
bool RemoveOwnFileAt(const Folder& folder, const std::string& name, const OwnFileTest& is_ours);

enum class RenameResult { kDone, kTaken, kFailed };

// Gives the file `from` the name `to` only while no file, folder or link has that name:
// kTaken when one has. Never replaces anything. `error` names `to` with the system's reason.
RenameResult RenameNoReplaceAt(const Folder& folder, const std::string& from, const std::string& to,
                               SystemError* error);

// An exclusive hold on a folder for one run, released however the run ends.
class RunLock {
 public:
  enum class State { kHeld, kBusy, kNoLocks };
  RunLock() = default;
  ~RunLock();
  RunLock(RunLock&& other) noexcept;
  RunLock& operator=(RunLock&&) = delete;
  RunLock(const RunLock&) = delete;
  // kNoLocks when the folder's system does not lock; `error` then says why.
  static State Take(const Folder& folder, RunLock* lock, SystemError* error);

 private:
  std::intptr_t handle_ = -1;  // what holds the lock
};

// Writes `data` under a hidden temporary name in the folder and renames it over `name`, so
// a reader sees either the old file or the new one, never a part. `mtime_ns`, when given,
// becomes the new file's modification time. The new file gets the user's default mode. On
// failure `error` says why (naming `folder.path() / name`) and the old file is untouched.
bool WriteFileAt(const Folder& folder, const std::string& name, std::string_view data,
                 const std::optional<std::int64_t>& mtime_ns, SystemError* error);

// WriteFileAt in two steps, for a set of files that are to change together: the data under
// a fresh temporary name (which `temp` gets), and later the rename over `name`. Each step
// that fails removes the temporary file; `name` is for messages in the first step.
bool WriteTemporaryAt(const Folder& folder, const std::string& name, std::string_view data,
                      const std::optional<std::int64_t>& mtime_ns, std::string* temp,
                      SystemError* error);
bool ReplaceWithTemporary(const Folder& folder, const std::string& temp, const std::string& name,
                          SystemError* error);

// A fresh hidden name of the form IsTemporaryName takes.
std::string TemporaryName();

// True for the hidden names WriteFileAt writes under before its rename.
bool IsTemporaryName(std::string_view name);

// Removes the files of temporary names that carry our mark from the folder: what a run that
// was killed between a write and its rename left. Only while no other run can be writing
// there.
void RemoveTemporaryFiles(const Folder& folder, const OwnFileTest& is_ours);

// The same for a path: its parent folder is opened for the one write.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data,
                         const std::optional<std::int64_t>& mtime_ns, SystemError* error);

// Opens `name` in the folder for reading when it is a regular file (on POSIX through a
// symbolic link unless `follow_links` is false; on Windows never through a reparse point);
// never blocks on a FIFO or a device. `stamp`, when given, gets the file's.
UniqueFd OpenRegularAt(const Folder& folder, const std::string& name, std::string* error,
                       FileStamp* stamp = nullptr, bool follow_links = true);
// The same for a path.
UniqueFd OpenRegular(const std::filesystem::path& path, std::string* error,
                     FileStamp* stamp = nullptr);

// The stamp of an open file; nullopt with `error` when the system cannot say.
std::optional<FileStamp> StampOf(int fd, std::string* error);

// Reads up to `size` bytes at `offset`; -1 on an error. Where the file position is
// afterwards differs between systems, so a ReadSome after it may start anywhere.
std::int64_t ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset);
// Reads up to `size` bytes at the file position; -1 on an error.
std::int64_t ReadSome(int fd, void* buffer, std::size_t size);

// Up to `limit` bytes from the start of the file; nullopt when it cannot be read.
std::optional<std::string> ReadPrefix(int fd, std::size_t limit);
std::optional<std::string> ReadPrefixAt(const Folder& folder, const std::string& name,
                                        std::size_t limit);
std::optional<std::string> ReadPrefix(const std::filesystem::path& path, std::size_t limit);

// The whole file; nullopt (and `error`) when it cannot be read or exceeds `limit`.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(int fd, std::size_t limit,
                                                       std::string* error);
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::size_t limit, std::string* error);

}  // namespace rukt::generator
