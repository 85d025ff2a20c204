// Start-up benchmark of the Windows window under Wine: the time from exec of `wine rukt.exe`
// to the end of its first full paint, against a bare Win32 window with the same client area
// (450x319) and caption, startup_bare_window_win32.exe, in one run, the programs in turn.
// The bare window runs a second time with as many plain child windows as the real window
// has native controls: under Wine each child window costs the same server round trips
// whatever it shows, and that figure tells those apart from the program's own work.
//
// Usage, once tools/windows.sh has made the Windows build and its Wine prefix:
//   xvfb-run -a -s "-screen 0 1024x768x24 -noreset"
//     build-test/bin/wine_startup_bench build-windows/bin [RUNS]
// (one command line). The Windows programs are taken from the folder given; the prefix is
// WINEPREFIX when set, else the "wine" folder beside that one. Do not run it while
// tools/windows.sh runs on the same build: the benchmark ends the prefix's wine server when
// it is done.
//
// The wine server is started first and kept up (wineserver -p), and each program runs once
// untimed, so that no figure counts the server's start nor that of Wine's own services.
// The programs run from their own folder, where rukt.exe finds ruk.exe, and write "drawn"
// to the pipe named by RUKT_EVENT_LOG on the first timer after their first WM_PAINT; what
// they print (Wine's own notes) is dropped.

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "figures.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using rukt::bench::Figures;
using rukt::bench::PairedRatio;
using rukt::bench::Series;

constexpr int kDefaultRuns = 30;
// rukt.exe's views, each a child window (the layout's controls less the form).
constexpr int kLayoutChildWindows = 53;
constexpr int kTimeoutMs = 30000;

std::vector<std::string> Environment(const fs::path& prefix, const std::string& log) {
  std::vector<std::string> environment = {"WINEPREFIX=" + prefix.string(),
                                          "WINEDEBUG=-all",
                                          "WINEDLLOVERRIDES=mscoree,mshtml=",
                                          "LANG=ja_JP.UTF-8",
                                          "LC_ALL=ja_JP.UTF-8",
                                          "RUKT_EVENT_LOG=" + log};
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    if (name != "WINEPREFIX" && name != "WINEDEBUG" && name != "WINEDLLOVERRIDES" &&
        name != "LANG" && name != "LC_ALL" && name != "RUKT_EVENT_LOG") {
      environment.push_back(entry);
    }
  }
  return environment;
}

pid_t Spawn(const std::vector<std::string>& command, const std::vector<std::string>& environment,
            const std::string& folder) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = command, env_strings = environment;
  std::vector<char*> argv, env;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env_strings) env.push_back(e.data());
  env.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(spawned));
    return -1;
  }
  return pid;
}

