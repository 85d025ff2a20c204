#pragma once
// Images that carry ICC profiles, and the profiles, made here with Little CMS.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "generator/image.h"

namespace rukt::generator::testing {

using Rgb = std::array<std::uint8_t, 3>;

// Adobe RGB (1998): its primaries, D65 and a gamma of 563/256.
std::string AdobeRgbProfile();
// A CMYK printer whose inks are darker than the plain formula makes them.
std::string CmykProfile();

// Flat square patches of `side` pixels in one row.
Image Patches(const std::vector<Rgb>& colours, int side);
Rgb PatchCentre(const Image& image, int index, int side);

// Quality 100 without chroma subsampling, so that a patch's centre keeps its value.
std::string JpegWithProfile(const Image& image, const std::string& profile);
// CMYK pixels as stored (four bytes each); `adobe` adds Adobe's marker, which makes them
// inverted.
std::string CmykJpeg(int width, int height, const std::vector<std::uint8_t>& cmyk, bool adobe,
                     const std::string& profile = {});
std::string PngWithProfile(const Image& image, const std::string& profile);

using Ink = std::array<std::uint8_t, 4>;
// CMYK patches of `side` pixels in one row, as CmykJpeg takes them; `inverted` stores each
// value as 255 minus it, as Adobe's files do.
std::vector<std::uint8_t> InkPatches(const std::vector<Ink>& inks, int side, bool inverted);

}  // namespace rukt::generator::testing
