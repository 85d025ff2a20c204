// Watching the run a Start launched: the sequence of dialogs stays as it is, the run's own
// windows come only after the open-folder question, and the page opens once it is written.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "form_fixture.h"

namespace rukt::ui::testing {
namespace {

using platform::FakePlatform;
using platform::ProcessEnd;
using widgets::Answer;
using widgets::DialogIcon;
using Call = widgets::ScriptedDialogs::Call;
using CallKind = widgets::ScriptedDialogs::CallKind;
using Events = std::vector<std::string>;

constexpr const char* kLine = "message Index /P100 /M /R /L /S2 /C ";
const std::string kConfirm = "ask \x8a\x6d\x94\x46";  // 確認
// ページを作成できませんでした。
const std::string kFailedHeading =
    "\x83\x79\x81\x5b\x83\x57\x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1"
    "\x82\xc5\x82\xb5\x82\xbd\x81\x42";
// ページを作成しましたが、読めないファイルがありました。
const std::string kSkippedHeading =
    "\x83\x79\x81\x5b\x83\x57\x82\xf0\x8d\xec\x90\xac\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x82\xaa"
    "\x81\x41\x93\xc7\x82\xdf\x82\xc8\x82\xa2\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x82\xa0"
    "\x82\xe8\x82\xdc\x82\xb5\x82\xbd\x81\x42";

class RunWatchTest : public FormTest {
 protected:
  RunWatchTest() {
    platform.SetTrace(&events);
    dialogs.trace = &events;
    runs.trace = &events;
  }
  ~RunWatchTest() override {
    // The form's windows report their closing into the trace.
    form.reset();
  }

  // The window with automatic opening on, and the next generator run scripted.
  TForm1& CreateWithRun() {
    auto record = Defaults();
    record.AutoOpen = 1;
    TForm1& window = Create(record);
    run = platform.QueueProcess();
    events.clear();
    return window;
  }

  // A Start answered Yes whose run has gone on long enough to be shown.
  TForm1& StartedPastTheProgressDelay() {
    TForm1& window = CreateWithRun();
    dialogs.answers = {Answer::kYes};
    window.Start->Click();
    platform.AdvanceClock(kProgressDelayMs);
    runs.Tick();
    return window;
  }

  void End(int code, bool said_end = true) {
    if (said_end) run->Say("end " + std::to_string(code));
    run->end = ProcessEnd{code, false};
  }

