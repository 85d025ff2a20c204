#pragma once
// Our own four images as FLTK images, made from the pixel art when the set is made and
// scaled to the DPI as the Windows build scales them.

#include <FL/Fl_RGB_Image.H>

#include <memory>
#include <string_view>
#include <vector>

#include "art/pixel_art.h"

namespace rukt::fltk {

using art::GlyphPixels;
using art::kGlobeGlyph;
using art::kHelpGlyph;
using art::kSpherePicture;
using art::PicturePixels;
using art::WindowIconPixels;

class ImageSet {
 public:
  // `dpi` 96 keeps the art's own pixels.
  explicit ImageSet(int dpi = 96);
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
  static Owned Make(const std::vector<unsigned char>& pixels, int width, int height, int dpi,
                    int half = -1);
  Owned icon_;
  Owned sphere_;
  Owned help_[2];
  Owned globe_[2];
};

}  // namespace rukt::fltk
