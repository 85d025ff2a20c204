#include "platform/posix_platform.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/command_line.h"
#include "platform/paths.h"
#include "platform/process_channel.h"
#include "text/cp932.h"

extern char** environ;

namespace rukt::platform {

namespace {

bool IsFolder(const std::string& disk_path) {
  struct stat st;
  return ::stat(disk_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& disk_path) {
  struct stat st;
  return ::lstat(disk_path.c_str(), &st) == 0;
}

std::string ParentOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// ENOENT means "path not found" when the folder part is missing as well.
int CodeForPath(int error, const std::string& disk_path) {
  bool folder_missing = error == ENOENT && !IsFolder(ParentOf(disk_path));
  return ErrorCodeFromErrno(error, folder_missing);
}

std::string DecodeMountField(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      auto octal = field.substr(i + 1, 3);
      if (octal.size() == 3 &&
          std::all_of(octal.begin(), octal.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out += static_cast<char>((octal[0] - '0') * 64 + (octal[1] - '0') * 8 + (octal[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

bool UnderPrefix(const std::string& path, const std::string& prefix) {
  return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
         path[prefix.size()] == '/';
}

// Finds `name` on PATH; empty when absent. Only absolute elements count: an empty or
// relative one would take the program from whatever folder is current, which is the folder
// being worked on, where anyone who can write files could have planted one.
std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty() || dir[0] != '/') continue;
    std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0 && !IsFolder(candidate)) return candidate;
  }
  return {};
}

// Our environment, without a parameter text or channel of our own (a front end started by
// one would pass them on), with `parameter_text` when a program gets one and with the
// channel's descriptor when it is watched.
std::vector<std::string> ChildEnvironment(const std::string* parameter_text, int channel) {
  const std::string parameters = std::string(kParameterTextVariable) + "=";
  const std::string channel_prefix = std::string(kChannelVariable) + "=";
  const std::string cancel_prefix = std::string(kCancelVariable) + "=";
  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    std::string_view variable(*entry);
    if (!variable.starts_with(parameters) && !variable.starts_with(channel_prefix) &&
        !variable.starts_with(cancel_prefix))
      variables.emplace_back(variable);
  }
  if (parameter_text) variables.push_back(parameters + *parameter_text);
  if (channel >= 0) variables.push_back(channel_prefix + std::to_string(channel));
  return variables;
}

// The child's number for the channel: the first after the standard streams.
constexpr int kChildChannel = 3;

// Starts `argv` in `folder` in a session of its own. With `channel_write` the child gets that
// descriptor as kChildChannel, its only one besides 0 to 2, and `*started` the process id,
// for the caller to reap; without, the child is reaped in the background, so no zombie is
// left and the window never waits for it.
int Spawn(const std::vector<std::string>& argv, const std::string& folder, bool hidden,
          const std::string* parameter_text = nullptr, int channel_write = -1,
          pid_t* started = nullptr) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  if (hidden) {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  if (channel_write >= 0) {
    // dup2 leaves the copy without close-on-exec; everything above it is closed, whatever
    // a library opened without the flag.
    posix_spawn_file_actions_adddup2(&actions, channel_write, kChildChannel);
    posix_spawn_file_actions_addclosefrom_np(&actions, kChildChannel + 1);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  std::vector<std::string> variables =
      ChildEnvironment(parameter_text, channel_write >= 0 ? kChildChannel : -1);
  std::vector<char*> environment;
  for (auto& variable : variables) environment.push_back(variable.data());
  environment.push_back(nullptr);
  int rc =
      posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, args.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) return ErrorCodeFromErrno(rc);
  if (started) {
    *started = pid;
    return kOk;
  }
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return kOk;
}

// A started program and the read end of its channel, which never blocks.
class PosixProcess : public Process {
 public:
  PosixProcess(pid_t pid, int channel) : pid_(pid), channel_(channel) {}
  ~PosixProcess() override {
    if (channel_ >= 0) ::close(channel_);
    // Still running when the window goes: it is left alone, and reaped in the background.
    if (!end_) {
      std::thread([pid = pid_] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
      }).detach();
    }
  }
  PosixProcess(const PosixProcess&) = delete;
  PosixProcess& operator=(const PosixProcess&) = delete;

  std::string ReadChannel() override {
    std::string bytes;
    char buffer[4096];
    while (channel_ >= 0) {
      ssize_t got = ::read(channel_, buffer, sizeof buffer);
      if (got > 0) {
        bytes.append(buffer, static_cast<std::size_t>(got));
      } else if (got < 0 && errno == EINTR) {
        continue;
      } else {
        // The end of the channel; a failed read is one too, so it is not polled forever.
        if (got == 0 || errno != EAGAIN) {
          ::close(channel_);
          channel_ = -1;
        }
        break;
      }
    }
    return bytes;
  }

  std::optional<ProcessEnd> Ended() override {
    if (end_) return end_;
    int status = 0;
    pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
      if (WIFSIGNALED(status))
        end_ = ProcessEnd{WTERMSIG(status), true};
      else
        end_ = ProcessEnd{WEXITSTATUS(status), false};
    } else if (got < 0 && errno == ECHILD) {
      end_ = ProcessEnd{0, true};  // someone else reaped it: what it said is lost
    }
    return end_;
  }

  bool ChannelClosed() override { return channel_ < 0; }

  void Cancel() override {
    if (!end_) ::kill(pid_, SIGTERM);
  }

 private:
  pid_t pid_;
  int channel_;
  std::optional<ProcessEnd> end_;
};

// Spawn with a channel: a pipe whose read end stays here, non-blocking; the write end goes
// to the child only. Both ends are close-on-exec from the start, so no other child started
// meanwhile holds the channel open.
int SpawnWatched(const std::vector<std::string>& argv, const std::string& folder, bool hidden,
                 const std::string& parameter_text, std::unique_ptr<Process>* process) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return ErrorCodeFromErrno(errno);
  // The write end blocks, as a terminal would: the child's lines are never lost.
  ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) & ~O_NONBLOCK);
  pid_t pid = 0;
  int code = Spawn(argv, folder, hidden, &parameter_text, ends[1], &pid);
  ::close(ends[1]);
  if (code != kOk) {
    ::close(ends[0]);
    return code;
  }
  *process = std::make_unique<PosixProcess>(pid, ends[0]);
  return kOk;
}

}  // namespace

