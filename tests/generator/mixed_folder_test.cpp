// One folder of what people really keep, through an index run and a tour run: a profiled
// JPEG, dated and turned photographs, a PNG with alpha, an animated GIF and text files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "colour_images.h"
#include "exif_images.h"
#include "generator/image.h"
#include "support.h"

namespace rukt::generator {
namespace {

using namespace testing;
using namespace testing::exif;

class MixedFolder : public ::testing::Test {
 protected:
  MixedFolder() {
    WriteBytes(folder_ / "notes.txt", "notes");
    WriteBytes(folder_ / "readme.txt", "readme");
    WriteBytes(folder_ / "adobe.jpg",
               JpegWithProfile(Patches({{30, 200, 30}}, 64), AdobeRgbProfile()));
    WriteBytes(folder_ / "dated.jpg",
               WithExif(JpegBytes(QuadrantImage(40, 30)), CameraTiff(true, 1, "2021:07:04 12:30:00")));
    WriteBytes(folder_ / "turned.jpg",
               WithExif(JpegBytes(QuadrantImage(40, 20)), CameraTiff(false, 6, "2020:01:02 03:04:05")));
    Image see_through = QuadrantImage(30, 20, 4);
    for (std::size_t i = 3; i < see_through.pixels.size(); i += 4) see_through.pixels[i] = 100;
    WriteBytes(folder_ / "alpha.png", EncodePng(see_through));
    WriteBytes(folder_ / "anim.gif", GifBytes(16, 16, {{255, 0, 0}, {0, 0, 255}}));
    // Files dated long before any capture, so a capture date shows which is which.
    for (const char* name : {"dated.jpg", "turned.jpg", "adobe.jpg", "alpha.png", "anim.gif"})
      SetModificationTime(folder_ / name, 946684800);  // 2000-01-01
  }

  std::string Page(const std::string& name) { return ReadBytes(folder_ / name); }

  TempFolder folder_;
};

TEST_F(MixedFolder, TheIndexListsFilesFirstWithTrueColoursDatesAndTurns) {
  ASSERT_EQ(RunGenerator(folder_.path(), {"GRA_ALL", "ALL", "/P100", "/Q", "/A1", "/I", "/R"})
                .exit_code,
            0);
  const std::string html = Page("GRA_ALL.HTM");
  // The text files stand before the grid, never among the images.
  EXPECT_LT(html.find("readme.txt"), html.find("<img"));
  auto images = FindTags(html, "img");
  ASSERT_EQ(images.size(), 5u);
  for (const Tag& image : images) {
    const std::string alt = image.attributes.at("alt");
    SCOPED_TRACE(alt);
    const std::string src = PercentDecode(image.attributes.at("src"));
    EXPECT_TRUE(src.starts_with("ruk_thumbs/")) << src;
    EXPECT_TRUE(std::filesystem::exists(folder_ / src)) << src;
    if (alt == "turned.jpg") {
      EXPECT_EQ(image.attributes.at("width"), "20");
      EXPECT_EQ(image.attributes.at("height"), "40");
    }
    if (alt == "alpha.png") {
      EXPECT_TRUE(src.ends_with(".png")) << src;
    }
    if (alt == "adobe.jpg") {
      // Adobe RGB's green, as sRGB shows it (jpgicc: 0, 201, 0).
      Rgb centre = PatchCentre(DecodeFile(folder_ / src), 0, 64);
      EXPECT_LE(centre[0], 3);
      EXPECT_NEAR(centre[1], 201, 3);
      EXPECT_LE(centre[2], 3);
    }
  }
  const std::string text = StripTags(html);
  EXPECT_NE(text.find("2021/07/04"), std::string::npos);  // dated.jpg's capture
  EXPECT_NE(text.find("2020/01/02"), std::string::npos);  // turned.jpg's
  EXPECT_NE(text.find("2000/01/01"), std::string::npos);  // the others' file time
}

TEST_F(MixedFolder, TheTourShowsViewingCopiesAndLinksWithinTheFolder) {
  ASSERT_EQ(RunGenerator(folder_.path(), {"/t", "/A1"}).exit_code, 0);
  int pages = 0;
  for (; std::filesystem::exists(folder_ / ("TOUR00" + std::to_string(pages) + ".HTM"));) ++pages;
  EXPECT_EQ(pages, 7);
  for (int i = 0; i < pages; ++i) {
    const std::string html = Page("TOUR00" + std::to_string(i) + ".HTM");
    EXPECT_EQ(html.find("file:"), std::string::npos);
    for (const Tag& image : FindTags(html, "img")) {
      const std::string alt = image.attributes.at("alt");
      const std::string src = PercentDecode(image.attributes.at("src"));
      SCOPED_TRACE(alt);
      EXPECT_TRUE(std::filesystem::exists(folder_ / src)) << src;
      // An animation is shown as it is; every other image as its viewing copy.
      EXPECT_EQ(src.starts_with("ruk_thumbs/"), alt != "anim.gif") << src;
    }
  }
}

}  // namespace
}  // namespace rukt::generator
