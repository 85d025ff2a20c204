// The index and tour pages built in memory from listed files, as the run hands them over.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "generator/html.h"
#include "support.h"

namespace rukt::generator {
namespace {

using testing::Cat;
using testing::FindTags;
using testing::FindTagsWithClass;
using testing::StripTags;
using testing::Tag;

ListedFile Listed(const std::string& name, EntryKind kind) {
  ListedFile file;
  file.entry.name = name;
  file.entry.kind = kind;
  file.entry.size = 188'518;  // 184.1 KB
  if (kind == EntryKind::kImage) {
    file.pixels = Size{3000, 2000};
    file.thumbnail = name + ".t.jpg";
    file.thumbnail_size = Size{150, 100};
  }
  return file;
}
ListedFile Image(const std::string& name) { return Listed(name, EntryKind::kImage); }
ListedFile Text(const std::string& name) { return Listed(name, EntryKind::kFile); }
ListedFile Folder(const std::string& name) { return Listed(name, EntryKind::kFolder); }

std::vector<std::string> Names(const std::vector<ListedFile>& files) {
  std::vector<std::string> names;
  for (const ListedFile& file : files) names.push_back(file.entry.name);
  return names;
}

// The names an index shows, by where it shows them.
struct Shown {
  std::vector<std::string> folders, files, grid;
  friend bool operator==(const Shown&, const Shown&) = default;
};
Shown ShownOn(const std::string& html) {
  Shown shown;
  auto names = [](const std::string& block) {
    std::vector<std::string> out;
    for (const Tag& a : FindTags(block, "a")) out.push_back(StripTags(a.inner));
    return out;
  };
  for (const Tag& p : FindTagsWithClass(html, "p", "folders")) shown.folders = names(p.inner);
  for (const Tag& p : FindTagsWithClass(html, "p", "files")) shown.files = names(p.inner);
  for (const Tag& img : FindTags(html, "img")) shown.grid.push_back(img.Get("alt"));
  return shown;
}
std::ostream& operator<<(std::ostream& out, const Shown& shown) {
  auto list = [&](const char* label, const std::vector<std::string>& names) {
    out << label << ":";
    for (const std::string& name : names) out << " " << name;
    out << "; ";
  };
  list("folders", shown.folders);
  list("files", shown.files);
  list("grid", shown.grid);
  return out;
}

TEST(IndexModel, FoldersThenOtherFilesThenTheGridEachInItsOrder) {
  Options options;
  options.thumb_size = 100;
  options.type_code = "ALL";
  std::vector<ListedFile> files = {Image("a1.jpg"), Text("a2.txt"), Folder("b album"),
                                   Image("b3.png"), Text("c4.txt"), Folder("d trips"),
                                   Image("e5.gif")};
  OrderForIndex(options, &files);
  EXPECT_EQ(Names(files), (std::vector<std::string>{"b album", "d trips", "a2.txt", "c4.txt",
                                                    "a1.jpg", "b3.png", "e5.gif"}));
  PageContext context{&options, "", "photos"};
  std::string html = StarPage(context, files, nullptr);
  EXPECT_EQ(
      ShownOn(html),
      (Shown{{"b album/", "d trips/"}, {"a2.txt", "c4.txt"}, {"a1.jpg", "b3.png", "e5.gif"}}));
  // One grid, not fragments of it between the text entries.
  EXPECT_EQ(FindTagsWithClass(html, "div", "grid").size(), 1u);
  EXPECT_LT(html.find("class=\"folders\""), html.find("class=\"files\""));
  EXPECT_LT(html.find("class=\"files\""), html.find("class=\"grid\""));

  // Without thumbnails the images are entries by name among the other files.
  options.thumb_size = 0;
  std::vector<ListedFile> plain = {Image("a1.jpg"), Folder("b album"), Text("c4.txt")};
  OrderForIndex(options, &plain);
  EXPECT_EQ(ShownOn(StarPage(context, plain, nullptr)),
            (Shown{{"b album/"}, {"a1.jpg", "c4.txt"}, {}}));
}

TEST(IndexModel, CaptionsStackTheirValuesAndNeverBreakInsideOne) {
  Options options;
  options.thumb_size = 100;
  options.titles = true;
  options.date = DateForm::kYearFirst;
  options.image_info = true;
  ListedFile image = Image("p.jpg");
  image.captured = CaptureDate{2023, 7, 9};
  PageContext context{&options, "", "photos"};
  std::string html = StarPage(context, std::vector<ListedFile>{image}, nullptr);
  auto captions = FindTags(html, "figcaption");
  ASSERT_EQ(captions.size(), 1u);
  EXPECT_EQ(FindTagsWithClass(captions[0].inner, "span", "title").at(0).inner, "p.jpg");
  EXPECT_EQ(FindTagsWithClass(captions[0].inner, "span", "date").at(0).inner, "2023/07/09");
  EXPECT_EQ(FindTagsWithClass(captions[0].inner, "span", "info").at(0).inner,
            "3000\xC3\x97"
            "2000, 184.1 KB");
  EXPECT_NE(html.find("figcaption span{display:block}"), std::string::npos);
  EXPECT_NE(html.find(".date,.info{color:#555;font-size:.9em;white-space:nowrap}"),
            std::string::npos);
}

TEST(IndexModel, GridKeepsItsColumnsWhereTheyFitAndWrapsBelow) {
  struct Case {
    int per_row;
    int thumb_width;
    bool info;
    std::string columns;  // the wide rule
    std::string narrow;   // the media query below which cells wrap
    std::string cells;    // the wrapping cells: pictures shrink by a third at most
  } cases[] = {
      {4, 150, false, "repeat(4,minmax(0,150px))", "(max-width:696px)", "min(100px,100%)"},
      {1, 150, false, "repeat(1,minmax(0,150px))", "(max-width:198px)", "min(100px,100%)"},
      // Captions with sizes need more room than a small thumbnail.
      {3, 40, true, "repeat(3,minmax(0,160px))", "(max-width:560px)", "min(160px,100%)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    Options options;
    options.thumb_size = 100;
    options.per_row = c.per_row;
    options.image_info = c.info;
    ListedFile image = Image("p.jpg");
    image.thumbnail_size = Size{c.thumb_width, 100};
    std::string html =
        StarPage(PageContext{&options, "", "x"}, std::vector<ListedFile>{image}, nullptr);
    EXPECT_NE(html.find("grid-template-columns:" + c.columns), std::string::npos) << html;
    std::size_t media = html.find("@media " + c.narrow);
    ASSERT_NE(media, std::string::npos) << html;
    EXPECT_NE(html.find("repeat(auto-fill,minmax(" + c.cells + ",1fr))", media), std::string::npos);
  }
}

TEST(IndexModel, SplitPagesCountRowsOfImagesAfterTheListsOnTheFirst) {
  struct Case {
    std::string label;
    bool thumbnails;
    std::vector<ListedFile> files;
    std::vector<std::size_t> starts;
  } cases[] = {
      // Rows of 2 images, 2 rows a page: 4 images a page after the lists.
      {"mixed",
       true,
       {Folder("f"), Text("t1"), Text("t2"), Image("1"), Image("2"), Image("3"), Image("4"),
        Image("5"), Image("6"), Image("7"), Image("8"), Image("9")},
       {0, 7, 11}},
      {"lists only",
       true,
       {Folder("f"), Text("t1"), Text("t2"), Text("t3"), Text("t4"), Text("t5")},
       {0}},
      {"exactly full", true, {Image("1"), Image("2"), Image("3"), Image("4")}, {0}},
      {"empty", true, {}, {0}},
      // Without thumbnails there is no grid: rows of entries.
      {"no thumbnails",
       false,
       {Folder("f"), Text("t1"), Text("t2"), Image("1"), Image("2")},
       {0, 4}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    Options options;
    options.rows_per_page = 2;
    options.per_row = 2;
    options.thumb_size = c.thumbnails ? 100 : 0;
    OrderForIndex(options, &c.files);
    EXPECT_EQ(IndexPageStarts(options, c.files), c.starts);
  }
  Options unsplit;
  unsplit.thumb_size = 100;
  std::vector<ListedFile> many(50, Image("x"));
  EXPECT_EQ(IndexPageStarts(unsplit, many), std::vector<std::size_t>{0});
}

// What a page bar offers, in order: link texts, and the current page in brackets.
std::string Bar(const std::string& html) {
  auto bars = FindTagsWithClass(html, "nav", "pages");
  if (bars.empty()) return "";
  std::string out;
  std::string inner = bars[0].inner;
  for (std::size_t pos = inner.find('<'); pos != std::string::npos; pos = inner.find('<', pos)) {
    std::size_t end = inner.find('>', pos);
    std::string tag = inner.substr(pos, end - pos + 1);
    std::size_t close = inner.find("</", end);
    std::string text = inner.substr(end + 1, close - end - 1);
    pos = inner.find('>', close) + 1;
    if (!out.empty()) out += ' ';
    if (tag.starts_with("<a")) {
      out += text + "=" + FindTags(tag + "</a>", "a").at(0).Get("href").substr(1, 3);
    } else if (tag.find("current") != std::string::npos) {
      out += "[" + text + "]";
    } else {
      out += "(" + text + ")";  // not a link: the ends of the series, or a gap
    }
  }
  return out;
}

TEST(IndexModel, PageBarHasFirstPreviousNumbersNextLast) {
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back(Cat("P", i < 10 ? "00" : "0", i, ".HTM"));
  struct Case {
    std::size_t count;
    std::size_t index;
    std::string bar;  // link text=page number in its name
  } cases[] = {
      {3, 0, "最初=000 (前へ) [1] 2=001 3=002 次へ=001 最後=002"},
      {3, 2, "最初=000 前へ=001 1=000 2=001 [3] (次へ) 最後=002"},
      {9, 4,
       "最初=000 前へ=003 1=000 2=001 3=002 4=003 [5] 6=005 7=006 8=007 9=008 次へ=005 最後=008"},
      // A long series shows the numbers around this page, the first and the last.
      {12, 6,
       "最初=000 前へ=005 1=000 (…) 5=004 6=005 [7] 8=007 9=008 (…) 12=011 次へ=007 最後=011"},
      {12, 0, "最初=000 (前へ) [1] 2=001 3=002 (…) 12=011 次へ=001 最後=011"},
      {12, 10, "最初=000 前へ=009 1=000 (…) 9=008 10=009 [11] 12=011 次へ=011 最後=011"},
  };
  Options options;
  options.rows_per_page = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(Cat(c.count, " pages, at ", c.index));
    std::span<const std::string> pages(names.data(), c.count);
    Navigation navigation{pages, c.index};
    std::string html = StarPage(PageContext{&options, "", "x"}, {}, &navigation);
    EXPECT_EQ(Bar(html), c.bar);
    // Above and below, each with a name of its own; the arrow keys page as in a tour.
    auto bars = FindTagsWithClass(html, "nav", "pages");
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_FALSE(bars[0].Get("aria-label").empty());
    EXPECT_FALSE(bars[1].Get("aria-label").empty());
    EXPECT_NE(bars[0].Get("aria-label"), bars[1].Get("aria-label"));
    EXPECT_NE(html.find("ArrowLeft"), std::string::npos);
    // Browsers and crawlers find the neighbours in the head too.
    auto links = FindTags(html.substr(0, html.find("</head>")), "link");
    std::vector<std::string> rels;
    for (const Tag& link : links) {
      if (link.Get("rel") != "icon") rels.push_back(link.Get("rel") + " " + link.Get("href"));
    }
    std::vector<std::string> expected;
    if (c.index > 0) expected.push_back("prev " + names[c.index - 1]);
    if (c.index + 1 < c.count) expected.push_back("next " + names[c.index + 1]);
    EXPECT_EQ(rels, expected);
  }
}

// On every page of a long series the bar counts from the first page to the last, with the
// pages around this one, and puts "…" exactly where numbers are left out: never between
// neighbours, also where the window of numbers reaches either end.
TEST(IndexModel, PageBarLeavesOutNumbersOnlyBehindAGap) {
  constexpr std::size_t kCount = 12;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < kCount; ++i)
    names.push_back(Cat("P", i < 10 ? "00" : "0", i, ".HTM"));
  Options options;
  options.rows_per_page = 1;
  for (std::size_t here = 0; here < kCount; ++here) {
    SCOPED_TRACE(Cat("at page ", here + 1));
    Navigation navigation{names, here};
    std::string bar = Bar(StarPage(PageContext{&options, "", "x"}, {}, &navigation));
    std::vector<int> numbers;  // 0 for a gap
    std::istringstream words(bar);
    for (std::string word; words >> word;) {
      if (word == "(…)") {
        numbers.push_back(0);
      } else if (word.front() == '[') {
        EXPECT_EQ(word, Cat("[", here + 1, "]"));
        numbers.push_back(static_cast<int>(here + 1));
      } else if (word.front() >= '0' && word.front() <= '9') {
        numbers.push_back(std::stoi(word));
      }
    }
    ASSERT_GE(numbers.size(), 2u) << bar;
    EXPECT_EQ(numbers.front(), 1) << bar;
    EXPECT_EQ(numbers.back(), static_cast<int>(kCount)) << bar;
    for (std::size_t i = 1; i + 1 < numbers.size(); ++i) {
      if (numbers[i] == 0) {
        EXPECT_GT(numbers[i + 1] - numbers[i - 1], 1) << "a gap between neighbours: " << bar;
      } else if (numbers[i - 1] != 0) {
        EXPECT_EQ(numbers[i] - numbers[i - 1], 1) << "numbers left out without a gap: " << bar;
      }
    }
    for (int near = static_cast<int>(here) - 1; near <= static_cast<int>(here) + 3; ++near) {
      if (near < 1 || near > static_cast<int>(kCount)) continue;
      EXPECT_NE(std::find(numbers.begin(), numbers.end(), near), numbers.end())
          << near << " is near: " << bar;
    }
  }
}

TEST(TourModel, PagesAtTheEndsOfTheRing) {
  const std::vector<std::string> names = {"TOUR000.HTM", "TOUR001.HTM", "TOUR002.HTM"};
  ListedFile viewed = Image("a b.jpg");
  viewed.viewing = "a_b.v.jpg";
  viewed.viewing_size = Size{1600, 1067};
  ListedFile original = Image("gif anim.gif");  // no viewing image: the original is shown
  original.pixels = Size{320, 200};
  ListedFile text = Text("notes.txt");
  struct Case {
    const ListedFile* file;
    std::size_t count;
    std::size_t index;
    std::string previous, next, position;
  } cases[] = {
      {&viewed, 3, 0, "TOUR002.HTM", "TOUR001.HTM", "1 / 3"},
      {&original, 3, 2, "TOUR001.HTM", "TOUR000.HTM", "3 / 3"},
      {&text, 3, 1, "TOUR000.HTM", "TOUR002.HTM", "2 / 3"},
      {&viewed, 1, 0, "", "", "1 / 1"},  // alone: no way to go
  };
  Options options;
  options.form = LinkForm::kRing;
  options.date = DateForm::kMonthFirst;
  options.image_info = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file->entry.name + " " + c.position);
    // Absolute links asked for or not, a tour links relatively.
    PageContext context{&options, "file:///somewhere/else/", "photos"};
    Navigation navigation{std::span<const std::string>(names.data(), c.count), c.index};
    std::string html = TourPage(context, c.file, navigation);
    EXPECT_EQ(html.find("file:"), std::string::npos);
    EXPECT_EQ(FindTags(html, "title").at(0).inner, EscapeHTML(c.file->entry.name));
    EXPECT_EQ(FindTags(html, "h1").at(0).inner, EscapeHTML(c.file->entry.name));
    EXPECT_EQ(FindTagsWithClass(html, "span", "pos").at(0).inner, c.position);
    auto prev = FindTagsWithClass(html, "a", "prev");
    auto next = FindTagsWithClass(html, "a", "next");
    std::string head = html.substr(0, html.find("</head>"));
    if (c.previous.empty()) {
      EXPECT_TRUE(prev.empty() && next.empty());
      EXPECT_EQ(head.find("rel=\"prev\""), std::string::npos);
      EXPECT_EQ(html.find("<script>"), std::string::npos);
    } else {
      EXPECT_EQ(prev.at(0).Get("href"), c.previous);
      EXPECT_EQ(next.at(0).Get("href"), c.next);
      EXPECT_NE(head.find("<link rel=\"prev\" href=\"" + c.previous + "\">"), std::string::npos);
      EXPECT_NE(head.find("<link rel=\"next\" href=\"" + c.next + "\">"), std::string::npos);
      // The arrow keys follow those links; the page works without the script.
      EXPECT_NE(html.find("ArrowLeft"), std::string::npos);
    }
    auto images = FindTags(html, "img");
    auto links = testing::Hrefs(html);
    if (c.file == &text) {
      EXPECT_TRUE(images.empty());
      EXPECT_EQ(links, std::multiset<std::string>{"notes.txt"});
      EXPECT_EQ(FindTagsWithClass(html, "span", "info").at(0).inner, "184.1 KB");
      EXPECT_EQ(FindTagsWithClass(html, "span", "date").size(), 1u);
      continue;
    }
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(links, std::multiset<std::string>{c.file->entry.name});  // the original
    if (c.file == &viewed) {
      EXPECT_EQ(images[0].Get("src"), "ruk_thumbs/a_b.v.jpg");
      EXPECT_EQ(images[0].Get("width"), "1600");
      EXPECT_EQ(images[0].Get("height"), "1067");
    } else {
      EXPECT_EQ(images[0].Get("src"), "gif%20anim.gif");
      EXPECT_EQ(images[0].Get("width"), "320");
      EXPECT_EQ(images[0].Get("height"), "200");
    }
    EXPECT_TRUE(FindTagsWithClass(html, "span", "info").at(0).inner.ends_with(", 184.1 KB"));
  }
}

