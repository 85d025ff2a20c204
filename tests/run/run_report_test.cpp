// The run's channel as it arrives, and what each way of ending means for the page and the box.
#include "run/run_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace rukt::run {
namespace {

using platform::ProcessEnd;

// ページを作成しましたが、読めないファイルがありました。
const std::string kSkippedHeading =
    "\x83\x79\x81\x5b\x83\x57\x82\xf0\x8d\xec\x90\xac\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x82\xaa"
    "\x81\x41\x93\xc7\x82\xdf\x82\xc8\x82\xa2\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x82\xa0"
    "\x82\xe8\x82\xdc\x82\xb5\x82\xbd\x81\x42";
// ページを作成できませんでした。
const std::string kFailedHeading =
    "\x83\x79\x81\x5b\x83\x57\x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1"
    "\x82\xc5\x82\xb5\x82\xbd\x81\x42";

TEST(ChannelReaderTest, LinesCountOnlyWhenWholeWhereverTheReadsCut) {
  // "壊れた.jpg" and "読めません" in UTF-8; a line cut inside a character and inside "\r\n".
  const std::string channel =
      "progress 0 3\nskipped \xe5\xa3\x8a\xe3\x82\x8c\xe3\x81\x9f.jpg\t\xe8\xaa\xad\xe3\x82\x81"
      "\xe3\x81\xbe\xe3\x81\x9b\xe3\x82\x93\r\nprogress 3 3\nmessage a\\x09b\nend 1\n";
  for (std::size_t cut = 0; cut <= channel.size(); ++cut) {
    SCOPED_TRACE(cut);
    ChannelReader reader;
    RunReport report;
    reader.Feed(channel.substr(0, cut), report);
    reader.Feed(channel.substr(cut), report);
    EXPECT_EQ(report.done, 3);
    EXPECT_EQ(report.total, 3);
    ASSERT_EQ(report.skipped.size(), 1u);
    // CP932: 壊れた.jpg, 読めません
    EXPECT_EQ(report.skipped[0], (SkippedFile{"\x89\xf3\x82\xea\x82\xbd.jpg",
                                              "\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1"}));
    EXPECT_EQ(report.messages, std::vector<std::string>{"a\\x09b"});
    EXPECT_EQ(report.end_code, 1);
  }
}

TEST(ChannelReaderTest, MalformedAndUnknownLinesChangeNothing) {
  struct Case {
    const char* line;
  };
  const Case cases[] = {{"progress 1"},  {"progress a 3"}, {"progress -1 3"}, {"progress 1 3 4"},
                        {"end"},         {"end two"},      {"hello world"},   {""},
                        {"progressive"}, {"ending 0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ChannelReader reader;
    RunReport report;
    reader.Feed("progress 2 5\n", report);
    reader.Feed(std::string(c.line) + "\n", report);
    EXPECT_EQ(report.done, 2);
    EXPECT_EQ(report.total, 5);
    EXPECT_FALSE(report.end_code);
    EXPECT_TRUE(report.messages.empty());
  }
  // A line never finished is never taken.
  ChannelReader reader;
  RunReport report;
  reader.Feed("end 0", report);
  EXPECT_FALSE(report.end_code);
}

TEST(ChannelReaderTest, TextsCP932CannotHoldBecomeQuestionMarks) {
  ChannelReader reader;
  RunReport report;
  reader.Feed("skipped \xf0\x9f\x98\x80.png\nmessage \xe2\x82\xac\n", report);
  ASSERT_EQ(report.skipped.size(), 1u);
  EXPECT_EQ(report.skipped[0].name, "?.png");
  EXPECT_EQ(report.skipped[0].cause, "");
  EXPECT_EQ(report.messages, std::vector<std::string>{"?"});
}

// Our generator ends with the code its end line says; another program in its place may say
// nothing on the channel, and a program in between may lose the exit code.
TEST(OutcomeTest, ThePageCountsAsWrittenUnlessTheEndOrTheEndLineSaysOtherwise) {
  struct Case {
    const char* name;
    std::optional<int> said;  // the end line's code
    ProcessEnd end;
    bool cancel_asked;
    RunOutcome outcome;
  };
  const Case cases[] = {
      {"done", 0, {0, false}, false, RunOutcome::kWritten},
      {"done with skipped files", 1, {1, false}, false, RunOutcome::kWrittenWithSkipped},
      {"bad arguments", 2, {2, false}, false, RunOutcome::kNotWritten},
      {"not written", 3, {3, false}, false, RunOutcome::kNotWritten},
      {"busy folder", 4, {4, false}, false, RunOutcome::kNotWritten},
      {"cancelled as asked", 5, {5, false}, true, RunOutcome::kCancelled},
      {"cancelled unasked", 5, {5, false}, false, RunOutcome::kNotWritten},
      {"done although cancel was asked too late", 0, {0, false}, true, RunOutcome::kWritten},
      {"an unknown code", 9, {9, false}, false, RunOutcome::kNotWritten},
      {"killed after its end line", 0, {9, true}, false, RunOutcome::kNotWritten},
      {"silent, code 0", std::nullopt, {0, false}, false, RunOutcome::kWritten},
      {"silent, code 1", std::nullopt, {1, false}, false, RunOutcome::kNotWritten},
      {"silent, code 5 after a cancel", std::nullopt, {5, false}, true, RunOutcome::kNotWritten},
      {"silent, terminated by our cancel", std::nullopt, {15, true}, true, RunOutcome::kNotWritten},
      {"end line of a failure, code 0 lost", 3, {0, false}, false, RunOutcome::kNotWritten},
      {"end line of skipped files, code 0 lost",
       1,
       {0, false},
       false,
       RunOutcome::kWrittenWithSkipped},
      {"done, then a failing code", 0, {3, false}, false, RunOutcome::kNotWritten},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunReport report;
    report.end_code = c.said;
    EXPECT_EQ(OutcomeOf(report, c.end, c.cancel_asked), c.outcome);
  }
}

TEST(OutcomeTest, TheBoxListsWhatTheRunSaidOrWhyItSaidNothing) {
  RunReport skipped;
  skipped.skipped = {{"a.jpg", "\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1"}, {"b.png", ""}};
  skipped.end_code = 1;
  RunReport failed;
  failed.messages = {"abc?", "x"};
  failed.end_code = 2;
  struct Case {
    const char* name;
    RunOutcome outcome;
    const RunReport* report;
    ProcessEnd end;
    std::string text;
  };
  const RunReport empty;
  RunReport quiet;
  quiet.end_code = 3;
  const Case cases[] = {
      {"written", RunOutcome::kWritten, &skipped, {0, false}, ""},
      {"cancelled", RunOutcome::kCancelled, &failed, {5, false}, ""},
      {"skipped files, one per line",
       RunOutcome::kWrittenWithSkipped,
       &skipped,
       {1, false},
       kSkippedHeading + "\n\na.jpg\x81\x46\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1\nb.png"},
      {"the generator's messages",
       RunOutcome::kNotWritten,
       &failed,
       {2, false},
       kFailedHeading + "\n\nabc?\nx"},
      // ruk.exe が終了コード 3 で終わりました。
      {"no message: the code",
       RunOutcome::kNotWritten,
       &quiet,
       {3, false},
       kFailedHeading + "\n\nruk.exe \x82\xaa\x8f\x49\x97\xb9\x83\x52\x81\x5b\x83\x68 3 "
                        "\x82\xc5\x8f\x49\x82\xed\x82\xe8\x82\xdc\x82\xb5\x82\xbd\x81\x42"},
      // ruk.exe が結果を知らせずに終わりました（終了コード 0）。
      {"no end line",
       RunOutcome::kNotWritten,
       &empty,
       {0, false},
       kFailedHeading +
           "\n\nruk.exe \x82\xaa\x8c\x8b\x89\xca\x82\xf0\x92\x6d\x82\xe7\x82\xb9\x82\xb8\x82\xc9"
           "\x8f\x49\x82\xed\x82\xe8\x82\xdc\x82\xb5\x82\xbd\x81\x69\x8f\x49\x97\xb9\x83\x52\x81"
           "\x5b"
           "\x83\x68 0\x81\x6a\x81\x42"},
      // ruk.exe が途中で終わりました（シグナル 11）。
      {"a signal after the messages",
       RunOutcome::kNotWritten,
       &failed,
       {11, true},
       kFailedHeading + "\n\nabc?\nx\nruk.exe \x82\xaa\x93\x72\x92\x86\x82\xc5\x8f\x49\x82\xed"
                        "\x82\xe8\x82\xdc\x82\xb5\x82\xbd\x81\x69\x83\x56\x83\x4f\x83\x69\x83\x8b "
                        "11\x81\x6a\x81\x42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OutcomeText(c.outcome, *c.report, c.end), c.text);
  }
}

TEST(OutcomeTest, ALongListIsCutSoTheBoxFitsTheScreen) {
  RunReport report;
  report.end_code = 1;
  for (int i = 0; i < 40; ++i) report.skipped.push_back({std::to_string(i) + ".jpg", ""});
  const std::string text = OutcomeText(RunOutcome::kWrittenWithSkipped, report, {1, false});
  EXPECT_NE(text.find("\n10.jpg\n"), std::string::npos);
  EXPECT_EQ(text.find("11.jpg"), std::string::npos);
  // ほか 29 件
  EXPECT_TRUE(text.ends_with("\n\x82\xd9\x82\xa9 29 \x8c\x8f")) << text;
  EXPECT_LT(std::count(text.begin(), text.end(), '\n'), 16);
}

}  // namespace
}  // namespace rukt::run