bool RunToEnd(const std::vector<std::string>& command, const std::vector<std::string>& env) {
  pid_t pid = Spawn(command, env, "");
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// Reads whatever is in the pipe now, so that lines a program wrote after "drawn" do not
// reach the next run.
void Drain(int fd) {
  char buffer[512];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

// One start: exec to "drawn" in milliseconds. The program is ended then, and waited for, so
// the next one starts on an idle server.
struct Program {
  std::string name;
  fs::path path;
  std::vector<std::string> args;
  Series times;
};

std::optional<double> Measure(const Program& program, const std::vector<std::string>& env,
                              int log) {
  Drain(log);
  std::vector<std::string> command = {"wine", program.path.string()};
  command.insert(command.end(), program.args.begin(), program.args.end());
  auto start = std::chrono::steady_clock::now();
  pid_t pid = Spawn(command, env, program.path.parent_path().string());
  if (pid < 0) return std::nullopt;
  std::string received;
  std::optional<std::chrono::steady_clock::time_point> drawn;
  while (!drawn) {
    pollfd p{log, POLLIN, 0};
    if (poll(&p, 1, kTimeoutMs) <= 0) break;
    char buffer[512];
    ssize_t n = read(log, buffer, sizeof buffer);
    if (n <= 0) continue;
    received.append(buffer, static_cast<std::size_t>(n));
    if (received.find("drawn\n") != std::string::npos) {
      drawn = std::chrono::steady_clock::now();
    } else if (received.find("dialog ") != std::string::npos) {
      break;  // a notice or an error box instead of the window
    }
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!drawn) {
    std::fprintf(stderr, "%s was not drawn; it wrote:\n%s\n", program.path.c_str(),
                 received.c_str());
    return std::nullopt;
  }
  return std::chrono::duration<double, std::milli>(*drawn - start).count();
}

// The event log as a Windows path: Wine's Z: drive is the root of the file system.
std::string WindowsPath(const fs::path& path) {
  std::string out = "Z:" + path.string();
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s WINDOWS_BIN_FOLDER [RUNS]\n", argv[0]);
    return 2;
  }
  fs::path bin = fs::absolute(argv[1]).lexically_normal();
  int runs = argc > 2 ? std::atoi(argv[2]) : kDefaultRuns;
  if (runs < 1) runs = kDefaultRuns;
  fs::path tested = bin / "rukt.exe";
  fs::path peer = bin / "startup_bare_window_win32.exe";
  const char* given_prefix = std::getenv("WINEPREFIX");
  fs::path prefix =
      given_prefix && *given_prefix ? fs::absolute(given_prefix) : bin.parent_path() / "wine";
  for (const fs::path& needed : {tested, peer, prefix / "system.reg"}) {
    if (!fs::exists(needed)) {
      std::fprintf(stderr, "%s is missing: run tools/windows.sh first\n", needed.c_str());
      return 1;
    }
  }

  // Without a client Xvfb resets itself each time the last one leaves.
  Display* held = XOpenDisplay(nullptr);
  if (!held) {
    std::fprintf(stderr, "cannot open the display: run under xvfb-run\n");
    return 1;
  }

  char folder_template[] = "/tmp/wine_startup_bench.XXXXXX";
  if (!mkdtemp(folder_template)) return 1;
  fs::path folder = folder_template;
  fs::path fifo = folder / "events";
  // Opened for writing too, so that a program closing its end does not end the pipe.
  int log =
      mkfifo(fifo.c_str(), 0600) == 0 ? open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC) : -1;
  if (log < 0) {
    std::perror("event pipe");
    fs::remove_all(folder);
    return 1;
  }
  std::vector<std::string> env = Environment(prefix, WindowsPath(fifo));

  std::vector<Program> programs = {
      {"bare 450x319 Win32 window", peer, {}, {}},
      {"the same with " + std::to_string(kLayoutChildWindows) + " plain child windows",
       peer,
       {std::to_string(kLayoutChildWindows)},
       {}},
      {"rukt.exe", tested, {}, {}}};
  // A server already up for the prefix makes this fail, and then serves the runs as well.
  RunToEnd({"wineserver", "-p"}, env);
  bool measured = true;
  for (const Program& program : programs) measured = measured && Measure(program, env, log);
  for (int i = 0; measured && i < runs; ++i) {
    for (Program& program : programs) {
      std::optional<double> time = Measure(program, env, log);
      measured = measured && time;
      if (time) program.times.times.push_back(*time);
    }
  }
  RunToEnd({"wineserver", "-k"}, env);
  close(log);
  fs::remove_all(folder);
  XCloseDisplay(held);
  if (!measured) return 1;

  const Program& bare = programs[0];
  const Program& with_children = programs[1];
  const Program& rukt = programs[2];
  std::printf(
      "startup under Wine, exec to the end of the first full paint, median of %d runs\n"
      "(middle half in brackets)\n",
      runs);
  for (const Program& program : programs) {
    Figures f = program.times.Result();
    std::printf("  %-44s %8.1f ms (%.1f to %.1f)\n", program.name.c_str(), f.milliseconds, f.low,
                f.high);
  }
  auto ratio = [](const Program& a, const Program& b) {
    return a.times.Result().milliseconds / b.times.Result().milliseconds;
  };
  double goal_ratio = ratio(rukt, bare);
  std::printf(
      "  rukt.exe against the bare window: time ratio %.2f (median of the paired runs'\n"
      "  ratios %.2f); %s the 1.2 goal\n",
      goal_ratio, PairedRatio(rukt.times, bare.times), goal_ratio <= 1.2 ? "within" : "over");
  std::printf(
      "  the child windows alone: ratio %.2f; rukt.exe against the bare window with as\n"
      "  many: ratio %.2f\n",
      ratio(with_children, bare), ratio(rukt, with_children));
  return 0;
}
