#include "fltk/images.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

namespace rukt::fltk {
namespace {

struct Pixel {
  int r, g, b, a;
};

Pixel At(const std::vector<unsigned char>& rgba, int width, int x, int y) {
  const unsigned char* p = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
  return {p[0], p[1], p[2], p[3]};
}

TEST(Glyphs, BottomLeftColourIsTransparentAndTheDisabledHalfIsGreyAndWhite) {
  for (std::string_view name : {kHelpGlyph, kGlobeGlyph}) {
    std::vector<unsigned char> glyph = GlyphPixels(name);
    ASSERT_EQ(glyph.size(), 32u * 16u * 4u) << name;
    EXPECT_EQ(At(glyph, 32, 0, 15).a, 0) << name;
    EXPECT_EQ(At(glyph, 32, 16, 15).a, 0) << name;
    std::set<std::tuple<int, int, int>> normal_colours;
    int opaque = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        Pixel normal = At(glyph, 32, x, y);
        Pixel disabled = At(glyph, 32, x + 16, y);
        // The same outline in both halves.
        EXPECT_EQ(normal.a, disabled.a) << name << " " << x << "," << y;
        if (normal.a == 0) continue;
        ++opaque;
        normal_colours.insert({normal.r, normal.g, normal.b});
        bool grey_or_white = (disabled.r == 128 && disabled.g == 128 && disabled.b == 128) ||
                             (disabled.r == 255 && disabled.g == 255 && disabled.b == 255);
        EXPECT_TRUE(grey_or_white) << name << " " << x << "," << y;
      }
    }
    EXPECT_GT(opaque, 100) << name;
    EXPECT_GE(normal_colours.size(), 3u) << name;  // a picture, not a blot
  }
  EXPECT_TRUE(GlyphPixels("no such glyph").empty());
}

TEST(Pictures, SphereIsTransparentOutsideItsOutline) {
  std::vector<unsigned char> sphere = PicturePixels(kSpherePicture);
  ASSERT_EQ(sphere.size(), 32u * 32u * 4u);
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) {
    EXPECT_EQ(At(sphere, 32, x, y).a, 0) << x << "," << y;
  }
  Pixel centre = At(sphere, 32, 16, 16);
  EXPECT_EQ(centre.a, 255);
  EXPECT_GT(centre.b, centre.r);  // blue
  Pixel upper_left = At(sphere, 32, 10, 9);
  Pixel lower_right = At(sphere, 32, 22, 22);
  EXPECT_GT(upper_left.r + upper_left.g, lower_right.r + lower_right.g - 200);
}

TEST(Pictures, WindowIconHasItsRedBorderAndBlackGround) {
  std::vector<unsigned char> icon = WindowIconPixels();
  ASSERT_EQ(icon.size(), 32u * 32u * 4u);
  for (auto [x, y] : {std::pair{0, 0}, {2, 16}, {29, 5}, {16, 31}}) {
    Pixel p = At(icon, 32, x, y);
    EXPECT_EQ(p.r, 255) << x << "," << y;
    EXPECT_EQ(p.g, 0) << x << "," << y;
  }
  Pixel ground = At(icon, 32, 4, 27);
  EXPECT_EQ(ground.r + ground.g + ground.b, 0);
  int cyan = 0;
  for (int y = 3; y < 29; ++y) {
    for (int x = 3; x < 29; ++x) {
      Pixel p = At(icon, 32, x, y);
      if (p.r == 0 && p.g == 255 && p.b == 255) ++cyan;
    }
  }
  EXPECT_GT(cyan, 60);
}

}  // namespace
}  // namespace rukt::fltk
