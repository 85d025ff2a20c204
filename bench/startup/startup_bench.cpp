// Start-up benchmark: the time from exec to the end of the first full draw, and the peak
// memory, of a program against a bare FLTK window of the same size, in one run.
//
// Usage: startup_bench [PROGRAM [ARGS...]]
// Without a program it takes rukt beside this benchmark when it exists, else fltk_demo.
// The program tells the end of its first draw by writing "drawn" to RUKT_EVENT_LOG; the
// benchmark hands it a pipe for that, then ends it and reads its peak memory. The two
// programs run in turn, each from its own folder.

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

extern char** environ;

namespace {

constexpr int kRuns = 25;
constexpr int kTimeoutMs = 20000;

struct Sample {
  double milliseconds;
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

  std::string received;
  bool drawn = false;
  while (!drawn) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, kTimeoutMs) <= 0) break;
    char buffer[512];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    received.append(buffer, static_cast<std::size_t>(n));
    drawn = received.find("drawn\n") != std::string::npos;
  }
  auto end = std::chrono::steady_clock::now();
  close(fds[0]);
  kill(pid, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!drawn) {
    std::fprintf(stderr, "%s ended or hung before its first draw\n", argv[0]);
    return std::nullopt;
  }
  return Sample{std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss};
}

struct Figures {
  double milliseconds;    // median
  double low, high;       // the middle half of the runs lies between these
  double peak_megabytes;  // largest
};

struct Series {
  std::vector<double> times;
  long peak = 0;
  void Add(const Sample& sample) {
    times.push_back(sample.milliseconds);
    peak = std::max(peak, sample.peak_kilobytes);
  }
  Figures Result() const {
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::size_t n = sorted.size();
    return Figures{sorted[n / 2], sorted[n / 4], sorted[(3 * n) / 4],
                   static_cast<double>(peak) / 1024.0};
  }
};

// Runs the two programs in turn, so that both see the same load and the same caches.
struct Outcome {
  Figures tested, peer;
  double paired_ratio;  // median over the runs of tested / peer, each pair run back to back
};

std::optional<Outcome> RunInTurn(const std::vector<std::string>& tested,
                                 const std::vector<std::string>& peer) {
  Series tested_series, peer_series;
  for (int i = 0; i < kRuns; ++i) {
    std::optional<Sample> a = Measure(peer);
    std::optional<Sample> b = Measure(tested);
    if (!a || !b) return std::nullopt;
    peer_series.Add(*a);
    tested_series.Add(*b);
  }
  std::vector<double> ratios;
  for (std::size_t i = 0; i < tested_series.times.size(); ++i) {
    ratios.push_back(tested_series.times[i] / peer_series.times[i]);
  }
  std::sort(ratios.begin(), ratios.end());
  return Outcome{tested_series.Result(), peer_series.Result(), ratios[ratios.size() / 2]};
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

  if (!getenv("DISPLAY")) {
    std::fprintf(stderr, "DISPLAY is not set: run under xvfb-run\n");
    return 1;
  }
  auto outcome = RunInTurn(program, bare);
  if (!outcome) return 1;
  const Figures& tested = outcome->tested;
  const Figures& peer = outcome->peer;

  std::printf("startup (median of %d runs, exec to end of first full draw; middle half)\n",
              kRuns);
  auto row = [](const char* name, const Figures& f) {
    std::printf("  %-40s %8.1f ms (%.1f to %.1f)  peak %6.1f MB\n", name, f.milliseconds, f.low,
                f.high, f.peak_megabytes);
  };
  row(program[0].c_str(), tested);
  row("bare 450x319 FLTK window", peer);
  double ratio = tested.milliseconds / peer.milliseconds;
  std::printf("  time ratio %.2f (goal <= 1.2; median of the paired runs' ratios %.2f)\n", ratio,
              outcome->paired_ratio);
  std::printf("  memory ratio %.2f, peak memory %s the 15 MB goal\n",
              tested.peak_megabytes / peer.peak_megabytes,
              tested.peak_megabytes <= 15.0 ? "within" : "over");
  return 0;
}
