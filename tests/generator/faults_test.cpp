// Faults any system can show: odd image headers, two runs in one folder at once, and memory
// running out.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <thread>

#include "generator/channel.h"
#include "generator/generator.h"
#include "generator/image.h"
#include "generator/options.h"
#include "support.h"

namespace rukt::generator {
namespace {

using testing::Cat;
using testing::FindTags;
using testing::Hrefs;
using testing::JpegBytes;
using testing::PercentDecode;
using testing::QuadrantImage;
using testing::ReadBytes;
using testing::RunGenerator;
using testing::RunOutcome;
using testing::RunWithProgress;
using testing::Snapshot;
using testing::TempFolder;
using testing::WriteBytes;

// Files the decoders take although their header is odd: the second run, which reads only
// headers, must say what the first said.
TEST(OddHeaders, UnchangedImagesReadTheSameOnTheNextRun) {
  std::string jpeg = JpegBytes(QuadrantImage(60, 40));
  std::size_t after_app0 = 4 + ((std::size_t{static_cast<unsigned char>(jpeg[4])} << 8) |
                                static_cast<unsigned char>(jpeg[5]));
  std::string stray = jpeg.substr(0, after_app0) + std::string(2, '\0') + jpeg.substr(after_app0);
  std::string gif = testing::GifBytes(30, 20, {{255, 0, 0}});
  std::fill(gif.begin() + 6, gif.begin() + 10, '\0');  // screen of 0x0: the frame decides
  TempFolder folder;
  WriteBytes(folder / "stray.jpg", stray);
  WriteBytes(folder / "screen.gif", gif);
  std::string first_page;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    RunOutcome outcome = RunGenerator(folder.path(), {"Index", "/P20", "/I", "/R"});
    EXPECT_EQ(outcome.exit_code, kExitDone) << outcome.errors;
    std::string html = ReadBytes(folder / "Index.HTM");
    EXPECT_NE(html.find("60\xC3\x97"
                        "40"),
              std::string::npos);
    EXPECT_NE(html.find("30\xC3\x97"
                        "20"),
              std::string::npos);
    EXPECT_EQ(FindTags(html, "img").size(), 2u);
    if (run == 0) first_page = html;
    EXPECT_EQ(html, first_page);
  }
}

TEST(TwoRuns, TheSecondRefusesAtOnceAndTouchesNothing) {
  TempFolder folder;
  WriteBytes(folder / "a.jpg", JpegBytes(QuadrantImage(40, 40)));
  WriteBytes(folder / "b.txt", "b");
  ASSERT_EQ(RunGenerator(folder.path(), {"/t"}).exit_code, kExitDone);
  WriteBytes(folder / ".ruk-Ab12Cd", "being written by the first run");
  std::map<std::string, std::string> before;
  RunOutcome second;
  RunOutcome first = RunWithProgress(folder.path(), [&] {
    before = Snapshot(folder.path());
    second = RunGenerator(folder.path(), {"/t", "/A1"});
    EXPECT_EQ(Snapshot(folder.path()), before);
  });
  EXPECT_EQ(first.exit_code, kExitDone) << first.errors;
  EXPECT_EQ(second.exit_code, kExitBusy);
  EXPECT_EQ(second.errors, Cat("ruk.exe: another run is writing pages in ", folder.path().string(),
                               "; nothing written\n"));
  EXPECT_TRUE(ReadBytes(folder / "TOUR000.HTM").find("a.jpg") != std::string::npos);

  // With the first run over, the next one goes ahead.
  EXPECT_EQ(RunGenerator(folder.path(), {"/t"}).exit_code, kExitDone);
}

// An allocation that fails anywhere in a run ends it with a message and an exit code for
// the window, never with an abort; the pages stay as they were.
TEST(ShortOfMemory, TheRunEndsWithAMessageAndAnExitCode) {
  TempFolder folder;
  WriteBytes(folder / "a.txt", "a");
  ASSERT_EQ(RunGenerator(folder.path(), {"Index"}).exit_code, kExitDone);
  WriteBytes(folder / "b.txt", "b");
  const auto before = Snapshot(folder.path());
  std::vector<std::string> lines;
  Channel channel([&](std::string_view line) {
    lines.emplace_back(line);
    return true;
  });
  RunHooks hooks;
  hooks.channel = &channel;
  const std::thread::id run_thread = std::this_thread::get_id();
  hooks.cancel = [&] {
    if (std::this_thread::get_id() == run_thread) throw std::bad_alloc();
    return false;
  };
  std::vector<std::string_view> args = {"Index"};
  ParseResult parsed = ParseArguments(args);
  std::ostringstream errors;
  EXPECT_EQ(generator::Run(parsed.options, folder.path(), errors, false, hooks), kExitNotWritten);
  EXPECT_EQ(errors.str(), "ruk.exe: not enough memory; the run was stopped\n");
  EXPECT_EQ(lines.back(), "message メモリーが足りなくなったため、実行を止めました\n");
  EXPECT_EQ(Snapshot(folder.path()), before);
}

}  // namespace
}  // namespace rukt::generator
