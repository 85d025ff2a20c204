// What ruk.exe tells the window on its channel, and how a cancel leaves the pages.

#include "generator/channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sstream>

#include "generator/files.h"
#include "generator/generator.h"
#include "hostile_images.h"
#include "support.h"

namespace rukt::generator {
namespace {

using testing::ChannelRun;
using testing::Finished;
using testing::JpegBytes;
using testing::QuadrantImage;
using testing::ReadBytes;
using testing::Reply;
using testing::StartProgram;
using testing::StartWithChannel;
using testing::TempFolder;
using testing::WriteBytes;

// The files directly in `folder` (the pages and the images), by name.
std::map<std::string, std::string> TopFiles(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    if (item.is_regular_file()) files[Utf8Of(item.path().filename())] = ReadBytes(item.path());
  }
  return files;
}

std::vector<std::string> TemporaryFiles(const std::filesystem::path& folder) {
  std::vector<std::string> found;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (IsTemporaryName(Utf8Of(item.path().filename()))) found.push_back(Utf8Of(item.path()));
  }
  return found;
}

// The lines with the progress between the first and the last left out, after checking
// that it only grows.
std::vector<std::string> Outline(const std::vector<std::string>& lines) {
  std::vector<std::string> outline;
  long last_done = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.starts_with("progress ")) {
      std::istringstream in(line.substr(9));
      long done = -1;
      long total = -1;
      in >> done >> total;
      EXPECT_TRUE(done >= 0 && done <= total && done > last_done) << line;
      last_done = done;
      bool first = outline.empty() || !outline.back().starts_with("progress ");
      bool last = i + 1 == lines.size() || !lines[i + 1].starts_with("progress ");
      if (!first && !last) continue;
      if (!first && outline.back() == "progress 0 " + std::to_string(total)) {
        outline.push_back(line);
        continue;
      }
    }
    outline.push_back(line);
  }
  return outline;
}

void WriteImages(const std::filesystem::path& folder, const std::string& prefix, int count,
                 int width = 80, int height = 60) {
  const std::string jpeg = JpegBytes(QuadrantImage(width, height));
  for (int i = 0; i < count; ++i) {
    WriteBytes(folder / testing::Cat(prefix, 10 + i, ".jpg"), jpeg);
  }
}

// A skipped file's cause as the window shows it. A file kept online only is named for what
// it is, not taken for a damaged image.
TEST(Channel, SkippedFilesCausesInJapanese) {
  struct Case {
    std::string english;
    std::string japanese;
  } cases[] = {
      {std::string(kOnlineOnly), "オンラインだけにあるファイルです（このディスクにはありません）"},
      {"Permission denied", "読む権限がありません"},
      {"not a regular file", "普通のファイルではありません"},
      {"Huffman table 0x01 was not defined", "画像が壊れています"},
  };
  for (const Case& c : cases) EXPECT_EQ(JapaneseCause(c.english), c.japanese) << c.english;
}

