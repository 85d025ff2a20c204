#include "generator/thumbnails.h"

#include <gtest/gtest.h>

#include "generator/image.h"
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

  // Other size options get thumbnails of their own.
  run({"Index", "/P20", "/M", "/R"});
  Image resized = DecodeFile(thumb("a.jpg"));
  EXPECT_EQ((Size{resized.width, resized.height}), (Size{20, 13}));
  EXPECT_TRUE(std::filesystem::exists(folder / kThumbs / "a.jpg.30.jpg"));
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
  EXPECT_EQ(thumbs, std::vector<std::string>{"good.jpg.40.jpg"});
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

}  // namespace
}  // namespace rukt::generator
