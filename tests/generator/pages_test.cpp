#include "protocol/pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <regex>

#include "generator/channel.h"
#include "generator/generator.h"
#include "generator/html.h"
#include "generator/listing.h"
#include "support.h"

namespace rukt::generator {
namespace {

using testing::Cat;
using testing::FileUrl;
using testing::FindTags;
using testing::FindTagsWithClass;
using testing::JpegBytes;
using testing::PathOfFileUrl;
using testing::PercentDecode;
using testing::QuadrantImage;
using testing::ReadBytes;
using testing::RunGenerator;
using testing::SetModificationTime;
using testing::StampOfPath;
using testing::StripTags;
using testing::Tag;
using testing::TempFolder;
using testing::WriteBytes;

Size SizeOfImage(const std::filesystem::path& file) {
  Image image = testing::DecodeFile(file);
  return {image.width, image.height};
}

class PagesTest : public ::testing::Test {
 protected:
  void Text(const std::string& name) { WriteBytes(folder_ / name, Cat("text of ", name)); }
  void Picture(const std::string& name, int width = 40, int height = 30) {
    WriteBytes(folder_ / name, JpegBytes(QuadrantImage(width, height)));
  }
  std::string Page(const std::string& name) {
    EXPECT_TRUE(std::filesystem::exists(folder_ / name)) << name;
    return ReadBytes(folder_ / name);
  }
  void Generate(const std::vector<std::string>& args, int expected_exit = 0) {
    auto outcome = RunGenerator(folder_.path(), args);
    EXPECT_EQ(outcome.exit_code, expected_exit) << outcome.errors;
  }
  std::vector<std::string> HtmFiles() {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder_.path())) {
      std::string name = item.path().filename().string();
      if (name.ends_with(".HTM")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder folder_;
};

// Links of a page by what they lead to, relative links decoded to file names.
std::vector<std::string> Targets(const std::string& html) {
  std::vector<std::string> out;
  for (const Tag& a : FindTags(html, "a")) out.push_back(PercentDecode(a.Get("href")));
  return out;
}

TEST_F(PagesTest, PageNamesMatchWhatTheFrontEndOpens) {
  struct Case {
    std::vector<std::string> args;
    std::string page;
  } cases[] = {
      {{"Index", "/R"}, "Index.HTM"},
      {{"index", "/R"}, "index.HTM"},
      {{"Index", "/D2"}, "Inde000.HTM"},
      {{"ab", "/D2"}, "ab000.HTM"},
      {{"写真集", "/D2"}, "写真000.HTM"},  // four CP932 bytes are two characters
      {{"a写真", "/D2"}, "a写_000.HTM"},   // the cut leaves a lone lead byte
      {{"ｱｲｳｴｵ", "/D2"}, "ｱｲｳｴ000.HTM"},   // half-width katakana are single bytes
      {{"/t"}, "TOUR000.HTM"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    auto outcome = RunGenerator(folder.path(), c.args);
    EXPECT_EQ(outcome.exit_code, 0) << c.page << outcome.errors;
    EXPECT_TRUE(std::filesystem::exists(folder / c.page)) << c.page;
    EXPECT_TRUE(IsOwnPage(folder / c.page)) << c.page;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1)
        << c.page << ": only the page is written";
  }
}

// A page Windows would take for a device is refused on every system, since pages are
// copied there: the run fails, says why, and writes nothing.
TEST_F(PagesTest, ANameWindowsKeepsForADeviceWritesNoPage) {
  struct Case {
    std::vector<std::string> args;
    std::string page;
  } cases[] = {
      {{"CON", "/R"}, "CON.HTM"},
      {{"nul", "/R"}, "nul.HTM"},
      {{"Com1", "/R"}, "Com1.HTM"},
      {{"LPT9.x", "/R"}, "LPT9.x.HTM"},
      {{"AUX ", "/R"}, "AUX .HTM"},
      {{"PRN.photos", "/D2"}, "PRN.000.HTM"},  // the split prefix "PRN." names every page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    TempFolder folder;
    WriteBytes(folder / "a.jpg", JpegBytes(QuadrantImage(40, 30)));
    std::vector<std::string> lines;
    Channel channel([&](std::string_view line) {
      lines.emplace_back(line);
      return true;
    });
    RunHooks hooks;
    hooks.channel = &channel;
    auto outcome = RunGenerator(folder.path(), c.args, hooks);
    EXPECT_EQ(outcome.exit_code, kExitBadArguments) << outcome.errors;
    EXPECT_NE(outcome.errors.find("is a device's name on Windows"), std::string::npos)
        << outcome.errors;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.starts_with("message ") && line.find(c.page) != std::string::npos &&
             line.find("装置の名前として予約されています") != std::string::npos;
    })) << ::testing::PrintToString(lines);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1)
        << "only the image is there";
  }
  // Names that only look like one are written.
  for (const char* name : {"CONSOLE", "COM0", "COM10"}) {
    TempFolder folder;
    EXPECT_EQ(RunGenerator(folder.path(), {name, "/R"}).exit_code, kExitDone) << name;
    EXPECT_TRUE(std::filesystem::exists(folder / Cat(name, ".HTM"))) << name;
  }
}

