#include <png.h>

#include <cstring>
#include <mutex>
#include <string>

#include "generator/image_codecs.h"

namespace rukt::generator {
namespace codecs {

bool DecodePng(std::span<const std::uint8_t> data, Decoded* out, std::string* error) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, data.data(), data.size())) {
    *error = png.message;
    png_image_free(&png);
    return false;
  }
  out->header.stored = {static_cast<int>(png.width), static_cast<int>(png.height)};
  if (TooLarge(png.width, png.height)) {
    *error = TooLargeMessage(png.width, png.height);
    png_image_free(&png);
    return false;
  }
  bool alpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  Image& image = out->image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.channels = alpha ? 4 : 3;
  std::unique_lock<std::mutex> large_lock(LargeDecodeMutex(), std::defer_lock);
  if (std::uint64_t{png.width} * png.height > kLargePixels) large_lock.lock();
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    *error = png.message;
    png_image_free(&png);
    return false;
  }
  png_image_free(&png);
  return true;
}

}  // namespace codecs

std::string EncodePng(const Image& image) {
  if (image.width <= 0 || image.height <= 0) return {};
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = image.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return {};
  }
  std::string result(size, '\0');
  if (!png_image_write_to_memory(&png, result.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return {};
  }
  png_image_free(&png);
  result.resize(size);
  return result;
}

}  // namespace rukt::generator