TEST(Channel, EachRunSendsItsProgressSkippedFilesMessagesAndEnd) {
  const std::string jpeg = JpegBytes(QuadrantImage(80, 60));
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> args;
    int exit_code;
    std::vector<std::string> outline;  // "<IN>" stands for the folder and its delimiter
  };
  const Case cases[] = {
      {"two images, both read",
       {{"a.jpg", jpeg}, {"b.jpg", jpeg}},
       {"Index", "/P40", "/R"},
       0,
       {"progress 0 2", "progress 2 2", "end 0"}},
      {"an image that is none and a cut one, both named",
       {{"a.jpg", jpeg}, {"壊れ.jpg", "xx"}, {"cut.jpg", jpeg.substr(0, 300)}},
       {"Index", "/P40", "/R"},
       1,
       {"progress 0 3", "progress 3 3", "skipped cut.jpg\t画像が壊れています",
        "skipped 壊れ.jpg\tこのプログラムが読める形式の画像ではありません", "end 1"}},
      {"an image whose colour profile asks for half a gigabyte",
       {{"a.jpg", jpeg}, {"colours.jpg", testing::JpegWithIccProfile(testing::HugeTableProfile())}},
       {"Index", "/P40", "/R"},
       1,
       {"progress 0 2", "progress 2 2",
        "skipped colours.jpg\t色のプロファイルの表が大きすぎて読めません", "end 1"}},
      {"no image at all", {{"a.txt", "a"}}, {"Index", "/R"}, 0, {"progress 0 0", "end 0"}},
      // The window words it with its own names; the switch is the terminal's.
      {"a typo in the size box",
       {{"a.jpg", jpeg}},
       {"Index", "/Pabc"},
       2,
       {"cause not-a-number\tsize\tabc\t1\t4096", "end 2"}},
      {"too many rows per page",
       {{"a.jpg", jpeg}},
       {"Index", "/D10000", "/P40"},
       2,
       {"cause out-of-range\trows\t10000\t1\t9999", "end 2"}},
      {"a page name held by a file not of ours",
       {{"a.jpg", jpeg}, {"b.jpg", jpeg}, {"TOUR001.HTM", "mine"}},
       {"/t"},
       3,
       {"message <IN>TOUR001.HTM は ruk.exe が作ったページではありません。ページは書きませんでした",
        "end 3"}},
      {"a file where the thumbnail folder goes",
       {{"a.jpg", jpeg}, {"ruk_thumbs", "mine"}},
       {"Index", "/P40", "/R"},
       1,
       {"progress 0 1",
        "message サムネイルのフォルダーを作れません: <IN>ruk_thumbs（フォルダーではありません）",
        "progress 1 1", "end 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    for (const auto& [name, bytes] : c.files) WriteBytes(folder / name, bytes);
    ChannelRun run = StartWithChannel(RUK_EXE, folder.path(), c.args,
                                      [](const std::string&) { return Reply::kGoOn; });
    EXPECT_EQ(run.finished.exit_code, c.exit_code) << run.finished.err;
    std::string in_folder = Utf8Of(folder.path() / "x");
    in_folder.pop_back();
    std::vector<std::string> expected = c.outline;
    for (std::string& line : expected) {
      if (std::size_t at = line.find("<IN>"); at != std::string::npos)
        line.replace(at, 4, in_folder);
    }
    EXPECT_EQ(Outline(run.lines), expected);
    // The terminal's messages stay as they were.
    EXPECT_EQ(run.finished.err.find("ruk.exe: ") == 0, c.exit_code != 0) << run.finished.err;
  }
}

TEST(Channel, AWindowThatStopsListeningChangesNeitherPagesNorExitCode) {
  // Twin folders of one name, so that the pages' titles agree.
  auto fill = [](const std::filesystem::path& folder) {
    std::filesystem::create_directory(folder);
    WriteImages(folder, "p", 12);
    WriteBytes(folder / "bad.jpg", "xx");
  };
  TempFolder quiet_base;
  std::filesystem::path quiet = quiet_base / "album";
  fill(quiet);
  Finished alone = StartProgram(RUK_EXE, quiet, {"Index", "/D2", "/P40", "/R"});
  ASSERT_EQ(alone.exit_code, 1);
  const std::function<Reply(const std::string&)> listeners[] = {
      nullptr,  // gone before the first line
      [](const std::string&) { return Reply::kStopReading; },
  };
  for (const auto& listener : listeners) {
    TempFolder base;
    std::filesystem::path folder = base / "album";
    fill(folder);
    ChannelRun run = StartWithChannel(RUK_EXE, folder, {"Index", "/D2", "/P40", "/R"}, listener);
    EXPECT_EQ(run.finished.exit_code, 1);
    EXPECT_EQ(run.finished.err, alone.err);
    EXPECT_EQ(TopFiles(folder), TopFiles(quiet));  // thumbnails record their source's inode
  }
}

TEST(Channel, ACancelLeavesTheOldSeriesAndNoTemporaryFile) {
  // The cancel races the run, which may be done before it comes: each round then has more
  // images. Every round must leave either the old series or the whole new one.
  const std::vector<std::string> args = {"Index", "/D1", "/S2", "/P60", "/R"};
  bool cancelled = false;
  for (int images = 40; !cancelled && images <= 640; images *= 4) {
    SCOPED_TRACE(images);
    TempFolder folder;
    WriteImages(folder.path(), "p", images, 640, 480);
    ASSERT_EQ(StartProgram(RUK_EXE, folder.path(), args).exit_code, 0);
    // New images first in the list, so that every page of the series would change.
    WriteImages(folder.path(), "a", images / 2, 640, 480);
    const auto before = TopFiles(folder.path());

    bool asked = false;
    ChannelRun run = StartWithChannel(RUK_EXE, folder.path(), args, [&](const std::string& line) {
      if (asked || !line.starts_with("progress ")) return Reply::kGoOn;
      asked = true;
      return Reply::kCancel;
    });
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(TemporaryFiles(folder.path()), std::vector<std::string>{});
    if (run.finished.exit_code == kExitDone) {
      EXPECT_EQ(run.lines.back(), "end 0");
      EXPECT_NE(TopFiles(folder.path()), before);
      continue;
    }
    cancelled = true;
    EXPECT_EQ(run.finished.exit_code, kExitCancelled) << run.finished.err;
    EXPECT_EQ(run.lines.back(), "end 5");
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(),
                        "message 中止しました。ページは変わっていません"),
              run.lines.end());
    EXPECT_EQ(TopFiles(folder.path()), before);
  }
  EXPECT_TRUE(cancelled);
}