TEST_F(PagesTest, SplitPagesHoldRowsTimesPerRowAndLinkFirstPreviousNext) {
  for (int i = 1; i <= 23; ++i) Text(Cat("f", i, ".txt"));
  Generate({"Index", "/D2", "/S3", "/R"});
  ASSERT_EQ(HtmFiles(),
            (std::vector<std::string>{"Inde000.HTM", "Inde001.HTM", "Inde002.HTM", "Inde003.HTM"}));
  const std::size_t expected_entries[] = {6, 6, 6, 5};
  int next_file = 1;
  for (std::size_t page = 0; page < 4; ++page) {
    std::string html = Page(Cat("Inde00", page, ".HTM"));
    auto entries = FindTagsWithClass(html, "span", "entry");
    ASSERT_EQ(entries.size(), expected_entries[page]) << page;
    EXPECT_EQ(StripTags(entries.front().inner), Cat("f", next_file, ".txt"));
    next_file += static_cast<int>(entries.size());

    auto first = FindTagsWithClass(html, "a", "first");
    auto prev = FindTagsWithClass(html, "a", "prev");
    auto next = FindTagsWithClass(html, "a", "next");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0].Get("href"), "Inde000.HTM");
    EXPECT_EQ(prev.empty(), page == 0);
    EXPECT_EQ(next.empty(), page == 3);
    if (!prev.empty()) {
      EXPECT_EQ(prev[0].Get("href"), Cat("Inde00", page - 1, ".HTM"));
    }
    if (!next.empty()) {
      EXPECT_EQ(next[0].Get("href"), Cat("Inde00", page + 1, ".HTM"));
    }
    EXPECT_EQ(FindTagsWithClass(html, "a", "last").at(0).Get("href"), "Inde003.HTM");
    auto current = FindTagsWithClass(html, "span", "current");
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(current[0].inner, std::to_string(page + 1));
  }
}

TEST_F(PagesTest, TourWrapsAroundAndShowsThePosition) {
  for (int i = 1; i <= 11; ++i) Text(Cat("t", i, ".txt"));
  Picture("t12.jpg");
  Generate({"/t"});
  ASSERT_EQ(HtmFiles().size(), 12u);
  auto name = [](std::size_t i) { return protocol::NumberedPageName("TOUR", i); };
  for (std::size_t i = 0; i < 12; ++i) {
    std::string html = Page(name(i));
    EXPECT_EQ(FindTagsWithClass(html, "a", "prev").at(0).Get("href"), name((i + 11) % 12));
    EXPECT_EQ(FindTagsWithClass(html, "a", "next").at(0).Get("href"), name((i + 1) % 12));
    EXPECT_EQ(FindTagsWithClass(html, "span", "pos").at(0).inner, std::to_string(i + 1) + " / 12");
  }
  // The last one shows its image itself, scaled by the page, not a thumbnail.
  auto images = FindTags(Page(name(11)), "img");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].Get("src"), "ruk_thumbs/t12.jpg.v1600.jpg");
  EXPECT_EQ(images[0].Get("width"), "40");
  EXPECT_EQ(images[0].Get("height"), "30");
  // The run makes the image's viewing copy, and no thumbnail.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_ / "ruk_thumbs"), {}), 1);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "ruk_thumbs" / "t12.jpg.v1600.jpg"));
}

