#pragma once
// Our own four images, generated as pixel art when the set is made: the window icon,
// Icon1's sphere and the two-image glyphs of the help and globe buttons.

#include <FL/Fl_RGB_Image.H>

#include <memory>
#include <string_view>
#include <vector>

namespace rukt::fltk {

// Names the window's layout uses for them.
inline constexpr std::string_view kHelpGlyph = "help";
inline constexpr std::string_view kGlobeGlyph = "globe";
inline constexpr std::string_view kSpherePicture = "sphere";

// RGBA pixels, row by row. Glyphs are 32x16 (normal, then disabled); the colour of the
// bottom-left pixel is made transparent. Empty for an unknown name.
std::vector<unsigned char> GlyphPixels(std::string_view name);
std::vector<unsigned char> PicturePixels(std::string_view name);  // 32x32
std::vector<unsigned char> WindowIconPixels();                    // 32x32

class ImageSet {
 public:
  ImageSet();
  ~ImageSet();
  ImageSet(const ImageSet&) = delete;
  ImageSet& operator=(const ImageSet&) = delete;

  Fl_RGB_Image* WindowIcon() const { return icon_.image.get(); }
  // nullptr for a name we have no image for.
  Fl_RGB_Image* Picture(std::string_view name) const;
  // The image a glyph button shows: the first while enabled, the second while not.
  Fl_RGB_Image* Glyph(std::string_view name, bool enabled) const;

 private:
  struct Owned {
    std::vector<unsigned char> pixels;  // the image points into these
    std::unique_ptr<Fl_RGB_Image> image;
  };
  // `half` 0 or 1 takes that half of a side-by-side pair; -1 the whole picture.
  static Owned Make(std::vector<unsigned char> pixels, int width, int height, int half = -1);
  Owned icon_;
  Owned sphere_;
  Owned help_[2];
  Owned globe_[2];
};

}  // namespace rukt::fltk