int ErrorCodeFromErrno(int error, bool folder_part_missing) {
  switch (error) {
    case 0:
      return kOk;
    case ENOENT:
      return folder_part_missing ? kPathNotFound : kFileNotFound;
    case ENOTDIR:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return kAccessDenied;
    case EBADF:
      return kInvalidHandle;
    case ENOEXEC:
      return kBadExeFormat;
    case EBUSY:
      return kSharingViolation;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case ENAMETOOLONG:
    case EILSEQ:
    case EINVAL:
      return kInvalidName;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return kNotReady;
    default:
      return 1117;  // the system's generic I/O device error
  }
}

std::vector<std::string> ParseVolumes(std::string_view mount_table) {
  static const char* const kPseudo[] = {
      "proc",       "sysfs",    "devpts",  "cgroup", "cgroup2", "tmpfs",     "devtmpfs",
      "securityfs", "debugfs",  "tracefs", "autofs", "mqueue",  "hugetlbfs", "binfmt_misc",
      "pstore",     "configfs", "fusectl", "bpf",    "overlay"};
  std::vector<std::string> volumes{"/"};
  // Each line: device, mount point, type, then fields this list does not need.
  auto next_field = [](std::string_view& line) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::string_view{};
    std::size_t end = line.find_first_of(" \t", start);
    std::string_view field = line.substr(start, end - start);
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    return field;
  };
  while (!mount_table.empty()) {
    std::size_t eol = mount_table.find('\n');
    std::string_view line = mount_table.substr(0, eol);
    mount_table.remove_prefix(eol == std::string_view::npos ? mount_table.size() : eol + 1);
    std::string_view device = next_field(line);
    std::string_view mount_field = next_field(line);
    std::string_view type = next_field(line);
    if (device.empty() || mount_field.empty() || type.empty()) continue;
    if (std::find(std::begin(kPseudo), std::end(kPseudo), type) != std::end(kPseudo)) continue;
    std::string mount_point = DecodeMountField(mount_field);
    if (UnderPrefix(mount_point, "/media") || UnderPrefix(mount_point, "/mnt") ||
        UnderPrefix(mount_point, "/run/media")) {
      if (std::find(volumes.begin(), volumes.end(), mount_point) == volumes.end())
        volumes.push_back(mount_point);
    }
  }
  std::sort(volumes.begin(), volumes.end());
  return volumes;
}