TEST_F(PagesTest, ShorterRunRemovesOnlyItsOwnLeftoverPagesAndListsTheUsers) {
  for (int i = 1; i <= 5; ++i) Text(Cat("t", i, ".txt"));
  WriteBytes(folder_ / "TOUR009.HTM", "<p>the user's own page</p>");
  Generate({"/t"});
  std::filesystem::remove(folder_ / "t4.txt");
  std::filesystem::remove(folder_ / "t5.txt");
  Generate({"/t"});
  EXPECT_EQ(HtmFiles(), (std::vector<std::string>{"TOUR000.HTM", "TOUR001.HTM", "TOUR002.HTM",
                                                  "TOUR003.HTM", "TOUR009.HTM"}));
  // The user's page is neither removed nor replaced, and it is listed like any file.
  EXPECT_EQ(ReadBytes(folder_ / "TOUR009.HTM"), "<p>the user's own page</p>");
  std::string last = Page("TOUR003.HTM");
  EXPECT_EQ(FindTagsWithClass(last, "span", "pos").at(0).inner, "4 / 4");
  auto targets = Targets(last);
  EXPECT_NE(std::find(targets.begin(), targets.end(), "TOUR009.HTM"), targets.end());
}

TEST_F(PagesTest, RerunRewritesOnlyThePagesThatChange) {
  auto inode = [&](const std::string& name) { return StampOfPath(folder_ / name).file_id; };
  for (int i = 1; i <= 4; ++i) Text(Cat("t", i, ".txt"));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/t"}, std::vector<std::string>{"Index", "/D1", "/S1", "/R"}}) {
    SCOPED_TRACE(args[0]);
    std::string first = args[0] == "/t" ? "TOUR" : "Inde";
    Generate(args);
    std::vector<std::uint64_t> before;
    for (int i = 0; i < 4; ++i) before.push_back(inode(Cat(first, "00", i, ".HTM")));
    // The same name length, so the page keeps its size: only its bytes tell it changed.
    std::filesystem::rename(folder_ / "t3.txt", folder_ / "t9.txt");
    Generate(args);
    EXPECT_EQ(inode(Cat(first, "001.HTM")), before[1]);
    EXPECT_NE(inode(Cat(first, "003.HTM")), before[3]);
    std::string last = Page(Cat(first, "003.HTM"));
    EXPECT_NE(last.find("t9.txt"), std::string::npos);
    EXPECT_EQ(last.find("t3.txt"), std::string::npos);
    std::filesystem::rename(folder_ / "t9.txt", folder_ / "t3.txt");
  }
}

// A page of ours far larger than any a run writes is read no further than its mark: it is
// replaced, or removed as a leftover, like any other of ours.
TEST_F(PagesTest, HugePagesOfTheSeriesAreReplacedWithoutBeingRead) {
  Text("a.txt");
  Text("b.txt");
  Generate({"/t"});
  const std::string head = Page("TOUR001.HTM").substr(0, 200);
  for (const char* name : {"TOUR001.HTM", "TOUR002.HTM"}) {
    testing::WriteSparseFile(folder_ / name, head, std::uint64_t{64} << 30);
  }
  Generate({"/t"});
  EXPECT_EQ(HtmFiles(), (std::vector<std::string>{"TOUR000.HTM", "TOUR001.HTM"}));
  EXPECT_NE(Page("TOUR001.HTM").find("b.txt"), std::string::npos);
}

