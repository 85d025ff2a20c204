// A generator stand-in that speaks on the channel named by RUKT_CHANNEL, for the watched
// launch. Its first argument says what to do:
//   report  progress, its open descriptors and parameter text as messages, end 0
//   exit N  "end N", then exits with N
//   wait    progress, then waits for SIGTERM and ends as cancelled (5)
//   abort   dies by a signal after a progress line
//   late    once a file "go" is in its folder, a skipped file and "end 1", then exits with 1
//   orphan  exits with 1 at once, leaving a child that holds the channel and says what late
//           says a moment later
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int channel = -1;
volatile sig_atomic_t terminated = 0;

void Say(const std::string& line) {
  std::string whole = line + "\n";
  if (::write(channel, whole.data(), whole.size()) < 0) std::_Exit(9);
}

std::string OpenDescriptors() {
  std::string list;
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return "?";
  while (dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == ::dirfd(dir)) continue;
    list += std::string(list.empty() ? "" : ",") + entry->d_name;
  }
  ::closedir(dir);
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  const char* named = std::getenv("RUKT_CHANNEL");
  if (!named || argc < 2) return 8;
  channel = std::atoi(named);
  const std::string mode = argv[1];
  if (mode == "report") {
    Say("progress 0 2");
    Say("message fds=" + OpenDescriptors());
    const char* text = std::getenv("RUKT_PARAMETERS");
    Say(std::string("message parameters=") + (text ? text : "(none)"));
    Say("progress 2 2");
    Say("end 0");
    return 0;
  }
  if (mode == "exit" && argc > 2) {
    Say(std::string("end ") + argv[2]);
    return std::atoi(argv[2]);
  }
  if (mode == "wait") {
    struct sigaction action {};
    action.sa_handler = [](int) { terminated = 1; };
    ::sigaction(SIGTERM, &action, nullptr);
    Say("progress 0 1");
    for (int i = 0; i < 1000 && !terminated; ++i) ::usleep(10000);
    Say(terminated ? "end 5" : "end 0");
    return terminated ? 5 : 0;
  }
  if (mode == "late" || mode == "orphan") {
    if (mode == "orphan") {
      if (::fork() != 0) return 1;
      ::usleep(200000);
    } else {
      for (int i = 0; i < 1000 && ::access("go", F_OK) != 0; ++i) ::usleep(10000);
    }
    Say("skipped a.jpg\tbroken");
    Say("end 1");
    return 1;
  }
  if (mode == "abort") {
    Say("progress 0 1");
    std::abort();
  }
  return 8;
}