  std::shared_ptr<FakePlatform::ScriptedProcess> run;
  Events events;
};

// How each end is told, and whether the automatic opening then opens the page. The run ends
// while the parameter line is shown; nothing of it appears before the question is answered.
// A generator that says nothing on the channel has done its work when it ends with 0: its
// page is opened when it is there, and nothing is said either way.
TEST_F(RunWatchTest, EachEndIsToldAfterTheQuestionAndOnlyAWrittenPageOpens) {
  struct Case {
    const char* name;
    std::vector<std::string> said;
    ProcessEnd end;
    bool said_end;
    bool page_there;
    Events after_question;
    bool opens;  // the result view opens the page afterwards
  };
  const std::string failed = "message " + kFailedHeading;
  const std::string skipped = "message " + kSkippedHeading;
  const Case cases[] = {
      {"done: no box, the page",
       {"progress 0 0"},
       {0, false},
       true,
       false,
       {"launch Index.HTM"},
       true},
      {"skipped files: the box, then the page",
       {"skipped a.jpg\t\xe5\xa3\x8a\xe3\x82\x8c\xe3\x81\xa6\xe3\x81\x84\xe3\x81\xbe\xe3\x81\x99"},
       {1, false},
       true,
       false,
       {skipped + "\n\na.jpg\x81\x46\x89\xf3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7",
        "launch Index.HTM"},
       true},
      {"bad size: the messages, no page",
       {"message /P abc"},
       {2, false},
       true,
       true,
       {failed + "\n\n/P abc"},
       false},
      {"busy folder", {"message busy"}, {4, false}, true, true, {failed + "\n\nbusy"}, false},
      {"silent, code 0, its page there: the page",
       {},
       {0, false},
       false,
       true,
       {"launch Index.HTM"},
       true},
      {"silent, code 0, no page: nothing", {}, {0, false}, false, false, {}, false},
      // ruk.exe が結果を知らせずに終わりました（終了コード 1）。
      {"silent, code 1: the box, no page",
       {},
       {1, false},
       false,
       true,
       {failed + "\n\nruk.exe \x82\xaa\x8c\x8b\x89\xca\x82\xf0\x92\x6d\x82\xe7\x82\xb9\x82\xb8"
                 "\x82\xc9\x8f\x49\x82\xed\x82\xe8\x82\xdc\x82\xb5\x82\xbd\x81\x69\x8f\x49\x97\xb9"
                 "\x83\x52\x81\x5b\x83\x68 1\x81\x6a\x81\x42"},
       false},
      {"a signal", {"progress 1 9"}, {9, true}, false, true, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.Remove("/start/Index.HTM");
    TForm1& window = CreateWithRun();
    dialogs.answers = {Answer::kNo};
    dialogs.while_open = [&](const Call& call) {
      if (call.kind != CallKind::kMessage) return;
      // Written by the run, after its probes.
      if (c.page_there) platform.AddFile("/start/Index.HTM");
      for (const auto& line : c.said) run->Say(line);
      if (c.said_end) run->Say("end " + std::to_string(c.end.code));
      run->end = c.end;
      runs.Tick();
    };
    window.Start->Click();
    dialogs.while_open = nullptr;
    EXPECT_EQ(events, (Events{"launch /start/ruk.exe", kLine, kConfirm}));
    EXPECT_TRUE(run->channel.empty()) << "the channel was not drained during the dialogs";
    events.clear();
    runs.Tick();
    if (c.end.by_signal) {
      ASSERT_EQ(events.size(), 1u);
      EXPECT_TRUE(events[0].starts_with(failed)) << events[0];
    } else {
      EXPECT_EQ(events, c.after_question);
    }
    EXPECT_FALSE(runs.Ticking());
    EXPECT_EQ(runs.Windows().size(), 0u) << "a short run showed its progress window";
    // The result view opens the page again only when it was written.
    events.clear();
    window.BitBtn2->Click();
    EXPECT_EQ(events, c.opens ? Events{"launch Index.HTM"} : Events{});
    if (dialogs.calls.back().text.starts_with(kFailedHeading)) {
      EXPECT_EQ(dialogs.calls.back().icon, DialogIcon::kStop);
      EXPECT_EQ(dialogs.calls.back().caption, kTitle);
    }
    form.reset();
  }
}

// The run is judged once its channel is read to its end: lines still coming after the end of
// the process count. A program it left behind that holds the channel on keeps it waiting
// only so long.
TEST_F(RunWatchTest, ARunIsJudgedOnItsWholeChannel) {
  TForm1& window = CreateWithRun();
  dialogs.answers = {Answer::kYes};
  window.Start->Click();
  run->channel_held = true;
  run->end = ProcessEnd{1, false};
  runs.Tick();
  const std::size_t boxes = dialogs.calls.size();
  run->Say("skipped a.jpg");
  run->Say("end 1");
  platform.AdvanceClock(1000);
  runs.Tick();
  EXPECT_EQ(dialogs.calls.size(), boxes) << "judged before its channel was at its end";
  run->channel_held = false;
  runs.Tick();
  ASSERT_EQ(dialogs.calls.size(), boxes + 1);
  EXPECT_EQ(dialogs.calls.back().text, kSkippedHeading + "\n\na.jpg");

  // Held on for good: judged on what came, a while after the end.
  run = platform.QueueProcess();
  window.Start->Click();
  run->channel_held = true;
  run->Say("end 0");
  run->end = ProcessEnd{0, false};
  runs.Tick();
  platform.AdvanceClock(1999);
  runs.Tick();
  EXPECT_TRUE(runs.Ticking());
  platform.AdvanceClock(1);
  runs.Tick();
  EXPECT_FALSE(runs.Ticking());
}

TEST_F(RunWatchTest, ARunStillGoingAtTheAnswerShowsItsProgressAndOpensThePageAfterItsEnd) {
  TForm1& window = CreateWithRun();
  dialogs.answers = {Answer::kNo};
  // Long dialogs: the run passes the delay while they are open, but shows nothing yet.
  dialogs.while_open = [&](const Call&) {
    run->Say("progress 1 4");
    platform.AdvanceClock(2000);
    runs.Tick();
  };
  window.Start->Click();
  dialogs.while_open = nullptr;
  EXPECT_EQ(events, (Events{"launch /start/ruk.exe", kLine, kConfirm}));
  EXPECT_TRUE(runs.Ticking());

  runs.Tick();
  ASSERT_EQ(runs.Windows().size(), 1u);
  const auto& shown = *runs.Windows()[0];
  EXPECT_EQ(shown.folder, "/start");
  EXPECT_EQ(shown.done, 1);
  EXPECT_EQ(shown.total, 4);
  run->Say("progress 3 4");
  runs.Tick();
  EXPECT_EQ(shown.done, 3);
  // Asking again while it runs opens the page once, at the end.
  window.BitBtn2->Click();
  runs.Tick();
  EXPECT_EQ(events, (Events{"launch /start/ruk.exe", kLine, kConfirm, "progress /start"}));

  run->Say("progress 4 4");
  End(0);
  runs.Tick();
  EXPECT_EQ(events, (Events{"launch /start/ruk.exe", kLine, kConfirm, "progress /start",
                            "progress closed", "launch Index.HTM"}));
  EXPECT_FALSE(runs.Ticking());
}

TEST_F(RunWatchTest, TheProgressWindowWaitsForTheDelayUnlessThePageIsWaitedFor) {
  struct Case {
    const char* name;
    Answer answer;
    std::int64_t elapsed;
    bool shown;
  };
  const Case cases[] = {
      {"folder opened, short so far", Answer::kYes, kProgressDelayMs - 1, false},
      {"folder opened, past the delay", Answer::kYes, kProgressDelayMs, true},
      {"the page waited for", Answer::kNo, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm1& window = CreateWithRun();
    dialogs.answers = {c.answer};
    window.Start->Click();
    platform.AdvanceClock(c.elapsed);
    runs.Tick();
    EXPECT_EQ(runs.OpenWindows(), c.shown ? 1 : 0);
    End(0);
    runs.Tick();
    EXPECT_EQ(runs.OpenWindows(), 0);
    form.reset();
  }
}

// Half a second after Start, and not later; a run over before that shows none. Ticks come
// every 50 ms, as the event loop gives them.
TEST_F(RunWatchTest, TheProgressWindowComesHalfASecondAfterStart) {
  struct Case {
    std::int64_t run_ms;
    std::optional<std::int64_t> shown_at;
  };
  const Case cases[] = {{300, std::nullopt}, {2000, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.run_ms);
    TForm1& window = CreateWithRun();
    dialogs.answers = {Answer::kYes};
    window.Start->Click();
    std::optional<std::int64_t> shown_at;
    for (std::int64_t t = 50; t <= c.run_ms; t += 50) {
      platform.AdvanceClock(50);
      if (t == c.run_ms) End(0);
      runs.Tick();
      if (!shown_at && !runs.Windows().empty()) shown_at = t;
    }
    EXPECT_EQ(shown_at, c.shown_at);
    EXPECT_EQ(runs.OpenWindows(), 0);
    form.reset();
  }
}

// The count appears with the first line that tells it, "0 / N" included.
TEST_F(RunWatchTest, TheProgressWindowShowsTheFirstCountAtOnce) {
  StartedPastTheProgressDelay();
  ASSERT_EQ(runs.OpenWindows(), 1);
  const auto& shown = *runs.Windows()[0];
  EXPECT_EQ(shown.total, 0) << "a count before the run told one";
  run->Say("progress 0 7");
  runs.Tick();
  EXPECT_EQ(shown.done, 0);
  EXPECT_EQ(shown.total, 7);
}

TEST_F(RunWatchTest, CancelAsksTheRunToStopAndAConfirmedCancelIsQuiet) {
  TForm1& window = StartedPastTheProgressDelay();
  ASSERT_EQ(runs.OpenWindows(), 1);
  runs.Windows()[0]->cancel();
  EXPECT_EQ(run->cancels, 1);
  // The window stays until the run has stopped.
  runs.Tick();
  EXPECT_EQ(runs.OpenWindows(), 1);
  const std::size_t boxes = dialogs.calls.size();
  End(5);
  runs.Tick();
  EXPECT_EQ(runs.OpenWindows(), 0);
  EXPECT_EQ(dialogs.calls.size(), boxes);
  // Nothing was written: the result view opens nothing.
  events.clear();
  window.BitBtn2->Click();
  EXPECT_EQ(events, Events{});
}

TEST_F(RunWatchTest, ASecondStartRunsBesideTheFirstAndItsRefusalIsShown) {
  TForm1& window = StartedPastTheProgressDelay();
  ASSERT_EQ(runs.OpenWindows(), 1);
  auto first = run;
  // A page of the first run exists by now: the second Start asks, and runs.
  platform.AddFile("/start/Index.HTM");
  run = platform.QueueProcess();
  dialogs.answers = {Answer::kYes, Answer::kYes};
  window.Start->Click();
  run->Say("message busy");
  End(4);
  runs.Tick();
  ASSERT_FALSE(dialogs.calls.empty());
  EXPECT_EQ(dialogs.calls.back().text, kFailedHeading + "\n\nbusy");
  EXPECT_EQ(runs.OpenWindows(), 1) << "the first run is still shown";
  first->Say("end 0");
  first->end = ProcessEnd{0, false};
  runs.Tick();
  EXPECT_EQ(runs.OpenWindows(), 0);
  EXPECT_FALSE(runs.Ticking());
}

// One box at a time: while a run's box is open, the box of another run that ends meanwhile
// and the progress window of a third that passes its delay wait until it is closed.
TEST_F(RunWatchTest, WhileARunsBoxIsOpenOtherBoxesAndWindowsWait) {
  TForm1& window = CreateWithRun();
  auto first = run;
  auto second = platform.QueueProcess();
  auto third = platform.QueueProcess();
  for (int i = 0; i < 3; ++i) {
    dialogs.answers = {Answer::kYes};
    window.Start->Click();
  }
  first->Say("message first");
  first->Say("end 2");
  first->end = ProcessEnd{2, false};
  events.clear();
  Events inside;
  dialogs.while_open = [&](const Call& call) {
    if (call.text != kFailedHeading + "\n\nfirst") return;
    second->Say("message second");
    second->Say("end 2");
    second->end = ProcessEnd{2, false};
    platform.AdvanceClock(2000);
    for (int i = 0; i < 3; ++i) runs.Tick();
    inside = events;
  };
  runs.Tick();
  EXPECT_EQ(inside, (Events{"message " + kFailedHeading + "\n\nfirst"}));
  EXPECT_EQ(events, (Events{"message " + kFailedHeading + "\n\nfirst",
                            "message " + kFailedHeading + "\n\nsecond"}));
  runs.Tick();
  EXPECT_EQ(events.back(), "progress /start");
  EXPECT_EQ(runs.OpenWindows(), 1);
}

TEST_F(RunWatchTest, AStartThatLaunchedNothingOpensAtOnceAsBefore) {
  TForm1& window = CreateWithRun();
  dialogs.answers = {Answer::kYes};
  window.Start->Click();  // runs, BitBtn2 enabled, still running
  // Declined: the earlier run does not write this Start's page, so nothing waits for it.
  platform.AddFile("/start/Index.HTM");
  events.clear();
  dialogs.answers = {Answer::kNo, Answer::kNo};
  window.Start->Click();
  EXPECT_EQ(events, (Events{"ask \x8c\x78\x8d\x90", kConfirm, "launch Index.HTM"}));
  events.clear();
  window.BitBtn2->Click();
  EXPECT_EQ(events, Events{"launch Index.HTM"});
}

// A page named without a folder is the one its run wrote, even when the list has moved on
// while the page was waited for; opened at once it is taken from where the list is, as it
// always was. A silent run's page is looked for there too.
TEST_F(RunWatchTest, AWaitedPageOpensInTheFolderItsRunRanIn) {
  for (bool reported : {true, false}) {
    SCOPED_TRACE(reported ? "reported" : "silent");
    platform.Remove("/start/Index.HTM");
    platform.AddFolder("/start/pics");
    TForm1& window = CreateWithRun();
    dialogs.answers = {Answer::kNo};
    window.Start->Click();
    window.DirectoryListBox1->SetFolder(platform::Path::FromUtf8("/start/pics"));
    ASSERT_EQ(platform.GetCurrentDir(), "/start/pics");
    platform.AddFile("/start/Index.HTM");
    End(0, reported);
    runs.Tick();
    ASSERT_FALSE(platform.Launches().empty());
    EXPECT_EQ(platform.Launches().back().file, "Index.HTM");
    EXPECT_EQ(platform.Launches().back().folder, "/start");
    form.reset();
    platform.SetCurrentDir("/start");
  }
}

// A drive whose label does not come holds up neither the window nor its runs: the window
// shows with the drive's name alone, and the label comes on the loop's ticks, which go on for
// it after a run has ended and stop once it is in.
TEST_F(RunWatchTest, ADriveLabelComesOnTheTicksBesideARun) {
  platform.SetVolumes({"/", "/media/net"});
  platform.AddFolder("/media/net");
  platform.ScriptDrive("/media/net", {"/media/net", "/media/net [photos]", false, /*held=*/true});
  TForm1& window = CreateWithRun();
  const widgets::DriveBox& box = *window.DriveComboBox1;
  EXPECT_EQ(box.Captions(), (std::vector<std::string>{"/", "/media/net"}));
  EXPECT_TRUE(runs.Ticking());

  dialogs.answers = {Answer::kNo};  // the page opens once written
  window.Start->Click();
  End(0);
  runs.Tick();
  EXPECT_EQ(events.back(), "launch Index.HTM") << "the run was told";
  EXPECT_TRUE(runs.Ticking()) << "the label is still awaited";

  platform.ReleaseDrives();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (runs.Ticking() && std::chrono::steady_clock::now() < deadline) {
    runs.Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(box.Captions(), (std::vector<std::string>{"/", "/media/net [photos]"}));
  EXPECT_FALSE(runs.Ticking());
}

}  // namespace
}  // namespace rukt::ui::testing
