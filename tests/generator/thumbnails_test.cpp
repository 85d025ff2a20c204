#include "generator/thumbnails.h"

#include <gtest/gtest.h>

#include <new>
#include <set>

#include "generator/image.h"
#include "generator/listing.h"
#include "support.h"

namespace rukt::generator {
namespace {

using testing::Cat;
using testing::DecodeFile;
using testing::FindTags;
using testing::GifBytes;
using testing::JpegBytes;
using testing::PercentDecode;
using testing::PixelAt;
using testing::QuadrantImage;
using testing::ReadBytes;
using testing::RunGenerator;
using testing::Tag;
using testing::TempFolder;
using testing::WriteBytes;

constexpr std::string_view kThumbs = "ruk_thumbs";

// The thumbnail a page shows for `source`, with its declared size.
struct Shown {
  std::filesystem::path file;
  int width = 0;
  int height = 0;
};

std::optional<Shown> ShownThumbnail(const TempFolder& folder, const std::string& page,
                                    const std::string& source) {
  std::string html = ReadBytes(folder / page);
  for (const Tag& img : FindTags(html, "img")) {
    if (img.Get("alt") != source) continue;
    return Shown{folder / PercentDecode(img.Get("src")), std::stoi(img.Get("width")),
                 std::stoi(img.Get("height"))};
  }
  return std::nullopt;
}

bool Near(std::array<std::uint8_t, 4> got, std::array<std::uint8_t, 3> want) {
  for (std::size_t c = 0; c < 3; ++c) {
    if (std::abs(int{got[c]} - int{want[c]}) > 60) return false;
  }
  return true;
}

TEST(ThumbnailSizeRule, HeightAloneOrBothBound) {
  struct Case {
    Size image;
    ThumbnailSettings settings;
    Size expected;
  } cases[] = {
      {{800, 600}, {100, false}, {133, 100}}, {{800, 600}, {100, true}, {100, 75}},
      {{600, 800}, {100, false}, {75, 100}},  {{600, 800}, {100, true}, {75, 100}},
      {{3000, 100}, {50, true}, {50, 2}},     {{3000, 100}, {50, false}, {1500, 50}},
      {{3000, 10}, {50, true}, {50, 1}},      {{60, 40}, {100, true}, {60, 40}},
  };
  for (const Case& c : cases) {
    Size got = ThumbnailSize(c.image, c.settings);
    EXPECT_EQ(got, c.expected) << c.image.width << "x" << c.image.height << " /P" << c.settings.size
                               << (c.settings.bound_both ? " /M" : "");
  }
}

TEST(ThumbnailSizeRule, TwiceTheSizeOnlyWhenItIsSharper) {
  struct Case {
    Size image;
    ThumbnailSettings settings;
    std::optional<Size> expected;
  } cases[] = {
      {{800, 600}, {100, false}, Size{267, 200}}, {{3000, 2000}, {100, true}, Size{200, 133}},
      {{240, 160}, {100, false}, Size{240, 160}},  // all the source has, half as large again
      {{180, 120}, {100, false}, std::nullopt},    // hardly sharper than the thumbnail
      {{150, 100}, {100, false}, std::nullopt},    // the thumbnail is the source's size
      {{3000, 10}, {50, true}, Size{100, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DoubleThumbnailSize(c.image, c.settings), c.expected)
        << c.image.width << "x" << c.image.height << " /P" << c.settings.size;
  }
}

TEST(ThumbnailSizeRule, ViewingImagesFitTheBoxNeverEnlarged) {
  struct Case {
    Size image;
    Size expected;
  } cases[] = {
      {{3000, 2000}, {1600, 1067}}, {{2000, 3000}, {1067, 1600}}, {{1600, 1600}, {1600, 1600}},
      {{800, 600}, {800, 600}},     {{4000, 100}, {1600, 40}},
  };
  for (const Case& c : cases) EXPECT_EQ(ViewingSize(c.image), c.expected) << c.image.width;
}

TEST(ThumbnailSizeRule, TheSmallViewingCopyOnlyWhereItIsSmaller) {
  struct Case {
    Size image;
    std::optional<Size> expected;
  } cases[] = {
      {{3000, 2000}, Size{800, 533}}, {{1000, 1500}, Size{533, 800}}, {{801, 100}, Size{800, 100}},
      {{800, 600}, std::nullopt},     {{300, 800}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SmallViewingSize(c.image), c.expected) << c.image.width;
}

TEST(ThumbnailNames, TheSourceIsReadBackFromOurNamesOnly) {
  const ThumbnailSettings p100{100, false};
  const ThumbnailSettings p40m{40, true};
  const std::string long_name = std::string(250, 'x') + ".jpg";
  struct Case {
    std::string name;
    std::optional<std::string> source;
  } cases[] = {
      {ThumbnailStem("a.jpg", p100) + ".jpg", "a.jpg"},
      {DoubleThumbnailStem("b c.png", p40m) + ".png", "b c.png"},
      {ViewingStem("photo.2024.jpg") + ".jpg", "photo.2024.jpg"},
      {SmallViewingStem("photo.2024.jpg") + ".png", "photo.2024.jpg"},
      {SmallViewingStem(long_name) + ".jpg", ""},
      {"a.jpg.v900.jpg", std::nullopt},
      {ThumbnailStem(long_name, p100) + ".jpg", ""},
      {ViewingStem(long_name) + ".png", ""},
      {"holiday.2024.jpg", "holiday"},  // a name of our form: only the record inside tells
      {"a.jpg.100.gif", std::nullopt},
      {"a.jpg.100x.jpg", std::nullopt},
      {"a.jpg.jpg", std::nullopt},
      {".100.jpg", std::nullopt},
      {"notes.txt", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ProductSource(c.name), c.source) << c.name;
  EXPECT_LE(ViewingStem(long_name).size() + 4, 255u);
  EXPECT_NE(ViewingStem("a.jpg"), SmallViewingStem("a.jpg"));
  EXPECT_NE(ThumbnailStem(long_name, p100), ThumbnailStem(long_name + "x", p100));
}

TEST(ThumbnailReferences, LinksIntoTheThumbnailFolder) {
  std::string html =
      R"(<img src="ruk_thumbs/a%20b.jpg.100.jpg" srcset="ruk_thumbs/a%20b.jpg.100.jpg 1x, )"
      R"(ruk_thumbs/a%20b.jpg.100-2x.jpg 2x"><a href="file:///x/ruk_thumbs/y/ruk_thumbs/c.jpg">)"
      R"(<a href="ruk_thumbs/sub/d.jpg">ruk_thumbs/</a>)";
  std::vector<std::string> want = {"a b.jpg.100.jpg", "a b.jpg.100.jpg", "a b.jpg.100-2x.jpg",
                                   "c.jpg"};
  EXPECT_EQ(ThumbnailReferences(html), want);
}

// A page read a piece at a time gives the same names wherever its pieces end.
TEST(ThumbnailReferences, LinksCutBetweenPiecesAreFoundWhole) {
  const std::string long_link = "ruk_thumbs/" + std::string(800, 'x') + ".jpg.100.jpg";
  std::string html = R"(<p>ruk_thumbs</p><img src="ruk_thumbs/a%20b.jpg.100.jpg">)" + long_link +
                     R"( <a href="file:///x/ruk_thumbs/y/ruk_thumbs/c.jpg">ruk_thumbs/ruk_thumbs/)"
                     R"(d.jpg.100.jpg" ruk_thumbs/e.jpg.v1600.jpg)";
  const std::vector<std::string> want = {"a b.jpg.100.jpg", "c.jpg", "d.jpg.100.jpg",
                                         "e.jpg.v1600.jpg"};
  EXPECT_EQ(ThumbnailReferences(html), want);
  for (std::size_t piece = 1; piece <= 40; ++piece) {
    ThumbnailReferenceReader reader;
    for (std::size_t at = 0; at < html.size(); at += piece) reader.Add(html.substr(at, piece));
    EXPECT_EQ(reader.Finish(), want) << "pieces of " << piece;
  }
}

// The tidy reads each page of ours in pieces of a megabyte: a link across the border of
// two still keeps its file.
TEST(Thumbnails, TidyFindsLinksAcrossThePiecesOfALargePage) {
  TempFolder folder;
  WriteBytes(folder / "a.jpg", JpegBytes(QuadrantImage(40, 40)));
  ASSERT_EQ(RunGenerator(folder.path(), {"Other", "/P30", "/R"}).exit_code, 0);
  std::string page = ReadBytes(folder / "Other.HTM");
  std::filesystem::remove(folder / "Other.HTM");
  const std::string link = "<img src=\"ruk_thumbs/a.jpg.30.jpg\">";
  std::string head = page.substr(0, page.find("<body"));
  head += std::string(kOwnPagePiece - head.size() - 25, ' ');  // the name is cut
  WriteBytes(folder / "other.htm", head + link);
  ASSERT_EQ(RunGenerator(folder.path(), {"Index", "/P40", "/R"}).exit_code, 0);
  EXPECT_TRUE(std::filesystem::exists(folder / kThumbs / "a.jpg.30.jpg"));
  EXPECT_TRUE(std::filesystem::exists(folder / kThumbs / "a.jpg.40.jpg"));
}

TEST(Thumbnails, SizesAndFormatsReadBackFromTheFiles) {
  Image rgba = QuadrantImage(300, 200, 4);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 150; ++x) rgba.pixels[static_cast<std::size_t>((y * 300 + x) * 4 + 3)] = 0;
  }
  struct Case {
    std::string name;
    std::string bytes;
    std::vector<std::string> switches;
    Size expected;
    std::string extension;
    std::array<std::uint8_t, 3> top_right;  // colour expected near the top right corner
  } cases[] = {
      {"wide.jpg", JpegBytes(QuadrantImage(800, 600)), {"/P100"}, {133, 100}, ".jpg", {0, 255, 0}},
      {"wide_m.jpg",
       JpegBytes(QuadrantImage(800, 600)),
       {"/P100", "/M"},
       {100, 75},
       ".jpg",
       {0, 255, 0}},
      {"tall.jpg",
       JpegBytes(QuadrantImage(600, 800)),
       {"/P100", "/M"},
       {75, 100},
       ".jpg",
       {0, 255, 0}},
      {"small.png", EncodePng(QuadrantImage(60, 40)), {"/P100"}, {60, 40}, ".jpg", {0, 255, 0}},
      {"alpha.png", EncodePng(rgba), {"/P50"}, {75, 50}, ".png", {0, 255, 0}},
      {"opaque.png",
       EncodePng(QuadrantImage(300, 200, 4)),
       {"/P50"},
       {75, 50},
       ".jpg",
       {0, 255, 0}},
      {"anim.gif",
       GifBytes(80, 60, {{255, 0, 0}, {0, 255, 0}}),
       {"/P30"},
       {40, 30},
       ".jpg",
       {255, 0, 0}},
      {"clear.gif", GifBytes(80, 60, {{0, 0, 255}}, true), {"/P30"}, {40, 30}, ".png", {0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    WriteBytes(folder / c.name, c.bytes);
    std::vector<std::string> args = {"Index"};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    args.push_back("/R");
    auto outcome = RunGenerator(folder.path(), args);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.errors;
    auto shown = ShownThumbnail(folder, "Index.HTM", c.name);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->file.parent_path(), folder / kThumbs);
    EXPECT_EQ(shown->file.extension(), c.extension);
    Image thumbnail = DecodeFile(shown->file);
    EXPECT_EQ((Size{thumbnail.width, thumbnail.height}), c.expected);
    EXPECT_EQ((Size{shown->width, shown->height}), c.expected);
    EXPECT_TRUE(Near(PixelAt(thumbnail, thumbnail.width - 2, 1), c.top_right));
    if (c.extension == ".png") {
      EXPECT_EQ(PixelAt(thumbnail, 1, 1)[3], 0);
    }
  }
}

TEST(Thumbnails, ExifOrientationIsApplied) {
  // Stored 80x40: red, green over blue, white.
  struct Case {
    int orientation;
    Size expected;
    std::array<std::uint8_t, 3> top_left;
    std::array<std::uint8_t, 3> top_right;
  } cases[] = {
      {1, {80, 40}, {255, 0, 0}, {0, 255, 0}},
      {3, {80, 40}, {255, 255, 255}, {0, 0, 255}},
      {6, {40, 80}, {0, 0, 255}, {255, 0, 0}},  // turned clockwise
      {8, {40, 80}, {0, 255, 0}, {255, 255, 255}},
      {2, {80, 40}, {0, 255, 0}, {255, 0, 0}},  // mirrored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    TempFolder folder;
    WriteBytes(folder / "o.jpg", JpegBytes(QuadrantImage(160, 80), c.orientation));
    auto outcome = RunGenerator(folder.path(), {"Index", "/P80", "/M", "/R", "/I"});
    ASSERT_EQ(outcome.exit_code, 0) << outcome.errors;
    auto shown = ShownThumbnail(folder, "Index.HTM", "o.jpg");
    ASSERT_TRUE(shown);
    Image thumbnail = DecodeFile(shown->file);
    EXPECT_EQ((Size{thumbnail.width, thumbnail.height}), c.expected);
    EXPECT_TRUE(Near(PixelAt(thumbnail, 2, 2), c.top_left));
    EXPECT_TRUE(Near(PixelAt(thumbnail, thumbnail.width - 3, 2), c.top_right));
    // The pixel size shown is that of the turned image.
    std::string expected_info = SwapsAxes(c.orientation) ? "80\xC3\x97"
                                                           "160"
                                                         : "160\xC3\x97"
                                                           "80";
    EXPECT_NE(ReadBytes(folder / "Index.HTM").find(expected_info), std::string::npos);
  }
}

TEST(Thumbnails, ManyImagesOnManyCoresEachGetTheirOwn) {
  TempFolder folder;
  constexpr int kCount = 48;
  for (int i = 0; i < kCount; ++i) {
    Image image = QuadrantImage(64, 48);
    for (std::size_t p = 0; p < image.pixels.size(); p += 3) {
      image.pixels[p] = static_cast<std::uint8_t>(i * 5);
      image.pixels[p + 1] = 128;
      image.pixels[p + 2] = static_cast<std::uint8_t>(255 - i * 5);
    }
    WriteBytes(folder / Cat("c", i, ".jpg"), JpegBytes(image));
  }
  ASSERT_EQ(RunGenerator(folder.path(), {"Index", "/P24", "/R"}).exit_code, 0);
  for (int i = 0; i < kCount; ++i) {
    auto shown = ShownThumbnail(folder, "Index.HTM", Cat("c", i, ".jpg"));
    ASSERT_TRUE(shown) << i;
    Image thumbnail = DecodeFile(shown->file);
    EXPECT_TRUE(Near(PixelAt(thumbnail, 16, 12), {static_cast<std::uint8_t>(i * 5), 128,
                                                  static_cast<std::uint8_t>(255 - i * 5)}))
        << i;
  }
}

// A progress report that runs out of memory on a worker thread costs its line, not the
// process.
TEST(Thumbnails, ProgressShortOfMemoryCostsOnlyItsLine) {
  TempFolder folder;
  std::vector<ImageJob> jobs;
  for (int i = 0; i < 8; ++i) {
    WriteBytes(folder / Cat("p", i, ".jpg"), JpegBytes(QuadrantImage(40, 40)));
    jobs.push_back({Cat("p", i, ".jpg"), 0});
  }
  GatherRequest request;
  request.folder = folder.path();
  request.thumbnails = ThumbnailSettings{20, false};
  request.progress = [](std::size_t, std::size_t) { throw std::bad_alloc(); };
  std::vector<ImageFacts> facts;
  SystemError error;
  ASSERT_TRUE(GatherImages(request, jobs, &facts, &error)) << error.text;
  for (const ImageFacts& fact : facts) EXPECT_FALSE(fact.thumbnail.empty()) << fact.error;
}

using testing::SetModificationTime;
using testing::StampOfPath;

FileStamp Stamp(const std::filesystem::path& path) { return StampOfPath(path); }

TEST(Thumbnails, SecondRunRemakesOnlyWhatChanged) {
  TempFolder folder;
  for (const char* name : {"a.jpg", "b.jpg", "c.png"}) {
    WriteBytes(folder / name, std::string(name).ends_with(".png")
                                  ? EncodePng(QuadrantImage(90, 60))
                                  : JpegBytes(QuadrantImage(90, 60)));
  }
  auto run = [&](std::vector<std::string> args) {
    auto outcome = RunGenerator(folder.path(), args);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.errors;
  };
  run({"Index", "/P30", "/R"});
  auto thumb = [&](const std::string& name) {
    auto shown = ShownThumbnail(folder, "Index.HTM", name);
    EXPECT_TRUE(shown) << name;
    return shown ? shown->file : std::filesystem::path();
  };
  std::map<std::string, FileStamp> first;
  for (const char* name : {"a.jpg", "b.jpg", "c.png"}) first[name] = Stamp(thumb(name));

  run({"Index", "/P30", "/R"});
  for (const char* name : {"a.jpg", "b.jpg", "c.png"}) {
    EXPECT_EQ(Stamp(thumb(name)).file_id, first[name].file_id) << name << " was written again";
  }

  // A newer source, even of another size, is made again; the others are left alone.
  WriteBytes(folder / "b.jpg", JpegBytes(QuadrantImage(60, 90)));
  SetModificationTime(folder / "b.jpg", first["b.jpg"].mtime_ns / 1'000'000'000 + 10);
  run({"Index", "/P30", "/R"});
  EXPECT_NE(Stamp(thumb("b.jpg")).file_id, first["b.jpg"].file_id);
  EXPECT_EQ(DecodeFile(thumb("b.jpg")).width, 20);
  EXPECT_EQ(Stamp(thumb("a.jpg")).file_id, first["a.jpg"].file_id);

  // Other size options get thumbnails of their own; those of the old options, which no
  // page shows any more, go.
  run({"Index", "/P20", "/M", "/R"});
  Image resized = DecodeFile(thumb("a.jpg"));
  EXPECT_EQ((Size{resized.width, resized.height}), (Size{20, 13}));
  EXPECT_FALSE(std::filesystem::exists(folder / kThumbs / "a.jpg.30.jpg"));
  EXPECT_TRUE(std::filesystem::exists(folder / kThumbs / "a.jpg.20m.jpg"));
}

TEST(Thumbnails, DamagedImagesAreReportedListedAndSkipped) {
  TempFolder folder;
  std::string good = JpegBytes(QuadrantImage(200, 100));
  WriteBytes(folder / "good.jpg", good);
  WriteBytes(folder / "garbage.jpg", "this is not an image at all");
  WriteBytes(folder / "cut.jpg", good.substr(0, good.size() / 2));
  WriteBytes(folder / "huge.png", testing::PngHeaderOnly(20000, 20000));
  WriteBytes(folder / "cut.gif", GifBytes(80, 60, {{255, 0, 0}}).substr(0, 40));
  WriteBytes(folder / "empty.png", "");
  const char* bad[] = {"garbage.jpg", "cut.jpg", "huge.png", "cut.gif", "empty.png"};

  auto outcome = RunGenerator(folder.path(), {"Index", "/P40", "/R"});
  EXPECT_EQ(outcome.exit_code, 1);
  std::string html = ReadBytes(folder / "Index.HTM");
  EXPECT_TRUE(ShownThumbnail(folder, "Index.HTM", "good.jpg"));
  for (const char* name : bad) {
    SCOPED_TRACE(name);
    EXPECT_NE(outcome.errors.find(std::string("ruk.exe: ") + name + ": "), std::string::npos)
        << outcome.errors;
    EXPECT_FALSE(ShownThumbnail(folder, "Index.HTM", name));
    EXPECT_NE(html.find(std::string("href=\"") + name + "\""), std::string::npos);
  }
  EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 5);
  // The thumbnail folder holds the one good thumbnail and no temporary files.
  std::vector<std::string> thumbs;
  for (const auto& item : std::filesystem::directory_iterator(folder / kThumbs)) {
    thumbs.push_back(item.path().filename().string());
  }
  std::sort(thumbs.begin(), thumbs.end());
  EXPECT_EQ(thumbs, (std::vector<std::string>{"good.jpg.40-2x.jpg", "good.jpg.40.jpg"}));
}

// The first pixel of the thumbnail the page shows for `source`.
std::array<std::uint8_t, 4> ShownColour(const TempFolder& folder, const std::string& source) {
  auto shown = ShownThumbnail(folder, "Index.HTM", source);
  EXPECT_TRUE(shown.has_value()) << source;
  if (!shown) return {};
  return PixelAt(DecodeFile(shown->file), 0, 0);
}

TEST(Thumbnails, ImageReplacedWithTheSameTimeIsMadeAgain) {
  TempFolder folder;
  Image red{30, 20, 3, std::vector<std::uint8_t>(30 * 20 * 3, 0)};
  Image blue = red;
  for (std::size_t i = 0; i < red.pixels.size(); i += 3) {
    red.pixels[i] = 255;
    blue.pixels[i + 2] = 255;
  }
  WriteBytes(folder / "photo.jpg", JpegBytes(red));
  SetModificationTime(folder / "photo.jpg", 1'600'000'000);
  ASSERT_EQ(RunGenerator(folder.path(), {"Index", "/P10", "/R"}).exit_code, 0);
  EXPECT_TRUE(Near(ShownColour(folder, "photo.jpg"), {255, 0, 0}));

  // Another file in its place, as a copy or an unpacked archive leaves it: same time.
  WriteBytes(folder / "new.jpg", JpegBytes(blue));
  SetModificationTime(folder / "new.jpg", 1'600'000'000);
  std::filesystem::rename(folder / "new.jpg", folder / "photo.jpg");
  ASSERT_EQ(RunGenerator(folder.path(), {"Index", "/P10", "/R"}).exit_code, 0);
  EXPECT_TRUE(Near(ShownColour(folder, "photo.jpg"), {0, 0, 255}));
  // Unchanged since: the thumbnail stays as it is.
  auto made = std::filesystem::last_write_time(folder / "ruk_thumbs" / "photo.jpg.10.jpg");
  FileStamp before = Stamp(folder / "ruk_thumbs" / "photo.jpg.10.jpg");
  ASSERT_EQ(RunGenerator(folder.path(), {"Index", "/P10", "/R"}).exit_code, 0);
  EXPECT_EQ(Stamp(folder / "ruk_thumbs" / "photo.jpg.10.jpg").file_id, before.file_id);
  EXPECT_EQ(made, std::filesystem::last_write_time(folder / "ruk_thumbs" / "photo.jpg.10.jpg"));
}

TEST(UsableCpus, CgroupQuotaText) {
  struct Case {
    std::string_view text;
    std::optional<unsigned> cpus;
  } cases[] = {
      {"max 100000\n", std::nullopt},
      {"200000 100000\n", 2u},
      {"150000 100000", 2u},
      {"50000 100000\n", 1u},
      {"400000", 4u},
      {"", std::nullopt},
      {"abc 100000", std::nullopt},
      {"-5 100000", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CpusFromCpuMax(c.text), c.cpus) << c.text;
}

// GatherImages on the named files of `folder`.
std::vector<ImageFacts> Gather(const TempFolder& folder, const std::vector<std::string>& names,
                               std::optional<ThumbnailSettings> thumbnails, bool viewing) {
  GatherRequest request;
  request.folder = folder.path();
  request.thumbnails = thumbnails;
  request.viewing_images = viewing;
  request.want_pixels = true;
  std::vector<ImageJob> jobs;
  for (const std::string& name : names) jobs.push_back({name, 0});
  std::vector<ImageFacts> facts;
  SystemError error;
  EXPECT_TRUE(GatherImages(request, jobs, &facts, &error)) << error.text;
  return facts;
}

Size SizeOf(const std::filesystem::path& file) {
  Image image = DecodeFile(file);
  return {image.width, image.height};
}

TEST(Thumbnails, TwiceTheSizeBesideEachThumbnail) {
  struct Case {
    std::string name;
    std::string bytes;
    ThumbnailSettings settings;
    Size single;
    std::optional<Size> twice;
  } cases[] = {
      {"big.jpg", JpegBytes(QuadrantImage(3000, 2000)), {100, true}, {100, 67}, Size{200, 133}},
      {"tall.png", EncodePng(QuadrantImage(120, 300)), {100, false}, {40, 100}, Size{80, 200}},
      {"some.jpg", JpegBytes(QuadrantImage(240, 160)), {100, false}, {150, 100}, Size{240, 160}},
      {"few.jpg", JpegBytes(QuadrantImage(180, 120)), {100, false}, {150, 100}, std::nullopt},
      {"small.gif", GifBytes(60, 40, {{0, 255, 0}}), {100, false}, {60, 40}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    WriteBytes(folder / c.name, c.bytes);
    auto facts = Gather(folder, {c.name}, c.settings, false);
    ASSERT_TRUE(facts[0].error.empty()) << facts[0].error;
    EXPECT_EQ(facts[0].thumbnail_size, c.single);
    EXPECT_EQ(SizeOf(folder / kThumbs / facts[0].thumbnail), c.single);
    EXPECT_EQ(facts[0].thumbnail_2x.empty(), !c.twice);
    if (c.twice) {
      Image twice = DecodeFile(folder / kThumbs / facts[0].thumbnail_2x);
      EXPECT_EQ((Size{twice.width, twice.height}), *c.twice);
      EXPECT_TRUE(Near(PixelAt(twice, twice.width - 3, 2), {0, 255, 0}));
    }
    EXPECT_TRUE(facts[0].viewing.empty());
  }
}

TEST(Thumbnails, ViewingImagesFittedTurnedAndNeverEnlarged) {
  Image rgba = QuadrantImage(300, 200, 4);
  rgba.pixels[3] = 0;
  struct Case {
    std::string name;
    std::string bytes;
    Size expected;
    std::string extension;  // empty: the page shows the original
    std::array<std::uint8_t, 3> top_left;
  } cases[] = {
      {"wide.jpg", JpegBytes(QuadrantImage(2400, 1200)), {1600, 800}, ".jpg", {255, 0, 0}},
      {"turned.jpg", JpegBytes(QuadrantImage(3200, 1600), 6), {800, 1600}, ".jpg", {0, 0, 255}},
      {"small.jpg", JpegBytes(QuadrantImage(400, 300)), {400, 300}, ".jpg", {255, 0, 0}},
      {"alpha.png", EncodePng(rgba), {300, 200}, ".png", {255, 0, 0}},
      {"still.gif", GifBytes(80, 60, {{0, 0, 255}}), {80, 60}, ".jpg", {0, 0, 255}},
      {"moving.gif", GifBytes(80, 60, {{0, 0, 255}, {255, 0, 0}}), {80, 60}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    WriteBytes(folder / c.name, c.bytes);
    auto facts = Gather(folder, {c.name}, std::nullopt, true);
    ASSERT_TRUE(facts[0].error.empty()) << facts[0].error;
    EXPECT_TRUE(facts[0].thumbnail.empty());
    EXPECT_EQ(facts[0].viewing_size, c.expected);
    if (c.extension.empty()) {
      EXPECT_TRUE(facts[0].viewing.empty());
      EXPECT_FALSE(std::filesystem::exists(folder / kThumbs / (ViewingStem(c.name) + ".jpg")));
      continue;
    }
    EXPECT_EQ(facts[0].viewing, ViewingStem(c.name) + c.extension);
    Image viewing = DecodeFile(folder / kThumbs / facts[0].viewing);
    EXPECT_EQ((Size{viewing.width, viewing.height}), c.expected);
    EXPECT_TRUE(Near(PixelAt(viewing, 4, 4), c.top_left));
  }
}

// A source whose thumbnail changes format: the file of the other format goes only when it
// is ours and made from this very source file. A file of the user's under that name, or one
// made from another file of the source's name, stays.
TEST(Thumbnails, TheOtherFormatGoesOnlyWhenMadeFromTheSameSource) {
  Image clear = QuadrantImage(60, 40, 4);
  clear.pixels[3] = 0;
  const ThumbnailSettings settings{20, false};
  const std::string png = ThumbnailStem("a.png", settings) + ".png";
  TempFolder elsewhere;
  WriteBytes(elsewhere / "a.png", EncodePng(clear));
  ASSERT_EQ(Gather(elsewhere, {"a.png"}, settings, false)[0].thumbnail, png);
  const std::string made_from_another = ReadBytes(elsewhere / kThumbs / png);
  struct Case {
    std::string what;
    std::string replacement;  // empty: ours, as the first run made it
    bool goes;
  } cases[] = {
      {"made from this very file", "", true},
      {"a file of the user's", "mine", false},
      {"made from another file", made_from_another, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    WriteBytes(folder / "a.png", EncodePng(clear));
    ASSERT_EQ(Gather(folder, {"a.png"}, settings, false)[0].thumbnail, png);
    if (!c.replacement.empty()) WriteBytes(folder / kThumbs / png, c.replacement);
    const std::string before = ReadBytes(folder / kThumbs / png);
    // The same file, opaque now: its thumbnail becomes a JPEG.
    WriteBytes(folder / "a.png", EncodePng(QuadrantImage(60, 40)));
    auto facts = Gather(folder, {"a.png"}, settings, false);
    EXPECT_EQ(facts[0].thumbnail, ThumbnailStem("a.png", settings) + ".jpg");
    EXPECT_EQ(std::filesystem::exists(folder / kThumbs / png), !c.goes);
    if (!c.goes) {
      EXPECT_EQ(ReadBytes(folder / kThumbs / png), before);
    }
  }
}

// The files in the thumbnail folder, by name.
std::set<std::string> ThumbFiles(const TempFolder& folder) {
  std::set<std::string> names;
  if (!std::filesystem::exists(folder / kThumbs)) return names;
  for (const auto& item : std::filesystem::directory_iterator(folder / kThumbs)) {
    names.insert(item.path().filename().string());
  }
  return names;
}

TEST(Thumbnails, TourRunsMakeViewingImagesAndIndexRunsThumbnails) {
  struct Case {
    std::vector<std::string> args;
    std::set<std::string> made;
  } cases[] = {
      {{"/t"}, {"p.jpg.v1600.jpg", "q.png.v1600.jpg"}},
      {{"Index", "/P50", "/R"},
       {"p.jpg.50.jpg", "p.jpg.50-2x.jpg", "q.png.50.jpg", "q.png.50-2x.jpg"}},
      {{"Index", "/R"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    TempFolder folder;
    WriteBytes(folder / "p.jpg", JpegBytes(QuadrantImage(300, 200)));
    WriteBytes(folder / "q.png", EncodePng(QuadrantImage(300, 200)));
    auto outcome = RunGenerator(folder.path(), c.args);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.errors;
    EXPECT_EQ(ThumbFiles(folder), c.made);
  }
}

// Every segment of a JPEG before its scan, and the chunk types of a PNG.
std::vector<std::string> Sections(const std::string& bytes) {
  std::vector<std::string> found;
  if (bytes.starts_with("\x89PNG")) {
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
      auto length = static_cast<std::size_t>(
          (std::uint32_t{static_cast<unsigned char>(bytes[at])} << 24) |
          (std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16) |
          (std::uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8) |
          static_cast<unsigned char>(bytes[at + 3]));
      found.push_back(bytes.substr(at + 4, 4));
      at += 12 + length;
    }
    return found;
  }
  for (std::size_t at = 2; at + 4 <= bytes.size() && bytes[at] == '\xFF';) {
    auto marker = static_cast<unsigned char>(bytes[at + 1]);
    found.push_back(Cat("FF", static_cast<int>(marker)));
    if (marker == 0xDA) break;
    at += 2 + ((std::size_t{static_cast<unsigned char>(bytes[at + 2])} << 8) |
               static_cast<unsigned char>(bytes[at + 3]));
  }
  return found;
}

TEST(Thumbnails, NoFileOfOursCarriesTheSourcesMetadata) {
  TempFolder folder;
  // EXIF in each: the orientation tag, as a camera that also records the place writes it.
  WriteBytes(folder / "camera.jpg", JpegBytes(QuadrantImage(400, 300), 6));
  Image rgba = QuadrantImage(200, 100, 4);
  rgba.pixels[3] = 0;
  WriteBytes(folder / "clear.png", EncodePng(rgba));
  ASSERT_EQ(RunGenerator(folder.path(), {"Index", "/P40", "/R"}).exit_code, 0);
  ASSERT_EQ(RunGenerator(folder.path(), {"/t"}).exit_code, 0);
  std::set<std::string> files = ThumbFiles(folder);
  ASSERT_TRUE(files.count("camera.jpg.v1600.jpg") && files.count("clear.png.v1600.png"));
  // A JPEG of ours holds its frame, tables, JFIF header and our comment, nothing else.
  const std::set<std::string> allowed_jpeg = {"FF224", "FF254", "FF219", "FF192", "FF196", "FF218"};
  const std::set<std::string> allowed_png = {"IHDR", "sRGB", "tEXt", "IDAT", "IEND"};
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    std::string bytes = ReadBytes(folder / kThumbs / name);
    EXPECT_EQ(bytes.find("Exif"), std::string::npos);
    for (const std::string& section : Sections(bytes)) {
      EXPECT_TRUE((name.ends_with(".png") ? allowed_png : allowed_jpeg).count(section)) << section;
    }
  }
}

TEST(Thumbnails, RerunsLeaveEveryCurrentFileAlone) {
  TempFolder folder;
  WriteBytes(folder / "a.jpg", JpegBytes(QuadrantImage(600, 400)));
  auto ids = [&] {
    std::map<std::string, std::uint64_t> out;
    for (const std::string& name : ThumbFiles(folder)) {
      out[name] = Stamp(folder / kThumbs / name).file_id;
    }
    return out;
  };
  for (auto args : {std::vector<std::string>{"/t"}, {"Index", "/P50", "/R"}}) {
    SCOPED_TRACE(args[0]);
    ASSERT_EQ(RunGenerator(folder.path(), args).exit_code, 0);
    auto first = ids();
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(RunGenerator(folder.path(), args).exit_code, 0);
    EXPECT_EQ(ids(), first);
  }

  // A thumbnail from before the copies at twice the size gets its copy, and stays itself.
  auto before = ids();
  std::filesystem::remove(folder / kThumbs / "a.jpg.50-2x.jpg");
  ASSERT_EQ(RunGenerator(folder.path(), {"Index", "/P50", "/R"}).exit_code, 0);
  auto again = ids();
  EXPECT_EQ(again["a.jpg.50.jpg"], before["a.jpg.50.jpg"]);
  ASSERT_EQ(again.count("a.jpg.50-2x.jpg"), 1u);
  EXPECT_EQ(SizeOf(folder / kThumbs / "a.jpg.50-2x.jpg"), (Size{150, 100}));
}

TEST(Thumbnails, TidyFolderKeepsWhatPagesOfOursShow) {
  TempFolder folder;
  // Small enough that no copy at twice the size is made: every file is on a page.
  for (const char* name : {"a.jpg", "b.jpg"}) {
    WriteBytes(folder / name, JpegBytes(QuadrantImage(40, 40)));
  }
  auto run = [&](std::vector<std::string> args) {
    auto outcome = RunGenerator(folder.path(), args);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.errors;
  };
  run({"Index", "/P30", "/R"});
  run({"Other", "/P40", "/R"});
  // The user's own files, one of them named as ours would be, and a copy of one of ours
  // under a name of the user's.
  WriteBytes(folder / kThumbs / "notes.txt", "mine");
  WriteBytes(folder / kThumbs / "holiday.2024.jpg", JpegBytes(QuadrantImage(8, 8)));
  std::filesystem::copy_file(folder / kThumbs / "a.jpg.30.jpg", folder / kThumbs / "keep.jpg");
  std::filesystem::create_directory(folder / kThumbs / "old.jpg.30.jpg");
  const std::set<std::string> users = {"notes.txt", "holiday.2024.jpg", "keep.jpg",
                                       "old.jpg.30.jpg"};
  auto with_users = [&](std::set<std::string> ours) {
    ours.insert(users.begin(), users.end());
    return ours;
  };
  EXPECT_EQ(ThumbFiles(folder),
            with_users({"a.jpg.30.jpg", "a.jpg.40.jpg", "b.jpg.30.jpg", "b.jpg.40.jpg"}));

  // A source gone takes its files with it, also those another page set still names.
  std::filesystem::remove(folder / "b.jpg");
  run({"Index", "/P30", "/R"});
  EXPECT_EQ(ThumbFiles(folder), with_users({"a.jpg.30.jpg", "a.jpg.40.jpg"}));

  // A page that is not ours keeps nothing; once no page of ours shows a file, it goes.
  std::string other = ReadBytes(folder / "Other.HTM");
  std::filesystem::remove(folder / "Other.HTM");
  WriteBytes(folder / "mine.htm", other.substr(other.find("<body")));
  run({"Index", "/P30", "/R"});
  EXPECT_EQ(ThumbFiles(folder), with_users({"a.jpg.30.jpg"}));
}

// Both viewing copies are ours to tidy: the small one goes once its page no longer shows
// it, both go with their source; a file of the user's under such a name stays.
TEST(Thumbnails, TidyTakesTheViewingCopiesWithTheirPages) {
  TempFolder folder;
  WriteBytes(folder / "big.jpg", JpegBytes(QuadrantImage(1200, 900)));
  WriteBytes(folder / "gone.jpg", JpegBytes(QuadrantImage(1000, 700)));
  auto run = [&] {
    auto outcome = RunGenerator(folder.path(), {"/t"});
    ASSERT_EQ(outcome.exit_code, 0) << outcome.errors;
  };
  run();
  EXPECT_EQ(ThumbFiles(folder), (std::set<std::string>{"big.jpg.v1600.jpg", "big.jpg.v800.jpg",
                                                       "gone.jpg.v1600.jpg", "gone.jpg.v800.jpg"}));
  EXPECT_EQ(SizeOf(folder / kThumbs / "big.jpg.v800.jpg"), (Size{800, 600}));
  WriteBytes(folder / kThumbs / "mine.jpg.v800.jpg", JpegBytes(QuadrantImage(8, 8)));
  // Now small enough for one copy.
  WriteBytes(folder / "big.jpg", JpegBytes(QuadrantImage(600, 450)));
  SetModificationTime(folder / "big.jpg", 1'600'000'000);
  std::filesystem::remove(folder / "gone.jpg");
  run();
  EXPECT_EQ(ThumbFiles(folder), (std::set<std::string>{"big.jpg.v1600.jpg", "mine.jpg.v800.jpg"}));
  EXPECT_EQ(SizeOf(folder / kThumbs / "big.jpg.v1600.jpg"), (Size{600, 450}));
}

}  // namespace
}  // namespace rukt::generator
