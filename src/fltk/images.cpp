#include "fltk/images.h"

#include <algorithm>

namespace rukt::fltk {

ImageSet::Owned ImageSet::Make(const std::vector<unsigned char>& pixels, int width, int height,
                               int dpi, int half) {
  // Nearest pixels: whole factors keep the art exact, 144 DPI repeats every other pixel.
  int full_width = half < 0 ? width : width * 2;
  int column = half < 0 ? 0 : half * width;
  int out_w = width * dpi / 96;
  int out_h = height * dpi / 96;
  Owned owned;
  owned.pixels.resize(static_cast<std::size_t>(out_w * out_h * 4));
  for (int y = 0; y < out_h; ++y) {
    int sy = y * 96 / dpi;
    for (int x = 0; x < out_w; ++x) {
      int sx = column + x * 96 / dpi;
      std::copy_n(&pixels[static_cast<std::size_t>((sy * full_width + sx) * 4)], 4,
                  &owned.pixels[static_cast<std::size_t>((y * out_w + x) * 4)]);
    }
  }
  owned.image = std::make_unique<Fl_RGB_Image>(owned.pixels.data(), out_w, out_h, 4);
  return owned;
}

ImageSet::ImageSet(int dpi)
    : icon_(Make(WindowIconPixels(), 32, 32, 96)),
      sphere_(Make(PicturePixels(kSpherePicture), 32, 32, dpi)),
      help_{Make(GlyphPixels(kHelpGlyph), 16, 16, dpi, 0),
            Make(GlyphPixels(kHelpGlyph), 16, 16, dpi, 1)},
      globe_{Make(GlyphPixels(kGlobeGlyph), 16, 16, dpi, 0),
             Make(GlyphPixels(kGlobeGlyph), 16, 16, dpi, 1)} {}

ImageSet::~ImageSet() = default;

Fl_RGB_Image* ImageSet::Picture(std::string_view name) const {
  return name == kSpherePicture ? sphere_.image.get() : nullptr;
}

Fl_RGB_Image* ImageSet::Glyph(std::string_view name, bool enabled) const {
  int index = enabled ? 0 : 1;
  if (name == kHelpGlyph) return help_[index].image.get();
  if (name == kGlobeGlyph) return globe_[index].image.get();
  return nullptr;
}

}  // namespace rukt::fltk
