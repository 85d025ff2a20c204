// Faults any system can show: odd image headers, two runs in one folder at once, and files
// of the user's where the run cleans up.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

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
using testing::MakeLink;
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

// A file of the user's or a link under a name the run uses for its own files (its lock, its
// temporary files) is left as it is, and so is what the link leads to.
TEST(OwnFilesOnly, TheLockAndTheCleanUpLeaveTheUsersFilesAndLinksAlone) {
  struct Case {
    std::string what;
    std::vector<std::string> links;  // to a file outside the folder
    std::vector<std::string> files;  // the user's own
  } cases[] = {
      {"a file named like the lock", {}, {".ruk-lock"}},
      {"a link named like the lock", {".ruk-lock"}, {}},
      {"links and files named like a killed run's",
       {".ruk-Ab12Cd", "ruk_thumbs/.ruk-Cd34Ef"},
       {".ruk-Xy56Zw", "ruk_thumbs/.ruk-Xy56Zw"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder base;
    std::filesystem::path folder = base / "photos";
    std::filesystem::create_directory(folder);
    WriteBytes(folder / "a.jpg", JpegBytes(QuadrantImage(40, 40)));
    ASSERT_EQ(RunGenerator(folder, {"Index", "/P20", "/R"}).exit_code, kExitDone);
    WriteBytes(base / "outside.txt", "precious");
    for (const std::string& name : c.links) {
      std::string up = name.find('/') == std::string::npos ? "../" : "../../";
      ASSERT_TRUE(MakeLink(folder / name, up + "outside.txt")) << name;
    }
    for (const std::string& name : c.files) WriteBytes(folder / name, "mine");
    RunOutcome outcome = RunGenerator(folder, {"Index", "/P20", "/R"});
    EXPECT_EQ(outcome.exit_code, kExitDone) << outcome.errors;
    EXPECT_EQ(ReadBytes(base / "outside.txt"), "precious");
    for (const std::string& name : c.links) EXPECT_EQ(ReadBytes(folder / name), "precious") << name;
    for (const std::string& name : c.files) EXPECT_EQ(ReadBytes(folder / name), "mine") << name;
  }
}

}  // namespace
}  // namespace rukt::generator
