// Set folder into a folder of 20,000 subfolders (rows rebuilt, label shortened, the visible
// rows walked as a draw would), against listing and sorting the same subfolders with
// find and sort in the same run. Prints both and the ratio (goal: at most 2).
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix_platform.h"
#include "widgets/controls.h"
#include "widgets/fixed_metrics.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// find DIR -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort > /dev/null, without a shell.
double ListWithTools(const std::string& folder) {
  auto start = Clock::now();
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return -1;
  posix_spawn_file_actions_t find_actions, sort_actions;
  posix_spawn_file_actions_init(&find_actions);
  posix_spawn_file_actions_adddup2(&find_actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&find_actions, pipe_fds[0]);
  posix_spawn_file_actions_init(&sort_actions);
  posix_spawn_file_actions_adddup2(&sort_actions, pipe_fds[0], 0);
  posix_spawn_file_actions_addclose(&sort_actions, pipe_fds[1]);
  posix_spawn_file_actions_addopen(&sort_actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> find_args{"find", folder,  "-mindepth", "1",       "-maxdepth",
                                     "1",    "-type", "d",         "-printf", "%f\\n"};
  std::vector<std::string> sort_args{"sort"};
  auto to_argv = [](std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
  };
  auto find_argv = to_argv(find_args);
  auto sort_argv = to_argv(sort_args);
  pid_t find_pid = 0, sort_pid = 0;
  posix_spawnp(&find_pid, "find", &find_actions, nullptr, find_argv.data(), environ);
  posix_spawnp(&sort_pid, "sort", &sort_actions, nullptr, sort_argv.data(), environ);
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
  int status = 0;
  ::waitpid(find_pid, &status, 0);
  ::waitpid(sort_pid, &status, 0);
  posix_spawn_file_actions_destroy(&find_actions);
  posix_spawn_file_actions_destroy(&sort_actions);
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace rukt;
  int count = argc > 1 ? std::atoi(argv[1]) : 20000;
  std::string base = (std::filesystem::temp_directory_path() / "rukt-folders-bench").string();
  std::filesystem::remove_all(base);
  std::string big = base + "/big";
  std::filesystem::create_directories(big);
  for (int i = 0; i < count; ++i)
    ::mkdir((big + "/folder" + std::to_string(i * 7919 % count)).c_str(), 0755);

  platform::PosixPlatform posix;
  widgets::FixedMetrics metrics;
  double best_list = 1e9, best_tools = 1e9;
  std::size_t rows = 0;
  for (int round = 0; round < 5; ++round) {
    widgets::Form form("Form1", 450, 319);
    auto* drives =
        form.Create<widgets::DriveBox>("DriveComboBox1", &form, widgets::Rect{0, 16, 145, 18});
    auto* list = form.Create<widgets::FolderList>("DirectoryListBox1", &form,
                                                  widgets::Rect{0, 36, 145, 237});
    auto* label = form.Create<widgets::Label>("Label2", &form, widgets::Rect{64, 0, 143, 12},
                                              widgets::FontRole::kPath);
    list->Link(&posix, drives, label, &metrics, 145);
    posix.SetCurrentDir(rukt::platform::Path(base));
    list->Refresh();
    auto start = Clock::now();
    list->SetFolder(rukt::platform::Path(big));
    // What a draw of the list touches: only the rows in view.
    std::size_t visible = 0;
    int first = list->TopRow();
    int last = std::min<int>(first + 237 / widgets::FolderList::kRowHeight + 1,
                             static_cast<int>(list->Rows().size()));
    for (int r = first; r < last; ++r)
      visible += list->Rows()[static_cast<std::size_t>(r)].label.size();
    best_list = std::min(best_list, Seconds(start));
    rows = list->Rows().size() + (visible == 0 ? 1 : 0) * 0;
    best_tools = std::min(best_tools, ListWithTools(big));
  }
  std::printf("subfolders          %d\n", count);
  std::printf("rows in the list    %zu\n", rows);
  std::printf("set folder          %.4f s (best of 5)\n", best_list);
  std::printf("find | sort         %.4f s (best of 5)\n", best_tools);
  std::printf("ratio               %.2f (goal: at most 2)\n", best_list / best_tools);
  std::filesystem::remove_all(base);
  return 0;
}
