// Faults any system can show: odd image headers, two runs in one folder at once, files of
// the user's where the run cleans up, page names taken during a run, and memory running out.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <thread>

#include "generator/channel.h"
#include "generator/files.h"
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

// The regular files directly in `folder` but the hidden ones: the pages, the images, the
// user's files.
std::map<std::string, std::string> TopFiles(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    std::string name = Utf8Of(item.path().filename());
    if (item.is_regular_file() && !name.starts_with(".")) files[name] = ReadBytes(item.path());
  }
  return files;
}

bool HasTemporaryFiles(const std::filesystem::path& folder) {
  return std::any_of(
      std::filesystem::recursive_directory_iterator(folder), {},
      [](const auto& item) { return IsTemporaryName(Utf8Of(item.path().filename())); });
}

// A folder whose series `args` makes has pages of ours, and whose next run changes every
// page and, for a tour, adds two (TOUR005.HTM and TOUR006.HTM).
void SeriesAboutToGrow(const std::filesystem::path& folder, const std::vector<std::string>& args) {
  const std::string jpeg = JpegBytes(QuadrantImage(40, 30));
  for (int i = 0; i < 5; ++i) WriteBytes(folder / Cat("p", i, ".jpg"), jpeg);
  ASSERT_EQ(RunGenerator(folder, args).exit_code, kExitDone);
  for (int i = 0; i < 2; ++i) WriteBytes(folder / Cat("a", i, ".jpg"), jpeg);
}

// What the user saves under a page's name while the run is making its pages is never
// written over: every name is looked at again just before the first rename.
TEST(SeriesFaults, ANameTakenDuringTheRunStopsItBeforeAnyRename) {
  auto mine = [](const std::filesystem::path& page) { WriteBytes(page, "<p>mine</p>"); };
  auto mine_instead = [](const std::filesystem::path& page) {
    std::filesystem::remove(page);
    WriteBytes(page, "<p>mine</p>");
  };
  auto folder_of_mine = [](const std::filesystem::path& page) {
    std::filesystem::create_directory(page);
  };
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::string taken;
    std::function<void(const std::filesystem::path&)> make;
  } cases[] = {
      {"a file under a new name of the series", {"/t"}, "TOUR006.HTM", mine},
      {"a folder under a new name of the series", {"/t"}, "TOUR006.HTM", folder_of_mine},
      {"a file in place of an old page", {"/t"}, "TOUR003.HTM", mine_instead},
      {"a file in place of the first page", {"/t"}, "TOUR000.HTM", mine_instead},
      {"a file in place of the index", {"Index", "/P20", "/R"}, "Index.HTM", mine_instead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    SeriesAboutToGrow(folder.path(), c.args);
    std::map<std::string, std::string> planted;
    RunOutcome outcome = RunWithProgress(
        folder.path(),
        [&] {
          c.make(folder / c.taken);
          planted = TopFiles(folder.path());
        },
        c.args);
    EXPECT_EQ(outcome.exit_code, kExitNotWritten) << outcome.errors;
    EXPECT_NE(outcome.errors.find(Cat(Utf8Of(folder / c.taken), " is not a page of ruk.exe")),
              std::string::npos)
        << outcome.errors;
    EXPECT_EQ(TopFiles(folder.path()), planted);
    EXPECT_FALSE(HasTemporaryFiles(folder.path()));
  }
}

// A rename that fails on the way (here: a name taken after the last look) leaves the old
// series, and the report names the page.
TEST(SeriesFaults, ARenameThatFailsPutsTheOldSeriesBack) {
  struct Case {
    std::string what;
    std::string taken;
    bool folder;
  } cases[] = {
      {"a file taken after the pages before it were renamed", "TOUR006.HTM", false},
      {"a folder taken after the pages before it were renamed", "TOUR005.HTM", true},
      {"the first page, which is renamed last", "TOUR000.HTM", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    SeriesAboutToGrow(folder.path(), {"/t"});
    std::map<std::string, std::string> expected = TopFiles(folder.path());
    std::vector<std::string> lines;
    Channel channel([&](std::string_view line) {
      lines.emplace_back(line);
      return true;
    });
    RunHooks hooks;
    hooks.channel = &channel;
    hooks.on_page_step = [&](PageStep step, const std::string& page) {
      if (step != PageStep::kRename || page != c.taken) return;
      std::filesystem::path path = folder / page;
      if (c.folder) {
        std::filesystem::create_directory(path);
        return;
      }
      // In place of the old page, if there is one: the user's file must stay.
      std::filesystem::remove(path);
      WriteBytes(path, "<p>mine</p>");
      expected[page] = "<p>mine</p>";
    };
    RunOutcome outcome = RunGenerator(folder.path(), {"/t"}, hooks);
    EXPECT_EQ(outcome.exit_code, kExitNotWritten) << outcome.errors;
    const std::string path = Utf8Of(folder / c.taken);
    EXPECT_NE(outcome.errors.find(Cat("cannot write ", path)), std::string::npos) << outcome.errors;
    EXPECT_NE(outcome.errors.find("; no page changed\n"), std::string::npos) << outcome.errors;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.starts_with("message ") && line.find(path) != std::string::npos;
    }));
    EXPECT_EQ(TopFiles(folder.path()), expected);
    EXPECT_FALSE(HasTemporaryFiles(folder.path()));
  }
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
