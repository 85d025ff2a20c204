// A start folder the system cannot name (deeper than it reports): creation stops at its
// first step with the error box, and neither the save at Exit nor the launch at Start
// falls back on any other folder.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "form_fixture.h"
#include "platform/posix_platform.h"
#include "settings/io_error.h"
#include "support/temp_dir.h"

namespace rukt::ui::testing {
namespace {

// What the run saw, as the child's exit code: 0 when all went as it must.
int RunInDeepFolder(const std::string& top) {
  if (::chdir(top.c_str()) != 0) return 10;
  const std::string level(200, 'd');
  int depth = 0;
  for (; depth * (level.size() + 1) <= PATH_MAX; ++depth)
    if (::mkdir(level.c_str(), 0755) != 0 || ::chdir(level.c_str()) != 0) return 11;
  auto record = Defaults();
  record.OutputName.Set("Deep");
  std::ofstream("RUKT.CFG", std::ios::binary) << RecordFile(record);
  {
    std::ofstream generator("ruk.exe");
    generator << "#!/bin/sh\n: > launched\n";
  }
  ::chmod("ruk.exe", 0755);

  int result = 0;
  {
    platform::PosixPlatform posix({platform::Path("/pics")});
    widgets::ScriptedDialogs dialogs;
    RecordingHelp help;
    widgets::FixedMetrics metrics;
    widgets::RecordingRunDisplay runs;
    TForm1 form(
        FormServices{posix, dialogs, help, metrics, runs, kTitle, platform::Path(kHelpFile)});
    form.RunCreate();
    const std::string invalid_name = settings::ErrorBoxText(settings::MessageForCode(3));
    // Only the error box: creation stopped before the generator check and the load.
    if (dialogs.calls.size() != 1 || dialogs.calls[0].text != invalid_name) result = 12;
    if (form.State().Settings.OutputName.Get() == "Deep") result = 13;
    if (!form.State().StartFolder.empty() || !form.State().TargetFolder.empty()) result = 14;
    form.OK->Click();
    if (form.IsClosed() || dialogs.calls.back().text != invalid_name) result = 15;
    dialogs.answers.push_back(widgets::Answer::kNo);  // the open-folder question
    form.Start->Click();
    ::usleep(200 * 1000);  // a launch, had there been one, is detached
  }
  if (::access("launched", F_OK) == 0) result = 16;
  std::ifstream saved("RUKT.CFG", std::ios::binary);
  if (std::string(std::istreambuf_iterator<char>(saved), {}) != RecordFile([&] {
        auto r = Defaults();
        r.OutputName.Set("Deep");
        return r;
      }()))
    result = 17;
  ::unlink("RUKT.CFG");
  ::unlink("ruk.exe");
  ::unlink("launched");
  for (; depth > 0; --depth)
    if (::chdir("..") != 0 || ::rmdir(level.c_str()) != 0) return 18;
  return result;
}

// Run as an unprivileged user, so that a fallback to "/" shows as a failure and cannot
// write there.
TEST(StartFolder, DeeperThanTheSystemReportsStopsCreationAndIsNeverReplaced) {
  rukt::testing::TempDir dir;
  rukt::testing::CwdGuard guard;
  ::chmod(dir.Path().c_str(), 0777);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
    ::_exit(RunInDeepFolder(dir.Path()));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace rukt::ui::testing
