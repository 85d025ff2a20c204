#include "generator/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

namespace rukt::generator {
namespace {

std::string ErrnoText(int err) { return std::strerror(err); }

constexpr std::string_view kTemporaryPrefix = ".ruk-";
constexpr std::size_t kTemporaryLetters = 6;

bool IsAlphanumeric(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// ".ruk-" and six letters or digits, as mkstemp would make them; made here because the
// file is created relative to a folder descriptor.
std::string TemporaryName() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string name(kTemporaryPrefix);
  for (std::size_t i = 0; i < kTemporaryLetters; ++i) {
    name += kLetters[random() % (sizeof kLetters - 1)];
  }
  return name;
}

std::optional<std::string> ReadUpTo(int fd, std::size_t limit) {
  std::string data(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    ssize_t n = ::read(fd, data.data() + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  data.resize(got);
  return data;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    Reset();
    fd_ = other.Release();
  }
  return *this;
}

void UniqueFd::Reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::optional<Folder> Folder::Open(const std::filesystem::path& path, std::string* error) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) {
    *error = "cannot open the folder " + path.string() + ": " + ErrnoText(errno);
    return std::nullopt;
  }
  return Folder(std::move(fd), path);
}

std::optional<Folder> Folder::OpenChild(const std::string& name, bool create,
                                        std::string* error) const {
  std::filesystem::path child_path = path_ / name;
  if (create && ::mkdirat(fd(), name.c_str(), 0777) != 0 && errno != EEXIST) {
    *error = "cannot make the folder " + child_path.string() + ": " + ErrnoText(errno);
    return std::nullopt;
  }
  UniqueFd child(::openat(fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!child) {
    *error = errno == ENOTDIR
                 ? child_path.string() + " is not a folder"
                 : "cannot open the folder " + child_path.string() + ": " + ErrnoText(errno);
    return std::nullopt;
  }
  return Folder(std::move(child), std::move(child_path));
}

bool WriteFileAt(const Folder& folder, const std::string& name, std::string_view data,
                 const std::optional<timespec>& mtime, std::string* error) {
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
    *error = "cannot create a file in " + folder.path().string() + ": " + ErrnoText(errno);
    return false;
  }
  auto give_up = [&](const std::string& what) {
    int err = errno;
    ::unlinkat(folder.fd(), temp.c_str(), 0);
    *error = what + " " + (folder.path() / name).string() + ": " + ErrnoText(err);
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
  if (mtime) {
    timespec times[2] = {{0, UTIME_OMIT}, *mtime};
    if (::futimens(fd.get(), times) != 0) return give_up("cannot set the time of");
  }
  if (::close(fd.Release()) != 0) return give_up("cannot write");
  if (::renameat(folder.fd(), temp.c_str(), folder.fd(), name.c_str()) != 0) {
    return give_up("cannot replace");
  }
  return true;
}

bool IsTemporaryName(std::string_view name) {
  return name.size() == kTemporaryPrefix.size() + kTemporaryLetters &&
         name.starts_with(kTemporaryPrefix) &&
         std::all_of(name.begin() + kTemporaryPrefix.size(), name.end(), IsAlphanumeric);
}

void RemoveTemporaryFiles(const Folder& folder) {
  // The stream gets a descriptor of its own, so the folder's stays usable.
  int own_fd = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own_fd < 0) return;
  DIR* dir = ::fdopendir(own_fd);
  if (!dir) {
    ::close(own_fd);
    return;
  }
  while (dirent* item = ::readdir(dir)) {
    if (!IsTemporaryName(item->d_name)) continue;
    struct stat st;
    if (::fstatat(folder.fd(), item->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode)) {
      ::unlinkat(folder.fd(), item->d_name, 0);
    }
  }
  ::closedir(dir);
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data,
                         const std::optional<timespec>& mtime, std::string* error) {
  std::filesystem::path parent = path.parent_path();
  auto folder = Folder::Open(parent.empty() ? "." : parent, error);
  if (!folder) return false;
  return WriteFileAt(*folder, path.filename().string(), data, mtime, error);
}

UniqueFd OpenRegularAt(int dir_fd, const std::string& name, std::string* error, struct stat* st) {
  // O_NONBLOCK: a FIFO put in an image's place must not hold the run in open().
  UniqueFd fd(::openat(dir_fd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) {
    *error = ErrnoText(errno);
    return fd;
  }
  struct stat own;
  struct stat* status = st ? st : &own;
  if (::fstat(fd.get(), status) != 0) {
    *error = ErrnoText(errno);
    return UniqueFd();
  }
  if (!S_ISREG(status->st_mode)) {
    *error = "not a regular file";
    return UniqueFd();
  }
  int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

std::optional<std::string> ReadPrefix(int fd, std::size_t limit) { return ReadUpTo(fd, limit); }

std::optional<std::string> ReadPrefixAt(int dir_fd, const std::string& name, std::size_t limit) {
  std::string ignored;
  UniqueFd fd = OpenRegularAt(dir_fd, name, &ignored);
  if (!fd) return std::nullopt;
  return ReadUpTo(fd.get(), limit);
}

std::optional<std::string> ReadPrefix(const std::filesystem::path& path, std::size_t limit) {
  return ReadPrefixAt(AT_FDCWD, path.string(), limit);
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(int fd, std::size_t limit,
                                                       std::string* error) {
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    *error = ErrnoText(errno);
    return std::nullopt;
  }
  if (static_cast<std::uintmax_t>(st.st_size) > limit) {
    *error = "file too large";
    return std::nullopt;
  }
  std::vector<std::uint8_t> data(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < data.size()) {
    ssize_t n = ::read(fd, data.data() + got, data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = ErrnoText(errno);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  data.resize(got);
  return data;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::size_t limit, std::string* error) {
  UniqueFd fd = OpenRegularAt(AT_FDCWD, path.string(), error);
  if (!fd) return std::nullopt;
  return ReadWholeFile(fd.get(), limit, error);
}

}  // namespace rukt::generator
