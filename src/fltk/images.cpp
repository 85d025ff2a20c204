#include "fltk/images.h"

#include <algorithm>

namespace rukt::fltk {

ImageSet::Owned ImageSet::Make(std::vector<unsigned char> pixels, int width, int height, int half) {
  Owned owned;
  if (half < 0) {
    owned.pixels = std::move(pixels);
  } else {
    // One half of a side-by-side glyph.
    int full_width = width * 2;
    int column = half * width;
    owned.pixels.resize(static_cast<std::size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
      std::copy_n(&pixels[static_cast<std::size_t>((y * full_width + column) * 4)], width * 4,
                  &owned.pixels[static_cast<std::size_t>(y * width * 4)]);
    }
  }
  owned.image = std::make_unique<Fl_RGB_Image>(owned.pixels.data(), width, height, 4);
  return owned;
}

ImageSet::ImageSet()
    : icon_(Make(WindowIconPixels(), 32, 32)),
      sphere_(Make(PicturePixels(kSpherePicture), 32, 32)),
      help_{Make(GlyphPixels(kHelpGlyph), 16, 16, 0), Make(GlyphPixels(kHelpGlyph), 16, 16, 1)},
      globe_{Make(GlyphPixels(kGlobeGlyph), 16, 16, 0), Make(GlyphPixels(kGlobeGlyph), 16, 16, 1)} {
}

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