std::string AbsoluteFolder(const std::string& folder, const std::string& start) {
  if (folder.empty() || folder[0] == '/' || start.empty() || start[0] != '/') return folder;
  // Only "." and empty components go: they mean the same wherever they stand, where ".."
  // after a link means the link's parent to the system and something else to the text.
  std::string result = start;
  std::size_t from = 0;
  while (from <= folder.size()) {
    std::size_t end = std::min(folder.find('/', from), folder.size());
    std::string_view component(folder.data() + from, end - from);
    if (!component.empty() && component != ".") {
      if (result.back() != '/') result += '/';
      result += component;
    }
    from = end + 1;
  }
  return result;
}

namespace {

// A name ending in ".exe", in any case (UTF-8, so those bytes are characters of their own).
bool NamesAProgram(std::string_view disk_file) {
  constexpr std::string_view kSuffix = ".exe";
  return disk_file.size() > kSuffix.size() &&
         text::EqualsIgnoreCase(disk_file.substr(disk_file.size() - kSuffix.size()), kSuffix);
}

}  // namespace

SystemPlatform::SystemPlatform() : SystemPlatform(std::vector<std::string>{}) {}

SystemPlatform::SystemPlatform(std::vector<std::string> arguments)
    : arguments_(std::move(arguments)) {
  // The folder list moves the working directory; a relative folder read again from inside
  // itself names another folder, or none. So it is read once, against the start folder.
  if (!arguments_.empty()) {
    char start[PATH_MAX];
    if (::getcwd(start, sizeof start))
      arguments_.front() = AbsoluteFolder(arguments_.front(), start);
  }
}

SystemPlatform::~SystemPlatform() { CloseProbe(); }

char SystemPlatform::Delimiter() const { return '/'; }

namespace {

// A name made of ASCII bytes only, none of them "\\" or "~": no other Unicode name takes
// the same CP932 form (U+00A5 and U+203E are the only single-byte look-alikes), so when it
// exists as written it is the one entry of that form and its folder need not be read.
bool HasOneForm(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 && c != '\\' && c != '~';
  });
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder + (folder.empty() || folder.back() != '/' ? "/" : "") + name;
}

// The entry of `folder` that the CP932 `name` stands for: the one entry whose CP932 form it
// is, else the one that differs from it only in ASCII letter case. An entry whose name
// CP932 cannot hold stands for nothing. Returns kOk with the entry, kFileNotFound when no
// entry takes the name, kPathNotFound when several do (none of them may be taken for the
// others) or when no file name can hold it.
int FindEntry(const std::string& folder, const std::string& name, std::string* entry) {
  std::optional<std::string> utf8 = text::ToUTF8(name);
  if (!utf8) return kPathNotFound;
  if (HasOneForm(name) && Exists(Join(folder, *utf8))) {
    *entry = *utf8;
    return kOk;
  }
  // Compared in the form a folder's entries take, so that duplicate codes of one character
  // compare equal.
  std::optional<std::string> form = text::FromUTF8(*utf8);
  if (!form) return kPathNotFound;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) {
    // A folder that may be passed but not read: only the name as written can be used.
    if (!Exists(Join(folder, *utf8))) return kFileNotFound;
    *entry = *utf8;
    return kOk;
  }
  std::vector<std::string> same, folded;
  while (dirent* item = ::readdir(dir)) {
    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
    bool lossless = true;
    std::string item_form = text::FromFileName(item->d_name, &lossless);
    if (!lossless) continue;
    if (item_form == *form)
      same.emplace_back(item->d_name);
    else if (text::EqualsIgnoreCase(item_form, *form))
      folded.emplace_back(item->d_name);
  }
  ::closedir(dir);
  const std::vector<std::string>& found = same.empty() ? folded : same;
  if (found.empty()) return kFileNotFound;
  if (found.size() > 1) return kPathNotFound;
  *entry = found.front();
  return kOk;
}

