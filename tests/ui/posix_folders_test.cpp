// The folder list over the real POSIX file system.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "form_fixture.h"
#include "platform/posix_platform.h"
#include "settings/io_error.h"
#include "support/temp_dir.h"

namespace rukt::ui::testing {
namespace {

// The real file system: a symbolic-link loop leads back to where it points, and a folder the
// user may not enter is reported (as an unprivileged user: root enters everything).
TEST(RealFolders, LinkLoopAndClosedFolderInTheFolderList) {
  rukt::testing::TempDir dir;
  rukt::testing::CwdGuard guard;
  std::filesystem::create_directories(dir / "top/closed");
  std::filesystem::create_directory_symlink("..", dir / "top/loop");
  ::chmod(dir.Path().c_str(), 0755);
  ::chmod((dir / "top").c_str(), 0755);
  ::chmod((dir / "top/closed").c_str(), 0700);
  auto run = [&] {
    platform::PosixPlatform posix;
    widgets::ScriptedDialogs dialogs;
    RecordingHelp help;
    widgets::FixedMetrics metrics;
    widgets::RecordingRunDisplay runs;
    if (posix.SetCurrentDir(platform::Path(dir / "top")) != 0) return 10;
    TForm1 form(
        FormServices{posix, dialogs, help, metrics, runs, kTitle, platform::Path(kHelpFile)});
    form.RunCreate();
    auto& list = *form.DirectoryListBox1;
    auto row_of = [&](const std::string& name) {
      for (std::size_t i = 0; i < list.Rows().size(); ++i)
        if (list.Rows()[i].label == name) return static_cast<int>(i);
      return -1;
    };
    int loop = row_of("loop");
    if (loop < 0 || row_of("closed") < 0) return 11;
    list.SelectRow(loop);
    // The system reports the folder the link leads to, so the loop never grows deeper.
    if (list.Folder() != dir.Path()) return 12;
    list.SetFolder(platform::Path(dir / "top"));
    dialogs.calls.clear();
    list.SelectRow(row_of("closed"));
    bool denied = !dialogs.calls.empty() &&
                  dialogs.calls.back().text == settings::ErrorBoxText(settings::MessageForCode(5));
    if (::geteuid() == 0) return 0;  // root enters every folder
    return denied && list.Folder() == dir / "top" ? 0 : 13;
  };
  if (::geteuid() != 0) {
    EXPECT_EQ(run(), 0);
    return;
  }
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
    ::_exit(run());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A relative folder on the command line: the list moves into it, and Start still runs the
// generator there, not in a folder of that name inside it.
TEST(RealFolders, ARelativeCommandLineFolderIsTheOneStartRunsIn) {
  rukt::testing::TempDir dir;
  rukt::testing::CwdGuard guard;
  std::filesystem::create_directories(dir / "start/target");
  {
    std::ofstream generator(dir / "start/ruk.exe");
    generator << "#!/bin/sh\npwd > ran-here\n";
  }
  ::chmod((dir / "start/ruk.exe").c_str(), 0755);
  ASSERT_EQ(::chdir((dir / "start").c_str()), 0);
  platform::PosixPlatform posix({platform::Path("target")});
  widgets::ScriptedDialogs dialogs;
  RecordingHelp help;
  widgets::FixedMetrics metrics;
  widgets::RecordingRunDisplay runs;
  TForm1 form(FormServices{posix, dialogs, help, metrics, runs, kTitle, platform::Path(kHelpFile)});
  form.RunCreate();
  EXPECT_EQ(form.State().TargetFolder, dir / "start/target");
  EXPECT_EQ(form.DirectoryListBox1->Folder(), dir / "start/target");
  dialogs.answers.push_back(widgets::Answer::kNo);  // the open-folder question
  // The run's folder is kept for the next menu start, here and not in the user's state.
  ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  form.Start->Click();
  ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(dir.Read("state/rukt/last-folder"), dir / "start/target");
  std::string ran_here;
  for (int i = 0; i < 250 && ran_here.empty(); ++i) {
    ::usleep(20 * 1000);
    ran_here = dir.Read("start/target/ran-here");
  }
  EXPECT_EQ(ran_here, (dir / "start/target") + "\n");
}

// Folders whose name begins with a dot are no rows of the list, but one given on the command
// line is the list's folder, shown with its own subfolders; leaving it, it is hidden again.
TEST(RealFolders, AHiddenFolderGivenOnTheCommandLineIsShownAsTheListsFolder) {
  rukt::testing::TempDir dir;
  rukt::testing::CwdGuard guard;
  std::filesystem::create_directories(dir / "start");
  std::filesystem::create_directories(dir / "top/.cache/thumbs");
  std::filesystem::create_directories(dir / "top/.cache/.deeper");
  std::filesystem::create_directories(dir / "top/photos");
  ASSERT_EQ(::chdir((dir / "start").c_str()), 0);
  platform::PosixPlatform posix({platform::Path(dir / "top/.cache")});
  widgets::ScriptedDialogs dialogs;
  RecordingHelp help;
  widgets::FixedMetrics metrics;
  widgets::RecordingRunDisplay runs;
  TForm1 form(FormServices{posix, dialogs, help, metrics, runs, kTitle, platform::Path(kHelpFile)});
  form.RunCreate();
  auto& list = *form.DirectoryListBox1;
  auto labels_below = [&](std::size_t from) {
    std::vector<std::string> labels;
    for (std::size_t i = from; i < list.Rows().size(); ++i) labels.push_back(list.Rows()[i].label);
    return labels;
  };
  ASSERT_EQ(list.Folder(), dir / "top/.cache");
  const std::size_t current = static_cast<std::size_t>(list.Selected());
  EXPECT_EQ(list.Rows()[current].label, ".cache");
  EXPECT_EQ(labels_below(current + 1), std::vector<std::string>{"thumbs"});
  list.SelectRow(static_cast<int>(current) - 1);  // up to top
  ASSERT_EQ(list.Folder(), dir / "top");
  EXPECT_EQ(labels_below(current), std::vector<std::string>{"photos"});
}

}  // namespace
}  // namespace rukt::ui::testing
