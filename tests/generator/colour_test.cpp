// Embedded ICC profiles: what decoding hands every product is sRGB.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "colour_images.h"
#include "generator/image.h"
#include "hostile_images.h"
#include "support.h"

namespace rukt::generator {
namespace {

using testing::AdobeRgbProfile;
using testing::CmykJpeg;
using testing::CmykProfile;
using testing::HugeTableProfile;
using testing::Ink;
using testing::InkPatches;
using testing::JpegWithProfile;
using testing::PatchCentre;
using testing::Patches;
using testing::PngWithProfile;
using testing::Rgb;

constexpr int kSide = 64;

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Decoded to at least `need` pixels (JPEG reduces while decoding).
Image Decode(const std::string& file, Size need) {
  Decoded decoded;
  std::string error;
  EXPECT_TRUE(DecodeImage(
      Bytes(file), [need](Size, int) { return need; }, &decoded, &error))
      << error;
  return decoded.image;
}

void ExpectPatches(const Image& image, const std::vector<Rgb>& want, int side) {
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    Rgb got = PatchCentre(image, static_cast<int>(i), side);
    for (int c = 0; c < 3; ++c) {
      EXPECT_LE(std::abs(got[c] - want[i][c]), 2)
          << int{got[0]} << "," << int{got[1]} << "," << int{got[2]} << " against "
          << int{want[i][0]} << "," << int{want[i][1]} << "," << int{want[i][2]};
    }
  }
}

const std::vector<Rgb> kColours = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {128, 128, 128}};
// What jpgicc makes of kColours in Adobe RGB.
const std::vector<Rgb> kColoursFromAdobeRgb = {
    {233, 24, 24}, {0, 201, 0}, {22, 24, 205}, {129, 129, 129}};

TEST(ColourToSrgb, AdobeRgbPatchesComeOutInSrgbAtEveryScale) {
  Image patches = Patches(kColours, kSide);
  Image with_alpha{patches.width, patches.height, 4, {}};
  for (std::size_t i = 0; i < patches.pixels.size(); i += 3) {
    with_alpha.pixels.insert(with_alpha.pixels.end(), patches.pixels.begin() + i,
                             patches.pixels.begin() + i + 3);
    with_alpha.pixels.push_back(200);
  }
  const std::string profile = AdobeRgbProfile();
  struct Case {
    const char* what;
    std::string file;
    int scale;  // the decoded size is the stored size divided by this
  } cases[] = {
      {"JPEG", JpegWithProfile(patches, profile), 1},
      {"JPEG at an eighth", JpegWithProfile(patches, profile), 8},
      {"PNG", PngWithProfile(patches, profile), 1},
      {"PNG with alpha", PngWithProfile(with_alpha, profile), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image image = Decode(c.file, {patches.width / c.scale, patches.height / c.scale});
    ASSERT_EQ(image.width, patches.width / c.scale);
    ExpectPatches(image, kColoursFromAdobeRgb, kSide / c.scale);
    if (image.channels == 4) {
      EXPECT_EQ(image.pixels[3], 200);
    }
  }
}

TEST(ColourToSrgb, CmykFollowsItsProfileOrThePlainFormula) {
  const std::vector<Ink> inks = {
      {0, 0, 0, 0}, {255, 0, 0, 0}, {0, 200, 200, 0}, {0, 0, 0, 128}, {60, 30, 10, 40}};
  std::vector<Rgb> plain;
  for (const auto& ink : inks) {
    Rgb rgb;
    for (int c = 0; c < 3; ++c) {
      rgb[c] = static_cast<std::uint8_t>(((255 - ink[c]) * (255 - ink[3]) + 127) / 255);
    }
    plain.push_back(rgb);
  }
  // What jpgicc makes of the inks through CmykProfile().
  const std::vector<Rgb> profiled = {
      {255, 255, 255}, {0, 255, 255}, {255, 16, 16}, {82, 82, 82}, {126, 159, 184}};
  auto stored = [&](bool inverted) { return InkPatches(inks, kSide, inverted); };
  const int width = kSide * static_cast<int>(inks.size());
  const std::string profile = CmykProfile();
  struct Case {
    const char* what;
    bool adobe;
    std::string profile;
    const std::vector<Rgb>& want;
  } cases[] = {
      {"Adobe's inverted CMYK", true, "", plain},
      {"plain CMYK", false, "", plain},
      {"Adobe's inverted CMYK with a profile", true, profile, profiled},
      {"plain CMYK with a profile", false, profile, profiled},
      {"an RGB profile, which does not fit", true, AdobeRgbProfile(), plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = CmykJpeg(width, kSide, stored(c.adobe), c.adobe, c.profile);
    ExpectPatches(Decode(file, {width, kSide}), c.want, kSide);
  }
}

TEST(ColourToSrgb, ProfilesThatCannotBeUsedLeaveTheColoursAsSrgb) {
  Image patches = Patches(kColours, kSide);
  std::string damaged = AdobeRgbProfile();
  damaged.resize(damaged.size() / 2);
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"a CMYK profile on RGB", JpegWithProfile(patches, CmykProfile())},
      {"half a profile", JpegWithProfile(patches, damaged)},
      {"no profile", JpegWithProfile(patches, "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectPatches(Decode(c.file, {patches.width, patches.height}), kColours, kSide);
  }
}

// A profile of a few hundred bytes may declare tables of gigabytes; its image is refused
// within the budget, not shown in colours it does not have.
TEST(ColourToSrgb, ProfileDeclaringHugeTablesRefusesItsImage) {
  Image patches = Patches(kColours, kSide);
  const std::string profile = HugeTableProfile();
  ASSERT_LT(profile.size(), 500u);
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"JPEG", JpegWithProfile(patches, profile)},
      {"PNG", PngWithProfile(patches, profile)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryBudget budget(std::uint64_t{64} << 20);
    Decoded decoded;
    std::string error;
    EXPECT_FALSE(DecodeImage(
        Bytes(c.file),
        [](Size, int) {
          return Size{kSide, kSide};
        },
        &decoded, &error, budget));
    EXPECT_NE(error.find("colour profile"), std::string::npos) << error;
    EXPECT_EQ(decoded.lease.bytes(), 0u);
  }
}

}  // namespace
}  // namespace rukt::generator
