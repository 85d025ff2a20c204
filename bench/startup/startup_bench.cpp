// Start-up benchmark: the time from exec to the end of the first full draw, the time until
// typed keys are read, and the peak memory, of a program against a bare FLTK window of the
// same size, in one run. The peers are that window opening its input method before its
// first draw (FLTK's way) and after it (rukt's), and the latter with a few Japanese labels.
//
// Usage: startup_bench [PROGRAM [ARGS...]]
// Without a program it takes rukt beside this benchmark when it exists, else fltk_demo.
// The program writes "drawn" to RUKT_EVENT_LOG at the end of its first draw and a line
// starting "input method " once its input method is open; the benchmark hands it a pipe for
// that, then ends it and reads its peak memory. The programs run in turn, each from its
// own folder.

#include <X11/Xlib.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "figures.h"

extern char** environ;

namespace {

using rukt::bench::Figures;
using rukt::bench::PairedRatio;
using rukt::bench::Series;

constexpr int kRuns = 25;
constexpr int kTimeoutMs = 20000;

struct Sample {
  double drawn_ms;  // exec to the end of the first full draw
  double ready_ms;  // exec to the input method being open: keys are read from here on
  long peak_kilobytes;
};

// Run as root, the benchmark runs the programs as nobody with a home of their own, as a
// user runs them: libX11 keeps no compose cache for root, which would leave the time until
// keys are read unlike any user's.
struct User {
  uid_t uid;
  gid_t gid;
  std::string home;        // made for the run
  std::string xauthority;  // a copy of the display's cookie that the user may read
};
std::optional<User> run_as;

std::optional<User> Nobody() {
  passwd* entry = getpwnam("nobody");
  if (!entry) return std::nullopt;
  User user{entry->pw_uid, entry->pw_gid, {}, {}};
  char folder[] = "/tmp/rukt-startup-XXXXXX";
  if (!mkdtemp(folder) || chmod(folder, 0711) != 0) return std::nullopt;
  std::error_code error;
  user.home = std::string(folder) + "/home";
  std::filesystem::create_directory(user.home, error);
  if (error || chown(user.home.c_str(), user.uid, user.gid) != 0) return std::nullopt;
  if (const char* cookie = std::getenv("XAUTHORITY"); cookie && *cookie) {
    user.xauthority = std::string(folder) + "/Xauthority";
    std::filesystem::copy_file(cookie, user.xauthority, error);
    if (error || chown(user.xauthority.c_str(), user.uid, user.gid) != 0) return std::nullopt;
  }
  return user;
}

std::optional<Sample> Measure(const std::vector<std::string>& command) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  // Started in its own folder, as an installed copy is, so rukt finds ruk.exe beside it and
  // draws its window instead of the notice that the generator is missing.
  std::string folder = std::filesystem::path(command[0]).parent_path().string();
  std::vector<std::string> environment = {"RUKT_EVENT_LOG=/dev/fd/3"};
  if (run_as) {
    environment.push_back("HOME=" + run_as->home);
    if (!run_as->xauthority.empty()) environment.push_back("XAUTHORITY=" + run_as->xauthority);
  }
  for (char** e = environ; *e; ++e) {
    auto named = [&](const char* prefix) {
      return std::strncmp(*e, prefix, std::strlen(prefix)) == 0;
    };
    bool replaced = named("RUKT_EVENT_LOG=") ||
                    (run_as && (named("HOME=") || named("XAUTHORITY=") || named("XDG_")));
    if (!replaced) environment.emplace_back(*e);
  }
  std::vector<char*> env;
  for (std::string& e : environment) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<std::string> args = command;
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int spawned = 0;
  if (run_as) {
    // The program opens its end again by name, which the pipe's owner must allow.
    if (fchown(fds[1], run_as->uid, run_as->gid) != 0) spawned = errno;
    pid = spawned ? -1 : fork();
    if (pid == 0) {
      bool ready = dup2(fds[1], 3) == 3 && chdir(folder.c_str()) == 0 &&
                   setgroups(0, nullptr) == 0 && setgid(run_as->gid) == 0 &&
                   setuid(run_as->uid) == 0;
      if (ready) execve(argv[0], argv.data(), env.data());
      _exit(127);
    }
    if (pid < 0 && !spawned) spawned = errno;
  } else {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);  // the log is fd 3 in the child
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
  }
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(spawned));
    return std::nullopt;
  }

  // The program is ended only once it is ready, so the peak memory counts everything
  // it opens at start.
  std::string received;
  std::optional<std::chrono::steady_clock::time_point> drawn, ready;
  while (!ready) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, kTimeoutMs) <= 0) break;
    char buffer[512];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    received.append(buffer, static_cast<std::size_t>(n));
    auto now = std::chrono::steady_clock::now();
    if (!drawn && received.find("drawn\n") != std::string::npos) drawn = now;
    if (drawn && received.find("input method ") != std::string::npos) ready = now;
  }
  close(fds[0]);
  kill(pid, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!drawn || !ready) {
    std::fprintf(stderr, "%s ended or hung before it was %s\n", argv[0], drawn ? "ready" : "drawn");
    return std::nullopt;
  }
  auto ms = [&](std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - start).count();
  };
  return Sample{ms(*drawn), ms(*ready), usage.ru_maxrss};
}

