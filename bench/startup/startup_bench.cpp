// Start-up benchmark: the time from exec to the end of the first full draw, the time until
// typed keys are read, and the peak memory, of a program against a bare FLTK window of the
// same size, in one run.
//
// Usage: startup_bench [PROGRAM [ARGS...]]
// Without a program it takes rukt beside this benchmark when it exists, else fltk_demo.
// The program writes "drawn" to RUKT_EVENT_LOG at the end of its first draw and a line
// starting "input method " once its input method is open; the benchmark hands it a pipe for
// that, then ends it and reads its peak memory. The two programs run in turn, each from its
// own folder.

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

std::optional<Sample> Measure(const std::vector<std::string>& command) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);  // the log is fd 3 in the child
  // Started in its own folder, as an installed copy is, so rukt finds ruk.exe beside it and
  // draws its window instead of the notice that the generator is missing.
  std::string folder = std::filesystem::path(command[0]).parent_path().string();
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<std::string> environment = {"RUKT_EVENT_LOG=/dev/fd/3"};
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "RUKT_EVENT_LOG=", 15) != 0) environment.emplace_back(*e);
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
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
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

// Runs the two programs in turn, so that both see the same load and the same caches.
std::optional<std::pair<Measured, Measured>> RunInTurn(const std::vector<std::string>& tested,
                                                       const std::vector<std::string>& peer) {
  Measured t, p;
  for (int i = 0; i < kRuns; ++i) {
    std::optional<Sample> a = Measure(peer);
    std::optional<Sample> b = Measure(tested);
    if (!a || !b) return std::nullopt;
    p.Add(*a);
    t.Add(*b);
  }
  return std::make_pair(t, p);
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  fs::path here = fs::canonical("/proc/self/exe").parent_path();
  std::vector<std::string> program;
  for (int i = 1; i < argc; ++i) program.emplace_back(argv[i]);
  if (!program.empty()) program[0] = fs::absolute(program[0]).string();
  if (program.empty()) {
    program.push_back(fs::exists(here / "rukt") ? (here / "rukt").string()
                                                : (here / "fltk_demo").string());
  }
  std::vector<std::string> bare = {(here / "startup_bare_window").string()};

  // A desktop's X server always has clients. Without one, Xvfb resets itself each time
  // the last client leaves, and every run would wait for that instead of starting.
  Display* held = XOpenDisplay(nullptr);
  if (!held) {
    std::fprintf(stderr, "cannot open the display: run under xvfb-run\n");
    return 1;
  }
  auto outcome = RunInTurn(program, bare);
  XCloseDisplay(held);
  if (!outcome) return 1;
  const Measured& tested = outcome->first;
  const Measured& peer = outcome->second;

  std::printf("startup, median of %d runs (middle half in brackets)\n", kRuns);
  auto report = [&](const char* what, const Series& t, const Series& p) {
    Figures a = t.Result(), b = p.Result();
    std::printf(" %s\n", what);
    std::printf("  %-40s %8.1f ms (%.1f to %.1f)\n", program[0].c_str(), a.milliseconds, a.low,
                a.high);
    std::printf("  %-40s %8.1f ms (%.1f to %.1f)\n", "bare 450x319 FLTK window", b.milliseconds,
                b.low, b.high);
    std::printf("  time ratio %.2f (median of the paired runs' ratios %.2f)\n",
                a.milliseconds / b.milliseconds, PairedRatio(t, p));
  };
  report("exec to the end of the first full draw (goal: ratio <= 1.2)", tested.drawn, peer.drawn);
  report("exec to the input method open, when typed keys are read", tested.ready, peer.ready);
  double mine = static_cast<double>(tested.peak_kilobytes) / 1024.0;
  double bare_mb = static_cast<double>(peer.peak_kilobytes) / 1024.0;
  std::printf(" peak memory once ready\n  %.1f MB against %.1f MB, ratio %.2f; %s the 15 MB goal\n",
              mine, bare_mb, mine / bare_mb, mine <= 15.0 ? "within" : "over");
  return 0;
}