TEST_F(PagesTest, SeriesIsNotWrittenOverAFileOfTheUsers) {
  struct Case {
    std::vector<std::string> args;
    std::string taken;  // a page of the series that the user's file takes
    std::function<void(const std::filesystem::path&)> make;
  } cases[] = {
      {{"/t"}, "TOUR002.HTM", [](const auto& p) { WriteBytes(p, "<p>mine</p>"); }},
      {{"Index", "/D1", "/S1", "/R"},
       "Inde003.HTM",
       [](const auto& p) { WriteBytes(p, "<p>mine</p>"); }},
      {{"/t"}, "TOUR003.HTM", [](const auto& p) { std::filesystem::create_directory(p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taken);
    TempFolder folder;
    for (int i = 1; i <= 5; ++i) WriteBytes(folder / Cat("t", i, ".txt"), "text");
    ASSERT_EQ(RunGenerator(folder.path(), c.args).exit_code, kExitDone);
    std::filesystem::remove(folder / c.taken);
    c.make(folder / c.taken);
    WriteBytes(folder / "t0.txt", "one more, so that every page would change");
    auto before = testing::Snapshot(folder.path());

    auto outcome = RunGenerator(folder.path(), c.args);
    EXPECT_EQ(outcome.exit_code, kExitNotWritten);
    EXPECT_NE(outcome.errors.find((folder / c.taken).string()), std::string::npos)
        << outcome.errors;
    EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1) << outcome.errors;
    EXPECT_EQ(testing::Snapshot(folder.path()), before);  // the earlier series stays whole
  }

  // The first page is the one the front end asks about before the run: it is replaced.
  for (int i = 1; i <= 3; ++i) Text(Cat("t", i, ".txt"));
  WriteBytes(folder_ / "TOUR000.HTM", "<p>mine</p>");
  WriteBytes(folder_ / "Inde000.HTM", "<p>mine</p>");
  Generate({"/t"});
  Generate({"Index", "/D1", "/S1"});
  EXPECT_TRUE(IsOwnPage(folder_ / "TOUR000.HTM"));
  EXPECT_TRUE(IsOwnPage(folder_ / "Inde000.HTM"));
}

TEST_F(PagesTest, EmptyFolderStillGetsItsFirstPage) {
  Generate({"Index", "/P100"});
  Generate({"/t"});
  EXPECT_FALSE(FindTagsWithClass(Page("Index.HTM"), "p", "empty").empty());
  EXPECT_FALSE(FindTagsWithClass(Page("TOUR000.HTM"), "p", "empty").empty());
}

TEST_F(PagesTest, PagesAreHtml5ForPhones) {
  Picture("p.jpg");
  Text("n.txt");
  Generate({"Index", "/P20"});
  std::string html = Page("Index.HTM");
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
  auto metas = FindTags(html, "meta");
  bool utf8 = false;
  bool viewport = false;
  for (const Tag& m : metas) {
    utf8 |= m.Get("charset") == "utf-8";
    viewport |= m.Get("name") == "viewport" && m.Get("content").find("width=device-width") == 0;
  }
  EXPECT_TRUE(utf8);
  EXPECT_TRUE(viewport);
  EXPECT_NE(html.find("img{max-width:100%"), std::string::npos);
  auto images = FindTags(html, "img");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].Get("alt"), "p.jpg");
  EXPECT_EQ(images[0].Get("width"), "27");
  EXPECT_EQ(images[0].Get("height"), "20");
}

// What is on screen as a page opens loads at once: the grid's first row on every page of an
// index, the tour's image first of all; the rest waits until it is scrolled to.
TEST_F(PagesTest, TheFirstRowLoadsAtOnceTheRestLazily) {
  for (int i = 0; i < 7; ++i) Picture(Cat("p", i, ".jpg"));
  auto lazy = [](const Tag& image) { return image.Get("loading") == "lazy"; };
  Generate({"Index", "/P20", "/S3"});
  auto images = FindTags(Page("Index.HTM"), "img");
  ASSERT_EQ(images.size(), 7u);
  for (std::size_t i = 0; i < images.size(); ++i) {
    EXPECT_EQ(lazy(images[i]), i >= 3) << i;
    EXPECT_EQ(images[i].attributes.count("fetchpriority"), 0u) << i;
  }
  Generate({"Index", "/P20", "/S2", "/D2"});
  for (auto [page, count] : {std::pair{"Inde000.HTM", 4u}, {"Inde001.HTM", 3u}}) {
    images = FindTags(Page(page), "img");
    ASSERT_EQ(images.size(), count) << page;
    for (std::size_t i = 0; i < images.size(); ++i) EXPECT_EQ(lazy(images[i]), i >= 2) << page;
  }
  Generate({"/t"});
  images = FindTags(Page("TOUR000.HTM"), "img");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_FALSE(lazy(images[0]));
  EXPECT_EQ(images[0].Get("fetchpriority"), "high");
}