int Resolve(std::string base, std::string_view path, std::string* disk) {
  bool missing = false;
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string_view::npos) next = path.size();
    std::string component(path.substr(pos, next - pos));
    pos = next + 1;
    if (component.empty()) continue;
    std::string entry;
    if (component == "." || component == "..") {
      entry = component;
    } else if (missing) {
      // Past a missing folder the rest stays as written, so the system reports what is
      // missing where.
      std::optional<std::string> utf8 = text::ToUTF8(component);
      if (!utf8) return kPathNotFound;
      entry = *utf8;
    } else {
      int code = FindEntry(base.empty() ? "/" : base, component, &entry);
      if (code == kFileNotFound) {
        missing = true;
        entry = *text::ToUTF8(component);
      } else if (code != kOk) {
        return code;
      }
    }
    base = Join(base, entry);
  }
  *disk = base.empty() ? "/" : base;
  return kOk;
}

int DiskPath(const std::string& path, std::string* disk) {
  if (path.empty()) return kPathNotFound;
  if (path[0] == '/') return Resolve("", path, disk);
  char buffer[PATH_MAX];
  // Below a working directory the system cannot name, a relative walk still works.
  std::string base = ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
  if (base == "/") base.clear();
  return Resolve(base, path, disk);
}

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

std::string SystemPlatform::GetCurrentDir() {
  char buffer[PATH_MAX];
  if (!::getcwd(buffer, sizeof buffer)) return {};
  bool lossless = true;
  std::string path = text::FromFileName(buffer, &lossless);
  // A name with "?" in place of what CP932 cannot hold would stand for another folder.
  return lossless ? path : std::string();
}

int SystemPlatform::SetCurrentDir(const std::string& path) {
  std::string disk;
  if (int code = DiskPath(path, &disk)) return code;
  if (::chdir(disk.c_str()) != 0) return CodeForPath(errno, disk);
  Remember(GetCurrentDir());
  return kOk;
}

bool SystemPlatform::PathExists(const std::string& pattern) {
  CloseProbe();
  if (pattern.empty()) return false;
  std::string folder, name;
  auto slash = pattern.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = pattern;
  } else {
    folder = slash == 0 ? "/" : pattern.substr(0, slash);
    name = pattern.substr(slash + 1);
  }
  if (name.empty()) return false;
  std::string disk_folder = ".";
  if (folder != "." && DiskPath(folder, &disk_folder) != kOk) return false;
  DIR* dir = ::opendir(disk_folder.c_str());
  if (!dir) return false;
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (MatchPattern(name, text::FromFileName(entry->d_name))) {
      probe_ = dir;  // held open until the next probe or the window's close
      return true;
    }
  }
  ::closedir(dir);
  return false;
}

void SystemPlatform::CloseProbe() {
  if (probe_) ::closedir(static_cast<DIR*>(probe_));
  probe_ = nullptr;
}

std::string SystemPlatform::ResolveCase(const std::string& path) {
  std::string disk;
  if (DiskPath(path, &disk) != kOk) return path;
  return text::FromFileName(disk);
}

