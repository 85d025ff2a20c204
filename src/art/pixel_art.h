#pragma once
// Our own four images as pixel art, for every renderer: the window icon, Icon1's sphere and
// the two-image glyphs of the help and globe buttons.

#include <string_view>
#include <vector>

namespace rukt::art {

// Names the window's layout uses for them.
inline constexpr std::string_view kHelpGlyph = "help";
inline constexpr std::string_view kGlobeGlyph = "globe";
inline constexpr std::string_view kSpherePicture = "sphere";

// RGBA pixels, row by row. Glyphs are 32x16 (normal, then disabled); the colour of the
// bottom-left pixel is made transparent. Empty for an unknown name.
std::vector<unsigned char> GlyphPixels(std::string_view name);
std::vector<unsigned char> PicturePixels(std::string_view name);  // 32x32
std::vector<unsigned char> WindowIconPixels();                    // 32x32

}  // namespace rukt::art