// A tour page offers a copy for narrow screens beside the large one, each by its width, and
// says how wide the page shows it; a source that fits the small copy has just the one.
TEST_F(PagesTest, TourImagesOfferACopyForNarrowScreens) {
  struct Case {
    Size source;
    Size large;
    std::optional<Size> small;
  } cases[] = {
      {{3000, 2000}, {1600, 1067}, Size{800, 533}},
      {{1000, 1500}, {1000, 1500}, Size{533, 800}},
      {{800, 600}, {800, 600}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.width);
    TempFolder folder;
    WriteBytes(folder / "a b.jpg", JpegBytes(QuadrantImage(c.source.width, c.source.height)));
    ASSERT_EQ(RunGenerator(folder.path(), {"/t"}).exit_code, 0);
    auto images = FindTags(ReadBytes(folder / "TOUR000.HTM"), "img");
    ASSERT_EQ(images.size(), 1u);
    const Tag& image = images[0];
    EXPECT_EQ(image.Get("src"), "ruk_thumbs/a%20b.jpg.v1600.jpg");
    EXPECT_EQ(image.Get("width"), std::to_string(c.large.width));
    EXPECT_EQ(image.Get("height"), std::to_string(c.large.height));
    EXPECT_EQ(SizeOfImage(folder / "ruk_thumbs" / "a b.jpg.v1600.jpg"), c.large);
    const auto small_file = folder / "ruk_thumbs" / "a b.jpg.v800.jpg";
    if (!c.small) {
      EXPECT_EQ(image.attributes.count("srcset"), 0u);
      EXPECT_EQ(image.attributes.count("sizes"), 0u);
      EXPECT_FALSE(std::filesystem::exists(small_file));
      continue;
    }
    EXPECT_EQ(image.Get("srcset"), Cat("ruk_thumbs/a%20b.jpg.v800.jpg ", c.small->width,
                                       "w, ruk_thumbs/a%20b.jpg.v1600.jpg ", c.large.width, "w"));
    // As wide as the tour's rules show it: within the body's margins of 1em, as the window's
    // shape asks, and 80 % of its height, or else its own width.
    const int w = c.large.width;
    const int h = c.large.height;
    const std::string shape = Cat(4 * w, "/", 5 * h);
    EXPECT_EQ(image.Get("sizes"), Cat("(max-aspect-ratio: ", shape, ") and (max-width: ", w + 32,
                                      "px) calc(100vw - 2em), (min-aspect-ratio: ", shape,
                                      ") and (max-height: ", h * 5 / 4, "px) calc(80vh * ", w,
                                      " / ", h, "), ", w, "px"));
    EXPECT_EQ(SizeOfImage(small_file), *c.small);
  }
}

// Sets a file's time to noon, local time, of the given day.
void SetDate(const std::filesystem::path& path, int year, int month, int day) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  SetModificationTime(path, std::mktime(&local));
}