int SystemPlatform::OpenRecord(const std::string& path, int* handle) {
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

int SystemPlatform::SaveReplacing(const std::string& path, const void* data, std::size_t size,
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

std::vector<std::string> SystemPlatform::Arguments() {
  std::vector<std::string> result;
  // What CP932 cannot hold becomes a byte no name holds, so such an argument stands for no
  // folder, where a "?" could stand for one of that name.
  for (const auto& arg : arguments_)
    result.push_back(text::FromFileName(arg, nullptr, text::kNoCharacter));
  return result;
}

std::vector<std::string> SystemPlatform::Volumes() {
  std::string table;
  int fd = open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char buffer[8192];
    for (;;) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      table.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
  }
  std::vector<std::string> result;
  for (const auto& volume : ParseVolumes(table)) result.push_back(text::FromFileName(volume));
  return result;
}

std::string SystemPlatform::DriveCaption(const std::string& drive) { return drive; }

std::string SystemPlatform::VolumeOf(const std::string& path) {
  std::string best = "/";
  for (const auto& volume : Volumes()) {
    if (volume == "/") continue;
    if ((path == volume || UnderPrefix(path, volume)) && volume.size() > best.size()) best = volume;
  }
  return best;
}

std::vector<std::string> SystemPlatform::Subfolders(const std::string& path) {
  std::vector<std::string> result;
  std::string disk;
  if (DiskPath(path, &disk) != kOk) return result;
  DIR* dir = ::opendir(disk.c_str());
  if (!dir) return result;
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    bool folder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
      folder = IsFolder(disk + (disk == "/" ? "" : "/") + entry->d_name);
    // A "?" for what CP932 cannot hold would make the row stand for a folder named so.
    if (folder) result.push_back(text::FromFileName(entry->d_name, nullptr, text::kNoCharacter));
  }
  ::closedir(dir);
  return result;
}

int SystemPlatform::ShellExecute(const std::string& file, const std::string& parameters,
                                 const std::string& folder, ShowMode show) {
  return ShellExecuteWatched(file, parameters, folder, show, nullptr);
}

int SystemPlatform::ShellExecuteWatched(const std::string& file, const std::string& parameters,
                                        const std::string& folder, ShowMode show,
                                        std::unique_ptr<Process>* process) {
  if (process) process->reset();
  std::string disk_folder;
  // A working folder that cannot be entered is told apart from a missing file.
  if (!folder.empty() && (DiskPath(folder, &disk_folder) != kOk || !IsFolder(disk_folder) ||
                          ::access(disk_folder.c_str(), X_OK) != 0))
    return kInvalidDirectory;
  std::string xdg_open = FindOnPath("xdg-open");
  if (text::EqualsIgnoreCase(file, "Explorer.exe")) {
    // The desktop's file browser shows the folder after "/S ", or the working folder.
    std::string target = parameters;
    if (target.size() >= 2 && (target[0] == '/') && (target[1] == 'S' || target[1] == 's'))
      target = target.substr(2);
    while (!target.empty() && target[0] == ' ') target.erase(0, 1);
    std::string disk_target;
    if (!target.empty()) {
      if (int code = DiskPath(target, &disk_target)) return code;
    } else if (!disk_folder.empty()) {
      disk_target = disk_folder;
    } else {
      char buffer[PATH_MAX];
      if (!::getcwd(buffer, sizeof buffer)) return kPathNotFound;
      disk_target = buffer;
    }
    if (xdg_open.empty()) return kFileNotFound;
    return Spawn({xdg_open, disk_target}, disk_folder, show == ShowMode::kHide);
  }
  if (file.empty()) return kFileNotFound;
  // A relative name is taken from the working folder.
  std::string disk_file;
  int resolved = file[0] == '/' || disk_folder.empty() ? DiskPath(file, &disk_file)
                                                       : Resolve(disk_folder, file, &disk_file);
  if (resolved != kOk) return resolved;
  struct stat st;
  if (::stat(disk_file.c_str(), &st) != 0) return CodeForPath(errno, disk_file);
  // What Windows would run is run; the execute bit says nothing of a page (on an NTFS or
  // exFAT drive every file has it), so everything else is opened.
  if (S_ISREG(st.st_mode) && NamesAProgram(disk_file)) {
    std::vector<std::string> argv{disk_file};
    for (const auto& word : SplitCommandLine(parameters)) argv.push_back(text::ToFileName(word));
    const std::string exact = text::ToFileName(parameters);
    if (!process) return Spawn(argv, disk_folder, show == ShowMode::kHide, &exact);
    return SpawnWatched(argv, disk_folder, show == ShowMode::kHide, exact, process);
  }
  if (xdg_open.empty()) return kFileNotFound;
  return Spawn({xdg_open, disk_file}, disk_folder, show == ShowMode::kHide);
}

}  // namespace rukt::platform
