// Writes the program's icon as a PNG of the given size, scaled from the 32x32 pixel art
// the window uses, so the desktop shows the same picture.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fltk/images.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SIZE FILE.png\n", argv[0]);
    return 2;
  }
  int size = std::atoi(argv[1]);
  if (size < 32 || size % 32 != 0) {
    std::fprintf(stderr, "%s: SIZE must be a multiple of 32\n", argv[0]);
    return 2;
  }
  std::vector<unsigned char> icon = rukt::fltk::WindowIconPixels();
  int scale = size / 32;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      for (int c = 0; c < 4; ++c)
        pixels[(static_cast<std::size_t>(y) * size + x) * 4 + c] =
            icon[((y / scale) * 32 + x / scale) * 4 + c];
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, argv[2], 0, pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "%s: %s\n", argv[0], image.message);
    return 1;
  }
  return 0;
}
