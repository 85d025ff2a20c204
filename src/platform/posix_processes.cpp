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
#include "platform/posix_paths.h"
#include "platform/posix_platform.h"
#include "protocol/channel.h"
#include "text/cp932.h"

extern char** environ;

namespace rukt::platform {

namespace {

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

// Our environment, without a parameter text, folder or channel of our own (a front end
// started by one would pass them on), with `parameter_text` and the folder it runs in when a
// program gets one and with the channel's descriptor when it is watched.
std::vector<std::string> ChildEnvironment(const std::string* parameter_text,
                                          const std::string& folder, int channel) {
  const std::string parameters = std::string(protocol::kParameterTextVariable) + "=";
  const std::string folder_prefix = std::string(protocol::kFolderVariable) + "=";
  const std::string channel_prefix = std::string(protocol::kChannelVariable) + "=";
  const std::string cancel_prefix = std::string(protocol::kCancelVariable) + "=";
  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    std::string_view variable(*entry);
    if (!variable.starts_with(parameters) && !variable.starts_with(folder_prefix) &&
        !variable.starts_with(channel_prefix) && !variable.starts_with(cancel_prefix))
      variables.emplace_back(variable);
  }
  if (parameter_text) {
    variables.push_back(parameters + *parameter_text);
    char buffer[PATH_MAX];
    const char* whole = !folder.empty() ? folder.c_str() : ::getcwd(buffer, sizeof buffer);
    if (whole && whole[0] == '/') variables.push_back(folder_prefix + whole);
  }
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
      ChildEnvironment(parameter_text, folder, channel_write >= 0 ? kChildChannel : -1);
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

namespace {

// A name ending in ".exe", in any case (UTF-8, so those bytes are characters of their own).
bool NamesAProgram(std::string_view disk_file) {
  constexpr std::string_view kSuffix = ".exe";
  return disk_file.size() > kSuffix.size() &&
         text::EqualsIgnoreCase(disk_file.substr(disk_file.size() - kSuffix.size()), kSuffix);
}

}  // namespace

int SystemPlatform::ShellExecute(const Path& file, const Path& parameters, const Path& folder,
                                 ShowMode show) {
  return ShellExecuteWatched(file, parameters, folder, show, nullptr);
}

int SystemPlatform::ShellExecuteWatched(const Path& file_path, const Path& parameters_path,
                                        const Path& folder, ShowMode show,
                                        std::unique_ptr<Process>* process) {
  if (process) process->reset();
  const std::string& file = file_path.Native();
  const std::string& parameters = parameters_path.Native();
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
      if (int code = DiskPath(Path(target), &disk_target)) return code;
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
  int resolved = file[0] == '/' || disk_folder.empty() ? DiskPath(file_path, &disk_file)
                                                       : Resolve(disk_folder, file, &disk_file);
  if (resolved != kOk) return resolved;
  struct stat st;
  if (::stat(disk_file.c_str(), &st) != 0) return CodeForPath(errno, disk_file);
  // What Windows would run is run; the execute bit says nothing of a page (on an NTFS or
  // exFAT drive every file has it), so everything else is opened.
  if (S_ISREG(st.st_mode) && NamesAProgram(disk_file)) {
    std::vector<std::string> argv{disk_file};
    for (auto& word : SplitCommandLine(parameters)) argv.push_back(std::move(word));
    if (!process) return Spawn(argv, disk_folder, show == ShowMode::kHide, &parameters);
    return SpawnWatched(argv, disk_folder, show == ShowMode::kHide, parameters, process);
  }
  if (xdg_open.empty()) return kFileNotFound;
  return Spawn({xdg_open, disk_file}, disk_folder, show == ShowMode::kHide);
}

}  // namespace rukt::platform
