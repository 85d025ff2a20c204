// The event log the real-window checks synchronise on: what the form's dialogs, help and run
// display write around the system's own, what the watcher tells of each run, the first draw's
// places and the ticks after it, in the order they happen and in the words the checks read.
#include "ui/event_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "temp_dir.h"

namespace rukt::ui::testing {
namespace {

using platform::ProcessEnd;
using widgets::Answer;
using Lines = std::vector<std::string>;

class RecordingSink : public EventSink {
 public:
  void Write(std::string_view line) override { lines.emplace_back(line); }
  Lines lines;
};

// What the renderers tell the log of the model's changes and of the close.
class LoggingObserver : public widgets::FormObserver {
 public:
  void Changed(widgets::Control& control) override { LogChanged(control); }
  void FocusChanged(widgets::Control*, widgets::Control*) override {}
  void Closed() override { LogClosed(); }
};

const std::string kOverwrite =
    "dialog 警告 同名のファイルがあるかもしれません。それでも実行しますか？";
const std::string kLine = "dialog RUK Tolvane Index /P100 /M /R /L /S2 /C ";
const std::string kConfirm = "dialog 確認 対象フォルダを開きますか？";

class EventLogTest : public FormTest {
 protected:
  EventLogTest() { SetEventSink(&sink); }
  ~EventLogTest() override {
    form.reset();
    SetEventSink(nullptr);
  }

  // The window over an older page, with the next generator run scripted.
  TForm1& CreateOverAPage() {
    platform.AddFile("/start/Index.HTM");
    TForm1& window = Create();
    run = platform.QueueProcess();
    sink.lines.clear();
    return window;
  }

