#pragma once
// Small file-system helpers shared by the page and thumbnail writers. Everything a run
// touches is named relative to a folder it holds open, so that a rename of the folder's
// path during the run cannot send the work elsewhere.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rukt::generator {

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

// A folder held open. `path` is kept for messages and links only; the descriptor is what
// every operation goes through.
class Folder {
 public:
  static std::optional<Folder> Open(const std::filesystem::path& path, std::string* error);
  // Takes over a descriptor of a folder already open.
  static Folder Adopt(UniqueFd fd, std::filesystem::path path) {
    return Folder(std::move(fd), std::move(path));
  }
  int fd() const { return fd_.get(); }
  const std::filesystem::path& path() const { return path_; }
  // The folder `name` inside this one, made first when `create` and it is missing.
  std::optional<Folder> OpenChild(const std::string& name, bool create, std::string* error) const;

 private:
  Folder(UniqueFd fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}
  UniqueFd fd_;
  std::filesystem::path path_;
};

// Writes `data` under a hidden temporary name in the folder and renames it over `name`, so
// a reader sees either the old file or the new one, never a part. `mtime`, when given,
// becomes the new file's modification time. The new file gets the user's default mode. On
// failure `error` says why (naming `folder.path() / name`) and the old file is untouched.
bool WriteFileAt(const Folder& folder, const std::string& name, std::string_view data,
                 const std::optional<timespec>& mtime, std::string* error);

// True for the hidden names WriteFileAt writes under before its rename.
bool IsTemporaryName(std::string_view name);

// Removes the regular files of temporary names from the folder: what a run that was killed
// between a write and its rename left. Only while no other run can be writing there.
void RemoveTemporaryFiles(const Folder& folder);

// The same for a path: its parent folder is opened for the one write.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data,
                         const std::optional<timespec>& mtime, std::string* error);

// Opens `name` in the folder for reading when it is a regular file (or a link to one);
// never blocks on a FIFO or a device. `st`, when given, gets the file's status.
UniqueFd OpenRegularAt(int dir_fd, const std::string& name, std::string* error,
                       struct stat* st = nullptr);

// Up to `limit` bytes from the start of the file; nullopt when it cannot be read.
std::optional<std::string> ReadPrefix(int fd, std::size_t limit);
std::optional<std::string> ReadPrefixAt(int dir_fd, const std::string& name, std::size_t limit);
std::optional<std::string> ReadPrefix(const std::filesystem::path& path, std::size_t limit);

// The whole file; nullopt (and `error`) when it cannot be read or exceeds `limit`.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(int fd, std::size_t limit,
                                                       std::string* error);
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::size_t limit, std::string* error);

}  // namespace rukt::generator