struct Measured {
  Series drawn, ready;
  long peak_kilobytes = 0;  // the largest of the runs
  void Add(const Sample& sample) {
    drawn.times.push_back(sample.drawn_ms);
    ready.times.push_back(sample.ready_ms);
    peak_kilobytes = std::max(peak_kilobytes, sample.peak_kilobytes);
  }
};

struct Program {
  std::string name;
  std::vector<std::string> command;
  Measured measured;
};

// Runs the programs in turn, so that all see the same load and the same caches.
bool RunInTurn(std::vector<Program>& programs) {
  for (int i = 0; i < kRuns; ++i) {
    for (Program& program : programs) {
      std::optional<Sample> sample = Measure(program.command);
      if (!sample) return false;
      program.measured.Add(*sample);
    }
  }
  return true;
}

// The peer each figure's goal is set against, by its index in the programs.
constexpr std::size_t kTested = 0, kInputMethodFirst = 1, kInputMethodLater = 2;

void Report(const char* what, const std::vector<Program>& programs, Series Measured::*figure,
            std::size_t goal_peer) {
  std::printf(" %s\n", what);
  const Series& tested = programs[kTested].measured.*figure;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const Series& series = programs[i].measured.*figure;
    Figures f = series.Result();
    std::printf("  %-44s %6.1f ms (%.1f to %.1f)", programs[i].name.c_str(), f.milliseconds, f.low,
                f.high);
    if (i != kTested) {
      std::printf("  ratio %.2f, paired %.2f%s", tested.Result().milliseconds / f.milliseconds,
                  PairedRatio(tested, series), i == goal_peer ? " (goal <= 1.2)" : "");
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  fs::path here = fs::canonical("/proc/self/exe").parent_path();
  std::vector<std::string> tested;
  for (int i = 1; i < argc; ++i) tested.emplace_back(argv[i]);
  if (!tested.empty()) tested[0] = fs::absolute(tested[0]).string();
  if (tested.empty()) {
    tested.push_back(fs::exists(here / "rukt") ? (here / "rukt").string()
                                               : (here / "fltk_demo").string());
  }
  std::string bare = (here / "startup_bare_window").string();
  std::vector<Program> programs = {
      {fs::path(tested[0]).filename().string(), tested, {}},
      {"bare window, input method before the draw", {bare}, {}},
      {"bare window, input method after the draw", {bare, "--input-method-later"}, {}},
      {"the same with Japanese labels in rukt's font",
       {bare, "--input-method-later", "--labels"},
       {}},
  };

  if (geteuid() == 0) {
    run_as = Nobody();
    if (!run_as) {
      std::fprintf(stderr, "cannot make a home for nobody to run the programs in\n");
      return 1;
    }
  }

  // A desktop's X server always has clients. Without one, Xvfb resets itself each time
  // the last client leaves, and every run would wait for that instead of starting.
  Display* held = XOpenDisplay(nullptr);
  if (!held) {
    std::fprintf(stderr, "cannot open the display: run under xvfb-run\n");
    return 1;
  }
  bool measured = RunInTurn(programs);
  XCloseDisplay(held);
  if (run_as) {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(run_as->home).parent_path(), ignored);
  }
  if (!measured) return 1;

  std::printf(
      "startup of %s, median of %d runs (middle half in brackets); the ratios are\n"
      "its time over each peer's, the bare windows are 450x319\n",
      tested[0].c_str(), kRuns);
  if (run_as) std::printf("run as nobody with a home of their own, as a user runs them\n");
  // Its first draw does not include the input method, so the fair peer skips it as well;
  // keys are read only once it is open, so there the peer is FLTK's usual start.
  Report("exec to the end of the first full draw", programs, &Measured::drawn, kInputMethodLater);
  Report("exec to the input method open, when typed keys are read", programs, &Measured::ready,
         kInputMethodFirst);
  // The later runs found what the first kept in the home: rukt's compose cache.
  std::printf(" the first start of each, before anything was kept in the home\n");
  for (const Program& program : programs) {
    std::printf("  %-44s %6.1f ms drawn, %.1f ms until keys are read\n", program.name.c_str(),
                program.measured.drawn.times.front(), program.measured.ready.times.front());
  }
  std::printf(" peak memory once ready\n");
  double mine = static_cast<double>(programs[kTested].measured.peak_kilobytes) / 1024.0;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    double mb = static_cast<double>(programs[i].measured.peak_kilobytes) / 1024.0;
    std::printf("  %-44s %6.1f MB", programs[i].name.c_str(), mb);
    if (i == kTested) std::printf("  %s the 15 MB goal", mine <= 15.0 ? "within" : "over");
    std::printf("\n");
  }
  return 0;
}