  RecordingSink sink;
  std::shared_ptr<platform::FakePlatform::ScriptedProcess> run;
};

// A run from the overwrite question to its end: every box with its answer, the progress
// window from after the question to after the end, and the run's end before the window
// tells how it went.
TEST_F(EventLogTest, ARunIsLoggedFromItsQuestionsToItsOutcome) {
  TForm1& window = CreateOverAPage();
  dialogs.answers = {Answer::kYes, Answer::kNo};
  window.Start->Click();
  EXPECT_EQ(sink.lines, (Lines{kOverwrite, "answer 警告 yes", "run started /start", kLine,
                               "answer RUK Tolvane ok", kConfirm, "answer 確認 no"}));
  sink.lines.clear();
  platform.AdvanceClock(kProgressDelayMs);
  runs.Tick();
  run->Say("progress 0 4");
  runs.Tick();
  runs.Tick();  // no new count, no line
  run->Say("progress 4 4");
  run->Say("end 0");
  run->end = ProcessEnd{0, false};
  runs.Tick();
  EXPECT_EQ(sink.lines, (Lines{"progress shown", "progress 0 / 4", "progress 4 / 4", "run ended 0",
                               "progress closed", "run done written"}));
}

// How each end is told: the box, with its text on one line, comes before "run done"; a
// cancel confirmed by the run is quiet.
TEST_F(EventLogTest, EachOutcomeIsToldAfterItsBox) {
  struct Case {
    const char* name;
    std::vector<std::string> said;
    ProcessEnd end;
    bool cancel;
    Lines expected;
  };
  const Case cases[] = {
      {"written", {"end 0"}, {0, false}, false, {"run ended 0", "run done written"}},
      {"skipped",
       {"skipped a.jpg\tbroken", "end 1"},
       {1, false},
       false,
       {"run ended 1",
        "dialog RUK Tolvane "
        "ページを作成しましたが、読めないファイルがありました。\\n\\na.jpg：broken",
        "answer RUK Tolvane ok", "run done skipped"}},
      {"not written",
       {"message /P abc", "end 2"},
       {2, false},
       false,
       {"run ended 2", "dialog RUK Tolvane ページを作成できませんでした。\\n\\n/P abc",
        "answer RUK Tolvane ok", "run done not-written"}},
      {"a signal",
       {},
       {9, true},
       false,
       {"run ended signal 9", "dialog RUK Tolvane ページを作成できませんでした。", "answer",
        "run done not-written"}},
      {"cancelled",
       {"end 5"},
       {5, false},
       true,
       {"progress shown", "progress cancel", "run ended 5", "progress closed",
        "run done cancelled"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm1& window = CreateOverAPage();
    dialogs.answers = {Answer::kYes, Answer::kYes};
    window.Start->Click();
    sink.lines.clear();
    if (c.cancel) {
      platform.AdvanceClock(kProgressDelayMs);
      runs.Tick();
      runs.Windows().back()->cancel();
    }
    for (const auto& line : c.said) run->Say(line);
    run->end = c.end;
    runs.Tick();
    ASSERT_EQ(sink.lines.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_TRUE(sink.lines[i].starts_with(c.expected[i])) << sink.lines[i];
    form.reset();
  }
}

TEST_F(EventLogTest, EachAnswerIsLoggedInItsWord) {
  struct Case {
    Answer answer;
    const char* word;
  };
  for (const Case& c :
       {Case{Answer::kYes, "yes"}, Case{Answer::kNo, "no"}, Case{Answer::kClosed, "closed"}}) {
    SCOPED_TRACE(c.word);
    TForm1& window = CreateOverAPage();
    dialogs.answers = {c.answer, Answer::kNo, Answer::kNo};
    window.Start->Click();
    ASSERT_GE(sink.lines.size(), 2u);
    EXPECT_EQ(sink.lines[0], kOverwrite);
    EXPECT_EQ(sink.lines[1], std::string("answer 警告 ") + c.word);
    form.reset();
  }
}

// A declined run starts nothing, so it logs no run: the checks count "run started".
TEST_F(EventLogTest, ADeclinedRunLogsNoRun) {
  TForm1& window = CreateOverAPage();
  dialogs.answers = {Answer::kNo, Answer::kNo};
  window.Start->Click();
  EXPECT_EQ(sink.lines, (Lines{kOverwrite, "answer 警告 no", kConfirm, "answer 確認 no"}));
}

TEST_F(EventLogTest, TheHelpIsLoggedOncePerRequest) {
  TForm1& window = Create();
  sink.lines.clear();
  window.BitBtn1->Click();
  EXPECT_EQ(sink.lines, Lines{"help /usr/share/rukt/Rukt.hlp"});
  EXPECT_EQ(help.calls.size(), 2u) << "the contents and the macro still reach the help";
}

// The first draw logs every control's place as the renderer gives it, then the client area
// and "drawn"; from then on a check box's tick and an image's visibility are logged when they
// change, and nothing else.
TEST_F(EventLogTest, TheFirstDrawLogsEveryPlaceAndThenTheTicks) {
  TForm1& window = Create();
  LoggingObserver observer;
  window.SetObserver(&observer);
  window.CheckBox5->SetChecked(true);  // before the first draw: not told
  sink.lines.clear();
  // A window at 144 DPI, which has no place for Label1.
  LogFirstDraw(window, 675, 479, [](const widgets::Control& control) {
    std::optional<widgets::Rect> place;
    if (control.Name() != "Label1") {
      const widgets::Rect b = control.ScreenBounds();
      place = widgets::Rect{b.left * 3 / 2, b.top * 3 / 2, b.width * 3 / 2, b.height * 3 / 2};
    }
    return place;
  });
  ASSERT_GE(sink.lines.size(), 2u);
  // The 45 controls, less Label1, and the radio groups' 8 items.
  EXPECT_EQ(sink.lines.size(), 44u + 8u + 2u);
  auto logged = [&](const std::string& line) {
    return std::find(sink.lines.begin(), sink.lines.end(), line) != sink.lines.end();
  };
  EXPECT_TRUE(logged("place Edit1 312 43 75 27"));
  EXPECT_TRUE(logged("place RadioGroup3[2] 466 85 202 21"));
  EXPECT_TRUE(logged("place Icon1 7 424 48 48")) << "a hidden control has its place too";
  EXPECT_FALSE(logged("place Label1 0 0 90 18"));
  EXPECT_EQ(sink.lines[sink.lines.size() - 2], "client 675x479");
  EXPECT_EQ(sink.lines.back(), "drawn");

  sink.lines.clear();
  window.CheckBox3->Click();  // thumbnails off; its handler disables the size controls, untold
  ASSERT_TRUE(window.CheckBox1->Enabled());
  window.CheckBox1->SetEnabled(false);
  window.CheckBox5->SetChecked(true);  // as it was
  window.RadioGroup3->SetItemIndex(2);
  window.CheckBox5->SetChecked(false);
  window.Label9->SetVisible(false);
  window.Icon1->SetVisible(true);
  window.Icon1Click();  // automatic opening on: it stays
  window.Icon1Click();  // and off: it goes
  window.OK->Click();
  EXPECT_EQ(sink.lines, (Lines{"changed CheckBox3 0", "changed CheckBox5 0", "changed Icon1 1",
                               "changed Icon1 0", "closed"}));
  window.SetObserver(nullptr);
}

TEST(LoggedText, IsOneLineOfUtf8AsTheWindowShowsIt) {
  struct Case {
    const char* cp932;
    const char* logged;
  };
  const Case cases[] = {
      {"\xbb\xb2\xbd\xde", "ｻｲｽﾞ"},
      {"\x8a\x4a\x8e\x6e", "開始"},
      {"two\nlines\r\nhere", "two\\nlines\\nhere"},
      {"x\xffy", "x?y"},  // what CP932 could not hold of a name
  };
  for (const Case& c : cases) EXPECT_EQ(LoggedText(c.cp932), c.logged) << c.logged;
  // A lead byte cut from its trail byte is no character, and is not dropped either.
  const std::string cut = LoggedText("ab\x82");
  EXPECT_TRUE(cut.starts_with("ab")) << cut;
  EXPECT_GT(cut.size(), 2u) << cut;
}

// The file the system opened takes each line with its end, at once; without a sink nothing
// is written anywhere.
TEST(FileSink, AppendsEachLineAtOnce) {
  const std::filesystem::path folder = rukt::testing::NewTempFolder("rukt-event-log");
  ASSERT_FALSE(folder.empty());
  const std::filesystem::path file = folder / "events.log";
  auto content = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  {
    std::FILE* opened = std::fopen(rukt::testing::Utf8String(file).c_str(), "ab");
    ASSERT_NE(opened, nullptr);
    FileSink sink(opened);
    SetEventSink(&sink);
    EXPECT_TRUE(EventLogOn());
    LogEvent("drawn");
    EXPECT_EQ(content(), "drawn\n") << "not flushed at once";
    LogEvent("closed");
    SetEventSink(nullptr);
    EXPECT_FALSE(EventLogOn());
    LogEvent("lost");
  }
  EXPECT_EQ(content(), "drawn\nclosed\n");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace rukt::ui::testing
