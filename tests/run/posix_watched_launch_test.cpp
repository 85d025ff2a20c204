// The generator's launch with a channel, against real processes: what the child inherits,
// what it says, how it ends, and the cancel.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/posix_platform.h"
#include "run/launch.h"
#include "run/run_report.h"
#include "support/temp_dir.h"

namespace rukt::run {
namespace {

using platform::ProcessEnd;

struct Finished {
  RunReport report;
  std::optional<ProcessEnd> end;
};

// Polls as the window's ticks do, until the process has ended and its channel is read to
// its end.
Finished Watch(platform::Process& process,
               const std::function<void(const RunReport&)>& on_line = {}) {
  Finished finished;
  ChannelReader reader;
  for (int i = 0; i < 1000 && !(finished.end && process.ChannelClosed()); ++i) {
    reader.Feed(process.ReadChannel(), finished.report);
    if (on_line) on_line(finished.report);
    if (!finished.end) finished.end = process.Ended();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(process.ChannelClosed()) << "the channel never came to its end";
  return finished;
}

class WatchedLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::copy_file(CHANNEL_STUB, dir_ / "ruk.exe"); }

  std::unique_ptr<platform::Process> Start(const std::string& parameters) {
    std::unique_ptr<platform::Process> process;
    EXPECT_EQ(LaunchWatched(posix_, platform::Path(dir_ / "ruk.exe"), parameters,
                            platform::Path(dir_.Path()), &process),
              0);
    return process;
  }

  testing::TempDir dir_;
  platform::PosixPlatform posix_;
};

TEST_F(WatchedLaunchTest, TheChildGetsTheChannelAsItsOnlyExtraDescriptor) {
  // A descriptor of ours without close-on-exec must not reach the child either.
  int leaked = ::dup(0);
  ASSERT_GE(leaked, 0);
  auto process = Start("report /S2 ");
  ::close(leaked);
  ASSERT_TRUE(process);
  Finished finished = Watch(*process);
  ASSERT_TRUE(finished.end);
  EXPECT_EQ(*finished.end, (ProcessEnd{0, false}));
  EXPECT_EQ(finished.report.messages,
            (std::vector<std::string>{"fds=0,1,2,3", "parameters=report /S2 "}));
  EXPECT_EQ(finished.report.done, 2);
  EXPECT_EQ(finished.report.end_code, 0);
  EXPECT_EQ(OutcomeOf(finished.report, *finished.end, false), RunOutcome::kWritten);
}

TEST_F(WatchedLaunchTest, EndsAreTold) {
  struct Case {
    const char* parameters;
    ProcessEnd end;
    RunOutcome outcome;
  };
  const Case cases[] = {
      {"exit 1", {1, false}, RunOutcome::kWrittenWithSkipped},
      {"exit 4", {4, false}, RunOutcome::kNotWritten},
      {"abort", {SIGABRT, true}, RunOutcome::kNotWritten},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    auto process = Start(c.parameters);
    ASSERT_TRUE(process);
    Finished finished = Watch(*process);
    ASSERT_TRUE(finished.end);
    EXPECT_EQ(*finished.end, c.end);
    EXPECT_EQ(OutcomeOf(finished.report, *finished.end, false), c.outcome);
  }
}

TEST_F(WatchedLaunchTest, CancelAsksAndTheRunSaysSo) {
  auto process = Start("wait");
  ASSERT_TRUE(process);
  bool asked = false;
  Finished finished = Watch(*process, [&](const RunReport& report) {
    if (report.total == 1 && !asked) {
      process->Cancel();
      asked = true;
    }
  });
  ASSERT_TRUE(finished.end);
  EXPECT_EQ(*finished.end, (ProcessEnd{5, false}));
  EXPECT_EQ(OutcomeOf(finished.report, *finished.end, true), RunOutcome::kCancelled);
}

// What the window tells the user of a Start that started nothing comes from these codes.
TEST_F(WatchedLaunchTest, ALaunchThatStartsNothingSaysWhich) {
  std::ofstream(dir_ / "junk.exe") << "no program";
  std::filesystem::permissions(dir_ / "junk.exe", std::filesystem::perms::owner_all);
  std::ofstream(dir_ / "file") << "";
  struct Case {
    const char* name;
    std::string file;
    std::string folder;
    int code;
  } cases[] = {
      {"no such program", dir_ / "none.exe", dir_.Path(), platform::kFileNotFound},
      {"no such start folder", dir_ / "gone/ruk.exe", dir_.Path(), platform::kPathNotFound},
      {"a program that is none", dir_ / "junk.exe", dir_.Path(), platform::kBadExeFormat},
      {"no such working folder", dir_ / "ruk.exe", dir_ / "gone", platform::kInvalidDirectory},
      {"a file for a working folder", dir_ / "ruk.exe", dir_ / "file", platform::kInvalidDirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<platform::Process> process;
    EXPECT_EQ(
        LaunchWatched(posix_, platform::Path(c.file), "report", platform::Path(c.folder), &process),
        c.code);
    EXPECT_FALSE(process);
  }
}

// Root enters every folder, so this one runs in a child as an unprivileged user.
TEST_F(WatchedLaunchTest, AWorkingFolderTheUserMayNotEnterIsSaidSo) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to an unprivileged user";
  std::filesystem::permissions(dir_.Path(), std::filesystem::perms::all);
  std::filesystem::create_directory(dir_ / "closed");
  std::filesystem::permissions(dir_ / "closed", std::filesystem::perms::none);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
    std::unique_ptr<platform::Process> process;
    int code = LaunchWatched(posix_, platform::Path(dir_ / "ruk.exe"), "report",
                             platform::Path(dir_ / "closed"), &process);
    ::_exit(code == platform::kInvalidDirectory && !process ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace rukt::run
