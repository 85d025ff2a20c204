#include "generator/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rukt::generator {
namespace {

mode_t NewFileMode() {
  // mkstemp makes files private; pages and thumbnails should be as readable as any new file.
  static const mode_t mode = [] {
    mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

std::string ErrnoText(int err) { return std::strerror(err); }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data,
                         const std::optional<timespec>& mtime, std::string* error) {
  std::string temp = (path.parent_path() / ".ruk-XXXXXX").string();
  Fd fd(::mkstemp(temp.data()));
  if (fd.get() < 0) {
    *error = "cannot create a file in " + path.parent_path().string() + ": " + ErrnoText(errno);
    return false;
  }
  auto give_up = [&](const std::string& what) {
    int err = errno;
    ::unlink(temp.c_str());
    *error = what + " " + path.string() + ": " + ErrnoText(err);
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
  if (::fchmod(fd.get(), NewFileMode()) != 0) return give_up("cannot set the mode of");
  if (mtime) {
    timespec times[2] = {{0, UTIME_OMIT}, *mtime};
    if (::futimens(fd.get(), times) != 0) return give_up("cannot set the time of");
  }
  if (::close(fd.Release()) != 0) return give_up("cannot write");
  if (::rename(temp.c_str(), path.c_str()) != 0) return give_up("cannot replace");
  return true;
}

std::optional<std::string> ReadPrefix(const std::filesystem::path& path, std::size_t limit) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  std::string data(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    ssize_t n = ::read(fd.get(), data.data() + got, limit - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  data.resize(got);
  return data;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::size_t limit, std::string* error) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    *error = ErrnoText(errno);
    return std::nullopt;
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) {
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
    ssize_t n = ::read(fd.get(), data.data() + got, data.size() - got);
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

}  // namespace rukt::generator
