#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix_paths.h"
#include "platform/posix_platform.h"

namespace rukt::platform {

namespace {

// RUKT.CFG is used only as a regular file or a link to one: opening a FIFO or a device
// could block or act on it, and a save must never put a file in place of a link to one.
// A file without any write permission bit is read-only for every user, root included.
int CheckRecordFile(const std::string& disk, struct stat* st) {
  if (::stat(disk.c_str(), st) != 0) {
    int error = errno;
    struct stat link;
    if (error == ENOENT && ::lstat(disk.c_str(), &link) == 0) return kAccessDenied;  // dangling
    return CodeForPath(error, disk);
  }
  if (!S_ISREG(st->st_mode) || (st->st_mode & 0222) == 0) return kAccessDenied;
  return kOk;
}

// Opens a file checked by CheckRecordFile; refuses it should it have been replaced since.
int OpenRegular(const std::string& disk, int flags, int* fd) {
  *fd = ::open(disk.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (*fd < 0) return CodeForPath(errno, disk);
  struct stat st;
  if (::fstat(*fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(*fd);
    *fd = -1;
    return kAccessDenied;
  }
  return kOk;
}

// The save's way in a folder that does not let the user make the temporary file.
int WriteInPlace(const std::string& file, const void* data, std::size_t size, bool* short_write,
                 SaveStep* failed_step) {
  int fd = -1;
  if (int code = OpenRegular(file, O_WRONLY, &fd)) return code;
  auto fail = [&](SaveStep step, int error) {
    *failed_step = step;
    ::close(fd);
    return ErrorCodeFromErrno(error);
  };
  // Written over the old bytes and cut afterwards, so a full disk finds the room taken.
  ssize_t written = ::pwrite(fd, data, size, 0);
  if (written < 0) return fail(SaveStep::kWrite, errno);
  if (static_cast<std::size_t>(written) < size) {
    *short_write = true;
    fail(SaveStep::kWrite, 0);
    return kDiskFull;
  }
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) return fail(SaveStep::kWrite, errno);
  if (::fsync(fd) != 0) return fail(SaveStep::kFlush, errno);
  if (::close(fd) != 0) {
    *failed_step = SaveStep::kClose;
    return ErrorCodeFromErrno(errno);
  }
  return kOk;
}

}  // namespace

int SystemPlatform::OpenRecord(const Path& path, int* handle) {
  std::string disk;
  if (int code = DiskPath(path, &disk)) return code;
  struct stat st;
  if (int code = CheckRecordFile(disk, &st)) return code;
  int fd = -1;
  if (int code = OpenRegular(disk, O_RDWR, &fd)) return code;
  *handle = fd;
  return kOk;
}

int SystemPlatform::ReadRecord(int handle, void* buffer, std::size_t size, std::size_t* delivered) {
  *delivered = 0;
  auto* out = static_cast<char*>(buffer);
  while (*delivered < size) {
    ssize_t n = ::read(handle, out + *delivered, size - *delivered);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrorCodeFromErrno(errno);
    }
    if (n == 0) break;
    *delivered += static_cast<std::size_t>(n);
  }
  return kOk;
}

int SystemPlatform::CloseRecord(int handle) {
  return ::close(handle) == 0 ? kOk : ErrorCodeFromErrno(errno);
}

int SystemPlatform::SaveReplacing(const Path& path, const void* data, std::size_t size,
                                  bool* short_write, SaveStep* failed_step) {
  *short_write = false;
  *failed_step = SaveStep::kCreate;
  std::string disk;
  if (int code = DiskPath(path, &disk)) return code;
  struct stat st;
  mode_t mode = 0666;
  std::string file = disk;  // the file replaced: a link's target, so the link stays
  bool existed = ::lstat(disk.c_str(), &st) == 0;
  if (existed) {
    if (int code = CheckRecordFile(disk, &st)) return code;
    if (::access(disk.c_str(), W_OK) != 0) return kAccessDenied;
    mode = st.st_mode & 07777;
    char target[PATH_MAX];
    if (!::realpath(disk.c_str(), target)) return CodeForPath(errno, disk);
    file = target;
  } else {
    if (errno != ENOENT) return CodeForPath(errno, disk);
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  std::string folder = ParentOf(file);
  if (!IsFolder(folder)) return kPathNotFound;
  std::string temp = file + ".XXXXXX";
  std::vector<char> temp_name(temp.begin(), temp.end());
  temp_name.push_back('\0');
  int fd = ::mkstemp(temp_name.data());
  if (fd < 0) {
    // A folder the user may not write can still hold a file the user may: write it in
    // place, as the old program always did.
    if (existed && (errno == EACCES || errno == EPERM))
      return WriteInPlace(file, data, size, short_write, failed_step);
    return ErrorCodeFromErrno(errno);
  }
  auto fail = [&](SaveStep step, int error) {
    *failed_step = step;
    if (fd >= 0) ::close(fd);
    ::unlink(temp_name.data());
    return ErrorCodeFromErrno(error);
  };
  ::fchmod(fd, mode);
  ssize_t written = ::write(fd, data, size);
  if (written < 0) return fail(SaveStep::kWrite, errno);
  if (static_cast<std::size_t>(written) < size) {
    *short_write = true;
    fail(SaveStep::kWrite, 0);
    return kDiskFull;
  }
  if (::fsync(fd) != 0) return fail(SaveStep::kFlush, errno);
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(SaveStep::kClose, errno);
  if (::rename(temp_name.data(), file.c_str()) != 0) return fail(SaveStep::kRename, errno);
  return kOk;
}

}  // namespace rukt::platform

namespace rukt::platform {

namespace {

// $NAME when it is an absolute path; a relative one would be read from whatever folder is
// current, which is the folder being worked on.
std::string AbsoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? std::string(value) : std::string();
}

}  // namespace

Path SystemPlatform::LastFolderFile() {
  std::string state = AbsoluteVariable("XDG_STATE_HOME");
  if (state.empty()) {
    std::string home = AbsoluteVariable("HOME");
    if (home.empty()) return {};
    state = home + "/.local/state";
  }
  return Path(state + "/rukt/last-folder");
}

Path SystemPlatform::LastFolder() {
  const std::string file = LastFolderFile().Native();
  if (file.empty()) return {};
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string folder;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    folder.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // The folder as it was written, exactly; a relative one names nothing, and one that is
  // gone is no place to open.
  if (folder.empty() || folder[0] != '/' || !IsFolder(folder)) return {};
  return Path(folder);
}

void SystemPlatform::KeepLastFolder(const Path& folder) {
  const std::string file = LastFolderFile().Native();
  if (file.empty() || folder.empty() || folder.Native()[0] != '/') return;
  // The folders on the way, for the user alone as the state folder should be.
  for (std::size_t slash = file.find('/', 1); slash != std::string::npos;
       slash = file.find('/', slash + 1))
    ::mkdir(file.substr(0, slash).c_str(), 0700);
  std::string temp = file + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return;
  const std::string& bytes = folder.Native();
  bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                 ::fsync(fd) == 0;
  if (::close(fd) != 0) written = false;
  if (!written || ::rename(temp.c_str(), file.c_str()) != 0) ::unlink(temp.c_str());
}

}  // namespace rukt::platform