TEST(IndexModel, HighDensityThumbnailsKeepTheirShownSize) {
  Options options;
  options.thumb_size = 100;
  ListedFile sharp = Image("sharp.jpg");
  sharp.thumbnail_2x = "sharp.t2.jpg";
  ListedFile plain = Image("plain.jpg");
  std::string html =
      StarPage(PageContext{&options, "", "x"}, std::vector<ListedFile>{plain, sharp}, nullptr);
  auto images = FindTags(html, "img");
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].attributes.count("srcset"), 0u);
  EXPECT_EQ(images[1].Get("srcset"), "ruk_thumbs/sharp.jpg.t.jpg 1x, ruk_thumbs/sharp.t2.jpg 2x");
  for (const Tag& img : images) {
    EXPECT_EQ(img.Get("width"), "150");
    EXPECT_EQ(img.Get("height"), "100");
  }
  // Absolute links reach both copies.
  std::string absolute =
      StarPage(PageContext{&options, "file:///p/", "x"}, std::vector<ListedFile>{sharp}, nullptr);
  EXPECT_EQ(FindTags(absolute, "img").at(0).Get("srcset"),
            "file:///p/ruk_thumbs/sharp.jpg.t.jpg 1x, file:///p/ruk_thumbs/sharp.t2.jpg 2x");
}

}  // namespace
}  // namespace rukt::generator
