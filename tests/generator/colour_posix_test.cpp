// Profiled images against Little CMS's own JPEG tool run on the same files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "colour_images.h"
#include "generator/image.h"
#include "support.h"

namespace rukt::generator {
namespace {

using testing::AdobeRgbProfile;
using testing::CmykJpeg;
using testing::CmykProfile;
using testing::Ink;
using testing::InkPatches;
using testing::DecodeFile;
using testing::JpegWithProfile;
using testing::PatchCentre;
using testing::Patches;
using testing::Rgb;
using testing::StartProgram;
using testing::TempFolder;
using testing::WriteBytes;

constexpr int kSide = 32;

int MaxDifference(const Rgb& a, const Rgb& b) {
  int most = 0;
  for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(a[c] - b[c]));
  return most;
}

TEST(ColourToSrgb, PatchesAreWhatJpgiccMakesOfTheSameFile) {
  const std::vector<Rgb> colours = {{200, 30, 30},   {30, 200, 30},  {30, 30, 200},
                                    {128, 128, 128}, {250, 220, 40}, {20, 180, 220}};
  const std::vector<Ink> inks = {
      {0, 0, 0, 0}, {255, 0, 0, 0}, {0, 200, 200, 0}, {0, 0, 0, 128}, {60, 30, 10, 40}};
  auto cmyk_pixels = [&](bool inverted) { return InkPatches(inks, kSide, inverted); };
  const int cmyk_width = kSide * static_cast<int>(inks.size());
  struct Case {
    const char* name;
    std::string bytes;
    int patches;
  } cases[] = {
      {"adobe_rgb.jpg", JpegWithProfile(Patches(colours, kSide), AdobeRgbProfile()),
       static_cast<int>(colours.size())},
      {"cmyk_inverted.jpg", CmykJpeg(cmyk_width, kSide, cmyk_pixels(true), true, CmykProfile()),
       static_cast<int>(inks.size())},
      {"cmyk.jpg", CmykJpeg(cmyk_width, kSide, cmyk_pixels(false), false, CmykProfile()),
       static_cast<int>(inks.size())},
  };
  const std::filesystem::path jpgicc = "/usr/bin/jpgicc";
  ASSERT_TRUE(std::filesystem::exists(jpgicc)) << "jpgicc comes with liblcms2-utils";
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(folder / c.name, c.bytes);
    std::string reference_name = std::string("srgb_") + c.name;
    auto run = StartProgram(jpgicc, folder.path(), {"-q100", c.name, reference_name});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    Image ours = DecodeFile(folder / c.name);
    Image reference = DecodeFile(folder / reference_name);
    ASSERT_EQ(ours.width, reference.width);
    int moved = 0;  // how far the profile took a patch from its values taken as sRGB
    for (int i = 0; i < c.patches; ++i) {
      SCOPED_TRACE(i);
      Rgb got = PatchCentre(ours, i, kSide);
      Rgb want = PatchCentre(reference, i, kSide);
      EXPECT_LE(MaxDifference(got, want), 2)
          << int{got[0]} << "," << int{got[1]} << "," << int{got[2]} << " against " << int{want[0]}
          << "," << int{want[1]} << "," << int{want[2]};
      if (c.patches == static_cast<int>(colours.size())) {
        moved = std::max(moved, MaxDifference(got, colours[static_cast<std::size_t>(i)]));
      } else {
        const auto& ink = inks[static_cast<std::size_t>(i)];
        Rgb plain;
        for (int ch = 0; ch < 3; ++ch)
          plain[ch] = static_cast<std::uint8_t>((255 - ink[ch]) * (255 - ink[3]) / 255);
        moved = std::max(moved, MaxDifference(got, plain));
      }
    }
    EXPECT_GT(moved, 10);
  }
}

}  // namespace
}  // namespace rukt::generator