// Where the run is when the window's cancel comes, from a fixed list of points it shows on
// its own: its first and last progress, and the writing of its first, a middle and its
// last page. A cancel while the last page is written is seen by the look just before the
// renaming alone.
TEST(Channel, ACancelAtAnyPointBeforeTheRenamingChangesNoPage) {
  const std::vector<std::string> args = {"Index", "/D1", "/S2", "/P40", "/R"};
  auto prepare = [&](const std::filesystem::path& folder) {
    std::filesystem::create_directory(folder);
    WriteImages(folder, "p", 8);
    EXPECT_EQ(testing::RunGenerator(folder, args).exit_code, 0);
    WriteImages(folder, "a", 3);
  };
  std::vector<std::string_view> views(args.begin(), args.end());
  const Options options = ParseArguments(views).options;
  struct Point {
    std::string what;
    std::string line;   // a line on the channel
    std::string write;  // or the page about to be written
  } points[] = {
      {"before the first image", "progress 0 11\n", ""},
      {"after the last image", "progress 11 11\n", ""},
      {"writing the first page", "", "Inde000.HTM"},
      {"writing a middle page", "", "Inde002.HTM"},
      {"writing the last page", "", "Inde005.HTM"},
  };
  auto run = [&](const std::filesystem::path& folder, const Point* point, bool* reached) {
    std::atomic<bool> asked{false};
    Channel channel([&](std::string_view line) {
      if (point && line == point->line) asked = true;
      return true;
    });
    RunHooks hooks;
    hooks.channel = &channel;
    hooks.cancel = [&] { return asked.load(); };
    hooks.on_page_step = [&](PageStep step, const std::string& page) {
      if (point && step == PageStep::kWrite && page == point->write) asked = true;
    };
    std::ostringstream errors;
    int code = generator::Run(options, folder, errors, false, hooks);
    *reached = asked;
    return code;
  };

  // A run that goes through changes every page and writes two more.
  TempFolder twin_base;
  std::filesystem::path twin = twin_base / "album";
  prepare(twin);
  const auto old_pages = TopFiles(twin);
  bool reached = false;
  ASSERT_EQ(run(twin, nullptr, &reached), kExitDone);
  const auto new_pages = TopFiles(twin);
  for (const char* page : {"Inde000.HTM", "Inde002.HTM", "Inde003.HTM"}) {
    ASSERT_NE(new_pages.at(page), old_pages.at(page)) << page;
  }
  ASSERT_TRUE(new_pages.count("Inde005.HTM") && !new_pages.count("Inde006.HTM"));

  for (const Point& point : points) {
    SCOPED_TRACE(point.what);
    TempFolder base;
    std::filesystem::path folder = base / "album";
    prepare(folder);
    const auto before = TopFiles(folder);
    EXPECT_EQ(run(folder, &point, &reached), kExitCancelled);
    EXPECT_TRUE(reached);
    EXPECT_EQ(TopFiles(folder), before);
    EXPECT_EQ(TemporaryFiles(folder), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace rukt::generator
