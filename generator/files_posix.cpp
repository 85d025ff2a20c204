#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "generator/files.h"

namespace rukt::generator {
namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

// "WHAT PATH: TEXT" for the terminal, with the cause for the channel.
SystemError Failure(std::string_view what, std::string path, int err) {
  std::string text = std::string(what) + " " + path + ": " + ErrnoText(err);
  return {std::move(text), std::move(path), CauseOfErrno(err), err};
}

FileStamp StampFrom(const struct stat& st) {
  FileStamp stamp;
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.mtime_ns = std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
  stamp.volume = static_cast<std::uint64_t>(st.st_dev);
  stamp.file_id = static_cast<std::uint64_t>(st.st_ino);
  return stamp;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

void UniqueFd::Reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<Folder> Folder::Open(const std::filesystem::path& path, SystemError* error) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) {
    int err = errno;
    *error = Failure("cannot open the folder", path.string(), err);
    return std::nullopt;
  }
  return Folder(std::move(fd), path);
}

std::optional<Folder> Folder::OpenChild(const std::string& name, bool create,
                                        SystemError* error) const {
  std::filesystem::path child_path = path_ / name;
  if (create && ::mkdirat(fd(), name.c_str(), 0777) != 0 && errno != EEXIST) {
    int err = errno;
    *error = Failure("cannot make the folder", child_path.string(), err);
    return std::nullopt;
  }
  UniqueFd child(::openat(fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!child) {
    int err = errno;
    *error = Failure("cannot open the folder", child_path.string(), err);
    if (err == ENOTDIR) error->text = child_path.string() + " is not a folder";
    return std::nullopt;
  }
  return Folder(std::move(child), std::move(child_path));
}

bool ReadFolder(const Folder& folder, std::vector<FolderItem>* items, SystemError* error) {
  // The stream gets a descriptor of its own, so the folder's stays usable.
  int own_fd = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::unique_ptr<DIR, DirCloser> dir(own_fd >= 0 ? ::fdopendir(own_fd) : nullptr);
  if (!dir) {
    int err = errno;
    if (own_fd >= 0) ::close(own_fd);
    *error = Failure("cannot read the folder", folder.path().string(), err);
    return false;
  }
  items->clear();
  for (;;) {
    errno = 0;  // readdir reports its errors only through errno
    dirent* entry = ::readdir(dir.get());
    if (!entry) break;
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    FolderItem item;
    item.name = std::string(name);
    switch (entry->d_type) {
      case DT_REG:
        item.hint = FolderItem::Hint::kFile;
        break;
      case DT_DIR:
        item.hint = FolderItem::Hint::kFolder;
        break;
      case DT_LNK:
        item.hint = FolderItem::Hint::kLink;
        break;
      case DT_UNKNOWN:
        item.hint = FolderItem::Hint::kUnknown;
        break;
      default:
        item.hint = FolderItem::Hint::kOther;
        break;
    }
    items->push_back(std::move(item));
  }
  if (errno != 0) {
    int err = errno;
    *error = Failure("cannot read the folder", folder.path().string(), err);
    return false;
  }
  return true;
}

std::optional<FileStatus> StatAt(const Folder& folder, const std::string& name, bool follow_links) {
  struct stat st;
  if (::fstatat(folder.fd(), name.c_str(), &st, follow_links ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  FileStatus status;
  status.kind = S_ISREG(st.st_mode)   ? FileKind::kRegular
                : S_ISDIR(st.st_mode) ? FileKind::kFolder
                                      : FileKind::kOther;
  status.stamp = StampFrom(st);
  return status;
}

bool RemoveFileAt(const Folder& folder, const std::string& name) {
  return ::unlinkat(folder.fd(), name.c_str(), 0) == 0;
}

bool RemoveOwnFileAt(const Folder& folder, const std::string& name, const OwnFileTest& is_ours) {
  std::string ignored;
  FileStamp read;
  UniqueFd fd = OpenRegularAt(folder, name, &ignored, &read, /*follow_links=*/false);
  if (!fd || !is_ours(fd.get())) return false;
  // POSIX removes by name only: the name must still be the file just read.
  struct stat now;
  if (::fstatat(folder.fd(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
      static_cast<std::uint64_t>(now.st_dev) != read.volume ||
      static_cast<std::uint64_t>(now.st_ino) != read.file_id) {
    return false;
  }
  return ::unlinkat(folder.fd(), name.c_str(), 0) == 0;
}

RenameResult RenameNoReplaceAt(const Folder& folder, const std::string& from, const std::string& to,
                               SystemError* error) {
  const int dir = folder.fd();
  auto result = [&](int err) {
    *error = Failure("cannot rename to", folder.PathOf(to), err);
    return err == EEXIST || err == ENOTEMPTY ? RenameResult::kTaken : RenameResult::kFailed;
  };
  if (::renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE) == 0) {
    return RenameResult::kDone;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return result(errno);
  // A file system without the flag: a hard link takes a name only while it is free.
  if (::linkat(dir, from.c_str(), dir, to.c_str(), 0) == 0) {
    ::unlinkat(dir, from.c_str(), 0);
    return RenameResult::kDone;
  }
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return result(errno);
  // Neither: look, then rename; a name taken in between would be lost, as with any rename.
  struct stat st;
  if (::fstatat(dir, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return result(EEXIST);
  if (::renameat(dir, from.c_str(), dir, to.c_str()) == 0) return RenameResult::kDone;
  return result(errno);
}

RunLock::~RunLock() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

RunLock::RunLock(RunLock&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

// The lock goes with a descriptor of the folder itself, so it is released however the run
// ends, a kill included, and leaves no file behind.
RunLock::State RunLock::Take(const Folder& folder, RunLock* lock, SystemError* error) {
  UniqueFd own(::fcntl(folder.fd(), F_DUPFD_CLOEXEC, 0));
  if (!own) {
    int err = errno;
    *error = Failure("cannot lock the folder", folder.path().string(), err);
    return State::kNoLocks;
  }
  for (;;) {
    if (::flock(own.get(), LOCK_EX | LOCK_NB) == 0) {
      lock->handle_ = own.Release();
      return State::kHeld;
    }
    int err = errno;
    if (err == EINTR) continue;
    if (err == EWOULDBLOCK) return State::kBusy;
    *error = Failure("cannot lock the folder", folder.path().string(), err);
    return State::kNoLocks;
  }
}

bool WriteTemporaryAt(const Folder& folder, const std::string& name, std::string_view data,
                      const std::optional<std::int64_t>& mtime_ns, std::string* temp_name,
                      SystemError* error) {
  std::string temp;
  UniqueFd fd;
  for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
    temp = TemporaryName();
    // 0666 before the umask: pages and thumbnails are as readable as any new file.
    fd = UniqueFd(::openat(folder.fd(), temp.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!fd && errno != EEXIST) break;
  }
  if (!fd) {
    int err = errno;
    *error = Failure("cannot create a file in", folder.path().string(), err);
    return false;
  }
  auto give_up = [&](const std::string& what) {
    int err = errno;
    ::unlinkat(folder.fd(), temp.c_str(), 0);
    *error = Failure(what, folder.PathOf(name), err);
    return false;
  };
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd.get(), p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return give_up("cannot write");
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (mtime_ns) {
    timespec when{static_cast<time_t>(*mtime_ns / 1'000'000'000),
                  static_cast<long>(*mtime_ns % 1'000'000'000)};
    if (when.tv_nsec < 0) {
      when.tv_sec -= 1;
      when.tv_nsec += 1'000'000'000;
    }
    timespec times[2] = {{0, UTIME_OMIT}, when};
    if (::futimens(fd.get(), times) != 0) return give_up("cannot set the time of");
  }
  if (::close(fd.Release()) != 0) return give_up("cannot write");
  *temp_name = std::move(temp);
  return true;
}

bool OnlineOnlyAt(const Folder& /*folder*/, const std::string& /*name*/) { return false; }

bool ReplaceWithTemporary(const Folder& folder, const std::string& temp, const std::string& name,
                          SystemError* error) {
  if (::renameat(folder.fd(), temp.c_str(), folder.fd(), name.c_str()) == 0) return true;
  int err = errno;
  ::unlinkat(folder.fd(), temp.c_str(), 0);
  *error = Failure("cannot replace", folder.PathOf(name), err);
  return false;
}

namespace {

UniqueFd OpenRegularIn(int dir_fd, const std::string& name, std::string* error, FileStamp* stamp,
                       bool follow_links) {
  // O_NONBLOCK: a FIFO put in an image's place must not hold the run in open().
  int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW);
  UniqueFd fd(::openat(dir_fd, name.c_str(), flags));
  if (!fd) {
    *error = ErrnoText(errno);
    return fd;
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) {
    *error = ErrnoText(errno);
    return UniqueFd();
  }
  if (!S_ISREG(st.st_mode)) {
    *error = "not a regular file";
    return UniqueFd();
  }
  if (stamp) *stamp = StampFrom(st);
  // F_SETFL changes only the status flags, of which this sets none but the one it clears.
  ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

}  // namespace

UniqueFd OpenRegularAt(const Folder& folder, const std::string& name, std::string* error,
                       FileStamp* stamp, bool follow_links) {
  return OpenRegularIn(folder.fd(), name, error, stamp, follow_links);
}

UniqueFd OpenRegular(const std::filesystem::path& path, std::string* error, FileStamp* stamp) {
  return OpenRegularIn(AT_FDCWD, path.string(), error, stamp, true);
}

std::optional<FileStamp> StampOf(int fd, std::string* error) {
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    *error = ErrnoText(errno);
    return std::nullopt;
  }
  return StampFrom(st);
}

std::int64_t ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  for (;;) {
    ssize_t n = ::pread(fd, buffer, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

std::int64_t ReadSome(int fd, void* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

}  // namespace rukt::generator
