#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "generator/causes.h"
#include "generator/channel.h"
#include "generator/system.h"
#include "generator/thumbnails.h"
#include "platform/command_line.h"
#include "protocol/channel.h"

namespace rukt::generator {

SystemCause CauseOfSystemCode(int code) { return CauseOfErrno(code); }

bool RandomBytes(void* buffer, std::size_t size) {
  auto* out = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    ssize_t n = ::getrandom(out, size, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<std::filesystem::path> UserStateFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::filesystem::path(state) / "rukt";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::filesystem::path(home) / ".local" / "state" / "rukt";
  return std::nullopt;
}

std::optional<unsigned> AffinityCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  return std::nullopt;
}

std::optional<unsigned> QuotaCpus() {
  std::ifstream self("/proc/self/cgroup");
  std::string line;
  std::string path;
  while (std::getline(self, line)) {
    if (line.starts_with("0::")) path = line.substr(3);
  }
  if (path.empty()) return std::nullopt;
  // The quota of any cgroup above this one binds as well.
  std::optional<unsigned> limit;
  std::filesystem::path root = "/sys/fs/cgroup";
  std::filesystem::path relative = std::filesystem::path(path).relative_path();
  for (;;) {
    std::ifstream file(root / relative / "cpu.max");
    std::stringstream text;
    text << file.rdbuf();
    if (auto cpus = CpusFromCpuMax(text.str())) limit = std::min(limit.value_or(*cpus), *cpus);
    if (relative.empty()) break;
    relative = relative.parent_path();
  }
  return limit;
}

std::optional<std::uint64_t> PhysicalMemory() {
  struct sysinfo info;
  if (::sysinfo(&info) != 0) return std::nullopt;
  return std::uint64_t{info.totalram} * info.mem_unit;
}

std::tm LocalTime(std::int64_t seconds) {
  std::tm local{};
  auto when = static_cast<time_t>(seconds);
  localtime_r(&when, &local);
  return local;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::optional<std::string> ExactParameterText() {
  const char* text = std::getenv(protocol::kParameterTextVariable);
  if (!text) return std::nullopt;
  return std::string(text);
}

std::optional<std::filesystem::path> GivenFolder() {
  const char* folder = std::getenv(protocol::kFolderVariable);
  if (!folder || !*folder) return std::nullopt;
  return std::filesystem::path(folder);
}

void PrepareProcess() {}

bool ErrorsGoToTerminal() { return ::isatty(STDERR_FILENO) == 1; }

namespace {

std::atomic<bool> cancel_asked{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void NoteCancel(int) { cancel_asked.store(true); }

}  // namespace

std::optional<Channel> Channel::FromEnvironment() {
  const char* text = std::getenv(kChannelVariable);
  if (!text) return std::nullopt;
  std::string_view digits(text);
  int fd = -1;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
  if (ec != std::errc() || end != digits.data() + digits.size() || fd <= STDERR_FILENO) {
    return std::nullopt;
  }
  int flags = ::fcntl(fd, F_GETFD);
  if (flags < 0) return std::nullopt;
  // Nothing the run starts is to hold the window's pipe open.
  ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  // A window that stopped reading must not end the run.
  ::signal(SIGPIPE, SIG_IGN);
  return std::optional<Channel>(std::in_place, [fd](std::string_view line) {
    while (!line.empty()) {
      ssize_t n = ::write(fd, line.data(), line.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      line.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  });
}

void WatchForCancel() {
  struct sigaction action {};
  action.sa_handler = NoteCancel;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
}

bool CancelAsked() { return cancel_asked.load(); }

}  // namespace rukt::generator
