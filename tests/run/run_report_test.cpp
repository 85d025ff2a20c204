// The run's channel as it arrives, and what each way of ending means for the page and the box.
#include "run/run_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "text/cp932.h"

namespace rukt::run {
namespace {

using platform::ProcessEnd;

// The boxes' texts are UTF-8; the tables write the window's words in CP932, as it does.
std::string U(const std::string& cp932) { return text::ToFileName(cp932); }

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
    EXPECT_EQ(report.skipped[0], (SkippedFile{"壊れた.jpg", "読めません"}));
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

TEST(ChannelReaderTest, NamesComeAsTheSystemHasThem) {
  ChannelReader reader;
  RunReport report;
  reader.Feed("skipped \xf0\x9f\x98\x80 Caf\xc3\xa9.png\nmessage \xe2\x82\xac\xff\n", report);
  ASSERT_EQ(report.skipped.size(), 1u);
  EXPECT_EQ(report.skipped[0].name, "\xf0\x9f\x98\x80 Caf\xc3\xa9.png");
  EXPECT_EQ(report.skipped[0].cause, "");
  EXPECT_EQ(report.messages, std::vector<std::string>{"\xe2\x82\xac\xef\xbf\xbd"});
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
  skipped.skipped = {{"a.jpg", U("\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1")}, {"b.png", ""}};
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
      // ruk.exe が終了コード 3 で終わりました。: the end line's code, the process's being 0.
      {"no message, the code said only on the channel",
       RunOutcome::kNotWritten,
       &quiet,
       {0, false},
       kFailedHeading + "\n\nruk.exe \x82\xaa\x8f\x49\x97\xb9\x83\x52\x81\x5b\x83\x68 3 "
                        "\x82\xc5\x8f\x49\x82\xed\x82\xe8\x82\xdc\x82\xb5\x82\xbd\x81\x42"},
      // ruk.exe が結果を知らせずに終わりました（終了コード 4）。
      {"no end line",
       RunOutcome::kNotWritten,
       &empty,
       {4, false},
       kFailedHeading +
           "\n\nruk.exe \x82\xaa\x8c\x8b\x89\xca\x82\xf0\x92\x6d\x82\xe7\x82\xb9\x82\xb8\x82\xc9"
           "\x8f\x49\x82\xed\x82\xe8\x82\xdc\x82\xb5\x82\xbd\x81\x69\x8f\x49\x97\xb9\x83\x52\x81"
           "\x5b"
           "\x83\x68 4\x81\x6a\x81\x42"},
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
    EXPECT_EQ(OutcomeText(c.outcome, *c.report, c.end), U(c.text));
  }
}

// From the channel's lines to the box: what the generator said is all there, and the causes
// it leaves to the window come in the names of the window's own controls.
TEST(OutcomeTest, TheBoxSaysEveryMessageAndEveryCauseInTheWindowsWords) {
  // ページを作成しましたが、問題がありました。
  const std::string trouble_heading =
      "\x83\x79\x81\x5b\x83\x57\x82\xf0\x8d\xec\x90\xac\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x82\xaa"
      "\x81\x41\x96\xe2\x91\xe8\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb5\x82\xbd\x81\x42";
  // サムネイルのフォルダーを作れません: /p/ruk_thumbs（フォルダーではありません）
  const std::string thumbs_message =
      "\x83\x54\x83\x80\x83\x6c\x83\x43\x83\x8b\x82\xcc\x83\x74\x83\x48\x83\x8b\x83\x5f\x81\x5b"
      "\x82\xf0\x8d\xec\x82\xea\x82\xdc\x82\xb9\x82\xf1: /p/ruk_thumbs\x81\x69\x83\x74\x83\x48"
      "\x83\x8b\x83\x5f\x81\x5b\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x6a";
  struct Case {
    const char* name;
    std::string channel;
    RunOutcome outcome;
    ProcessEnd end;
    std::string text;
  };
  const Case cases[] = {
      {"no thumbnail folder: the message, though no file was skipped",
       "progress 0 1\nmessage サムネイルのフォルダーを作れません: /p/ruk_thumbs（フォルダーではあり"
       "ません）\nprogress 1 1\nend 1\n",
       RunOutcome::kWrittenWithSkipped,
       {1, false},
       trouble_heading + "\n\n" + thumbs_message},
      {"the message before the skipped files",
       "skipped b.png\t\nmessage サムネイルのフォルダーを作れません: "
       "/p/ruk_thumbs（フォルダーではあ"
       "りません）\nend 1\n",
       RunOutcome::kWrittenWithSkipped,
       {1, false},
       kSkippedHeading + "\n\n" + thumbs_message + "\nb.png"},
      // ページを書き込めません: /p（権限がありません）
      {"a folder that cannot be written",
       "progress 0 0\nmessage ページを書き込めません: /p（権限がありません）\nend 3\n",
       RunOutcome::kNotWritten,
       {3, false},
       kFailedHeading +
           "\n\n\x83\x79\x81\x5b\x83\x57\x82\xf0\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9"
           "\x82\xf1: /p\x81\x69\x8c\xa0\x8c\xc0\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"
           "\x81\x6a"},
      // ｻｲｽﾞ「abc」は数ではありません（1 から 4096 までの数字で書きます）。
      {"a size that is no number",
       "cause not-a-number\tsize\tabc\t1\t4096\nend 2\n",
       RunOutcome::kNotWritten,
       {2, false},
       kFailedHeading +
           "\n\n\xbb\xb2\xbd\xde\x81\x75"
           "abc\x81\x76\x82\xcd\x90\x94\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9"
           "\x82\xf1\x81\x69"
           "1 \x82\xa9\x82\xe7 4096 \x82\xdc\x82\xc5\x82\xcc\x90\x94\x8e\x9a\x82\xc5"
           "\x8f\x91\x82\xab\x82\xdc\x82\xb7\x81\x6a\x81\x42"},
      // ｻｲｽﾞに数がありません（1 から 4096 までの数字で書きます）。
      {"an empty size",
       "cause not-a-number\tsize\t\t1\t4096\nend 2\n",
       RunOutcome::kNotWritten,
       {2, false},
       kFailedHeading + "\n\n\xbb\xb2\xbd\xde\x82\xc9\x90\x94\x82\xaa\x82\xa0\x82\xe8\x82\xdc"
                        "\x82\xb9\x82\xf1\x81\x69"
                        "1 \x82\xa9\x82\xe7 4096 \x82\xdc\x82\xc5\x82\xcc\x90\x94\x8e\x9a\x82\xc5"
                        "\x8f\x91\x82\xab\x82\xdc\x82\xb7\x81\x6a\x81\x42"},
      // 行／ﾌｧｲﾙ「0」は範囲の外です（1 から 9999 までの数字で書きます）。
      {"rows per page out of range",
       "cause out-of-range\trows\t0\t1\t9999\nend 2\n",
       RunOutcome::kNotWritten,
       {2, false},
       kFailedHeading + "\n\n\x8d\x73\x81\x5e\xcc\xa7\xb2\xd9\x81\x75"
                        "0\x81\x76\x82\xcd\x94\xcd\x88\xcd\x82\xcc\x8a\x4f\x82\xc5\x82\xb7\x81\x69"
                        "1 \x82\xa9\x82\xe7 9999 \x82\xdc\x82\xc5\x82\xcc\x90\x94\x8e\x9a\x82\xc5"
                        "\x8f\x91\x82\xab\x82\xdc\x82\xb7\x81\x6a\x81\x42"},
      // ｻﾑﾈｲﾙ／行「x」は数ではありません（1 から 1000 までの数字で書きます）。
      {"thumbnails per row, after a message, with a field more",
       "message a\ncause not-a-number\tper-row\tx\t1\t1000\tlater\nend 2\n",
       RunOutcome::kNotWritten,
       {2, false},
       kFailedHeading + "\n\na\n\xbb\xd1\xc8\xb2\xd9\x81\x5e\x8d\x73\x81\x75x\x81\x76\x82\xcd"
                        "\x90\x94\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x69"
                        "1 \x82\xa9\x82\xe7 1000 \x82\xdc\x82\xc5\x82\xcc\x90\x94\x8e\x9a\x82\xc5"
                        "\x8f\x91\x82\xab\x82\xdc\x82\xb7\x81\x6a\x81\x42"},
      // width「7」は範囲の外です（1 から 9 までの数字で書きます）。
      {"a subject the window has no name for",
       "cause out-of-range\twidth\t7\t1\t9\nend 2\n",
       RunOutcome::kNotWritten,
       {2, false},
       kFailedHeading + "\n\nwidth\x81\x75"
                        "7\x81\x76\x82\xcd\x94\xcd\x88\xcd\x82\xcc\x8a\x4f\x82\xc5\x82\xb7\x81\x69"
                        "1 \x82\xa9\x82\xe7 9 \x82\xdc\x82\xc5\x82\xcc\x90\x94\x8e\x9a\x82\xc5\x8f"
                        "\x91\x82\xab\x82\xdc\x82\xb7\x81\x6a\x81\x42"},
      // ruk.exe が終了コード 2 で終わりました。
      {"a cause it does not know, and one it cannot read: the code",
       "cause too-blue\tsize\tabc\t1\t4096\ncause not-a-number\tsize\tabc\t1\nend 2\n",
       RunOutcome::kNotWritten,
       {2, false},
       kFailedHeading + "\n\nruk.exe \x82\xaa\x8f\x49\x97\xb9\x83\x52\x81\x5b\x83\x68 2 "
                        "\x82\xc5\x8f\x49\x82\xed\x82\xe8\x82\xdc\x82\xb5\x82\xbd\x81\x42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChannelReader reader;
    RunReport report;
    reader.Feed(c.channel, report);
    EXPECT_EQ(OutcomeText(c.outcome, report, c.end), U(c.text));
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
  EXPECT_TRUE(text.ends_with(U("\n\x82\xd9\x82\xa9 29 \x8c\x8f"))) << text;
  EXPECT_LT(std::count(text.begin(), text.end(), '\n'), 16);
}

}  // namespace
}  // namespace rukt::run
