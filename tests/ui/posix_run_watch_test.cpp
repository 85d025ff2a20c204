// The run watcher against real processes: what a run writes at its very end still counts,
// wherever it arrives after the process was seen to end.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/posix_platform.h"
#include "run/launch.h"
#include "support/temp_dir.h"
#include "ui/run_watcher.h"
#include "widgets/fake_dialogs.h"
#include "widgets/fake_run_display.h"

namespace rukt::ui {
namespace {

// ページを作成しましたが、読めないファイルがありました。
const std::string kSkippedHeading =
    "\x83\x79\x81\x5b\x83\x57\x82\xf0\x8d\xec\x90\xac\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x82\xaa"
    "\x81\x41\x93\xc7\x82\xdf\x82\xc8\x82\xa2\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x82\xa0"
    "\x82\xe8\x82\xdc\x82\xb5\x82\xbd\x81\x42";

// The real process, whose end is first seen only once it has ended, after a read that found
// nothing: the stand-in waits for the file "go", which appears when the end is first asked
// for, and then writes its last lines and exits.
class EndSeenAfterTheLastWrite : public platform::Process {
 public:
  EndSeenAfterTheLastWrite(std::unique_ptr<platform::Process> process, std::string go)
      : process_(std::move(process)), go_(std::move(go)) {}
  std::string ReadChannel() override { return process_->ReadChannel(); }
  std::optional<platform::ProcessEnd> Ended() override {
    if (!std::filesystem::exists(go_)) std::ofstream{go_};
    std::optional<platform::ProcessEnd> end;
    for (int i = 0; i < 1000 && !(end = process_->Ended()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return end;
  }
  bool ChannelClosed() override { return process_->ChannelClosed(); }
  void Cancel() override { process_->Cancel(); }

 private:
  std::unique_ptr<platform::Process> process_;
  std::string go_;
};

TEST(PosixRunWatch, TheLastLinesOfARunCountWhenTheyArriveAfterItsEnd) {
  struct Case {
    const char* name;
    const char* mode;
    bool end_seen_after_the_write;
  };
  const Case cases[] = {
      {"written just before the exit", "late", true},
      {"written by a program the run left behind", "orphan", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    std::filesystem::copy_file(CHANNEL_STUB, dir / "ruk.exe");
    platform::PosixPlatform posix;
    widgets::ScriptedDialogs dialogs;
    widgets::RecordingRunDisplay display;
    RunWatcher watcher(posix, dialogs, display, "RUK Tolvane");
    std::unique_ptr<platform::Process> process;
    ASSERT_EQ(run::LaunchWatched(posix, platform::Path(dir / "ruk.exe"), c.mode,
                                 platform::Path(dir.Path()), &process),
              0);
    ASSERT_TRUE(process);
    if (c.end_seen_after_the_write)
      process = std::make_unique<EndSeenAfterTheLastWrite>(std::move(process), dir / "go");
    watcher.Watch(std::move(process), platform::Path(dir.Path()));
    for (int i = 0; i < 1000 && display.Ticking(); ++i) {
      display.Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(display.Ticking()) << "the run was never judged";
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].text, kSkippedHeading + "\n\na.jpg\x81\x46" + "broken");
  }
}

}  // namespace
}  // namespace rukt::ui