TEST_F(PagesTest, EachSwitchChangesWhatItShould) {
  Picture("pic.jpg", 40, 30);
  Text("a.txt");
  Text("b.txt");
  SetDate(folder_ / "pic.jpg", 2021, 3, 4);
  SetDate(folder_ / "a.txt", 2021, 3, 4);
  using Check = std::function<void(const std::string& with, const std::string& without)>;
  auto count = [](const std::string& html, const std::string& tag, const std::string& cls) {
    return FindTagsWithClass(html, tag, cls).size();
  };
  struct Case {
    std::string option;
    Check check;
  } cases[] = {
      {"/L",
       [&](const std::string& with, const std::string& without) {
         auto files = FindTagsWithClass(with, "p", "files");
         ASSERT_EQ(files.size(), 1u);
         EXPECT_EQ(FindTagsWithClass(files[0].inner, "span", "entry").size(), 2u);
         EXPECT_EQ(std::regex_search(files[0].inner, std::regex("^\\s*<span[^\\n]*</span><br>\\n"
                                                                "<span[^\\n]*</span><br>\\n$")),
                   true)
             << files[0].inner;
         EXPECT_EQ(without.find("<br>"), std::string::npos);
       }},
      {"/Q",
       [&](const std::string& with, const std::string& without) {
         auto titles = FindTagsWithClass(with, "span", "title");
         ASSERT_EQ(titles.size(), 1u);
         EXPECT_EQ(titles[0].inner, "pic.jpg");
         EXPECT_EQ(count(without, "span", "title"), 0u);
       }},
      {"/A1",
       [&](const std::string& with, const std::string& without) {
         auto dates = FindTagsWithClass(with, "span", "date");
         ASSERT_EQ(dates.size(), 3u);  // every entry
         EXPECT_EQ(dates[0].inner, "2021/03/04");
         EXPECT_EQ(count(without, "span", "date"), 0u);
       }},
      {"/A2",
       [&](const std::string& with, const std::string&) {
         EXPECT_EQ(FindTagsWithClass(with, "span", "date").at(0).inner, "03/04/2021");
       }},
      {"/C",
       [&](const std::string& with, const std::string& without) {
         EXPECT_TRUE(FindTags(with, "body").at(0).HasClass("center"));
         EXPECT_FALSE(FindTags(without, "body").at(0).HasClass("center"));
       }},
      {"/I",
       [&](const std::string& with, const std::string& without) {
         auto info = FindTagsWithClass(with, "span", "info");
         ASSERT_EQ(info.size(), 1u);  // the image only
         EXPECT_TRUE(std::regex_match(info[0].inner, std::regex("40\xC3\x97"
                                                                "30, [0-9.]+ (B|KB)")))
             << info[0].inner;
         EXPECT_EQ(count(without, "span", "info"), 0u);
       }},
      {"/S3",
       [&](const std::string& with, const std::string& without) {
         EXPECT_NE(with.find("grid-template-columns:repeat(3,"), std::string::npos);
         EXPECT_NE(without.find("grid-template-columns:repeat(4,"), std::string::npos);
       }},
      {"/R",
       [&](const std::string& with, const std::string& without) {
         auto relative = Targets(with);
         auto absolute = Targets(without);
         ASSERT_EQ(relative.size(), absolute.size());
         for (std::size_t i = 0; i < relative.size(); ++i) {
           EXPECT_EQ(absolute[i], FileUrl(folder_ / relative[i]));
         }
         EXPECT_EQ(FindTags(with, "img").at(0).Get("src").substr(0, 11), "ruk_thumbs/");
         EXPECT_EQ(PercentDecode(FindTags(without, "img").at(0).Get("src")),
                   FileUrl(folder_ / FindTags(with, "img").at(0).Get("src")));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    std::vector<std::string> base = {"Index", "/P20"};
    Generate(base);
    std::string without = Page("Index.HTM");
    base.push_back(c.option);
    Generate(base);
    c.check(Page("Index.HTM"), without);
  }
}

TEST_F(PagesTest, OnlyAllListsFoldersAndNeverTheThumbnailFolder) {
  Picture("p.jpg");
  std::filesystem::create_directory(folder_ / "album one");
  Generate({"Index", "ALL", "/P20", "/R"});
  std::string html = Page("Index.HTM");
  auto targets = Targets(html);
  EXPECT_NE(std::find(targets.begin(), targets.end(), "album one/"), targets.end());
  for (const auto& t : targets) EXPECT_NE(t, "ruk_thumbs/");
  Generate({"Index", "/P20", "/R"});
  targets = Targets(Page("Index.HTM"));
  EXPECT_EQ(std::find(targets.begin(), targets.end(), "album one/"), targets.end());
}

TEST_F(PagesTest, OddNamesAreEscapedAndTheirLinksNameTheFile) {
  const std::string kShownInstead = "\xEF\xBF\xBD";
  struct Odd {
    std::string name;
    std::string shown;  // as the page shows it; empty: as it is
  };
  std::vector<Odd> texts = {
      {"a b.txt", ""},
      {"x<y>z.txt", ""},
      {"R&D.txt", ""},
      {"say \"hi\".txt", ""},
      {"it's.txt", ""},
      {"#1.txt", ""},
      {"100%.txt", ""},
      {"why?.txt", ""},
      {"a:b.txt", ""},
      {"日本語.txt", ""},
      {"&amp;.txt", ""},
      {"עברית.txt", ""},  // right to left, but no control: as it is
      {"bad\xFF\xFE.txt", Cat("bad", kShownInstead, kShownInstead, ".txt")},
      {"tab\there.txt", Cat("tab", kShownInstead, "here.txt")},
      {"next\xC2\x85line.txt", Cat("next", kShownInstead, "line.txt")},  // U+0085
      {"non\xEF\xBF\xBF"
       "char.txt",
       Cat("non", kShownInstead, "char.txt")},  // U+FFFF
      {"non\xEF\xB7\x90"
       "char2.txt",
       Cat("non", kShownInstead, "char2.txt")},  // U+FDD0
      {"non\xF0\x9F\xBF\xBE"
       "char3.txt",
       Cat("non", kShownInstead, "char3.txt")},                                    // U+1FFFE
      {"evil\xE2\x80\xAEtxt.exe.txt", Cat("evil", kShownInstead, "txt.exe.txt")},  // U+202E
      {"iso\xE2\x81\xA7late.txt", Cat("iso", kShownInstead, "late.txt")},          // U+2067
  };
  std::vector<std::string> pictures = {"odd &#% it's.jpg", "odd &#%?<>.jpg",
                                       "say \"cheese\" & <it's>.jpg"};
  // What the system cannot name is left out; the rest is the same on every system.
  std::erase_if(texts, [](const Odd& odd) { return !testing::SystemTakesName(odd.name); });
  std::erase_if(pictures, [](const std::string& name) { return !testing::SystemTakesName(name); });
  for (const auto& odd : texts) Text(odd.name);
  for (const auto& name : pictures) Picture(name);
  for (bool relative : {true, false}) {
    SCOPED_TRACE(relative ? "relative" : "absolute");
    std::vector<std::string> args = {"Index", "/P20", "/Q", "/L"};
    if (relative) args.push_back("/R");
    Generate(args);
    std::string html = Page("Index.HTM");
    EXPECT_TRUE(testing::IsValidUTF8(html));
    for (const char* raw : {"\xC2\x85", "\xEF\xBF\xBF", "\xE2\x80\xAE", "\xE2\x81\xA7"}) {
      EXPECT_EQ(html.find(raw), std::string::npos) << PercentEncode(raw, false);
    }
    std::string prefix = relative ? "" : FileUrl(folder_.path()) + "/";
    std::vector<Odd> all = texts;
    for (const auto& name : pictures) all.push_back({name, ""});
    for (const auto& odd : all) {
      SCOPED_TRACE(odd.name);
      std::vector<Tag> links;
      for (Tag& a : FindTags(html, "a")) {
        std::string href = a.Get("href");
        EXPECT_EQ(href.find_first_of(" <>\"'#?&"), std::string::npos) << href;
        if (PercentDecode(href) == prefix + odd.name) links.push_back(a);
      }
      ASSERT_EQ(links.size(), 1u);
      if (!odd.name.ends_with(".txt")) continue;  // the image's link holds its thumbnail
      EXPECT_EQ(StripTags(links[0].inner), odd.shown.empty() ? odd.name : odd.shown);
    }
    auto images = FindTags(html, "img");
    auto titles = FindTagsWithClass(html, "span", "title");
    ASSERT_EQ(images.size(), pictures.size());
    ASSERT_EQ(titles.size(), pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      SCOPED_TRACE(pictures[i]);
      EXPECT_EQ(images[i].Get("alt"), pictures[i]);
      EXPECT_EQ(StripTags(titles[i].inner), pictures[i]);
      EXPECT_EQ(titles[i].inner.find_first_of("<>\"'"), std::string::npos) << titles[i].inner;
      std::string src = PercentDecode(images[i].Get("src"));
      std::filesystem::path thumbnail = relative ? folder_ / src : PathOfFileUrl(src);
      EXPECT_TRUE(std::filesystem::exists(thumbnail)) << src;
    }
  }
}

TEST(FolderLinks, AbsoluteFolderOfEitherSystem) {
  struct Case {
    std::string folder;
    std::string url;
  } cases[] = {
      {"/home/a b/写真", "file:///home/a%20b/%E5%86%99%E7%9C%9F/"},
      {"/", "file:///"},
      {"/odd\\name", "file:///odd%5Cname/"},  // a POSIX name may hold "\"
      {"C:\\Users\\a b\\写真", "file:///C:/Users/a%20b/%E5%86%99%E7%9C%9F/"},
      {"d:\\", "file:///d:/"},
      {"\\\\?\\C:\\long", "file:///C:/long/"},
      {"\\\\host\\share\\x", "file://host/share/x/"},
      {"\\\\?\\UNC\\host\\share", "file://host/share/"},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderURL(c.folder), c.url) << c.folder;
}

}  // namespace
}  // namespace rukt::generator
