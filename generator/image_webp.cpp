#include "generator/image_codecs.h"

#ifdef RUKT_HAVE_WEBP
#include <webp/decode.h>
#endif

namespace rukt::generator::codecs {

std::optional<ImageHeader> ParseWebpHeader(std::span<const std::uint8_t> data) {
#ifdef RUKT_HAVE_WEBP
  ImageHeader header;
  header.format = ImageFormat::kWebp;
  int width = 0;
  int height = 0;
  if (!WebPGetInfo(data.data(), data.size(), &width, &height)) return std::nullopt;
  header.stored = {width, height};
  return header;
#else
  (void)data;
  return std::nullopt;
#endif
}

bool DecodeWebp(std::span<const std::uint8_t> data, Decoded* out, std::string* error) {
#ifdef RUKT_HAVE_WEBP
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK) {
    *error = "damaged WebP";
    return false;
  }
  out->header.stored = {features.width, features.height};
  if (TooLarge(static_cast<std::uint64_t>(features.width),
               static_cast<std::uint64_t>(features.height))) {
    *error = TooLargeMessage(static_cast<std::uint64_t>(features.width),
                             static_cast<std::uint64_t>(features.height));
    return false;
  }
  Image& image = out->image;
  image.width = features.width;
  image.height = features.height;
  image.channels = features.has_alpha ? 4 : 3;
  image.pixels.resize(std::size_t{static_cast<unsigned>(image.width)} *
                      static_cast<unsigned>(image.height) * static_cast<unsigned>(image.channels));
  int stride = image.width * image.channels;
  std::uint8_t* ok = features.has_alpha
                         ? WebPDecodeRGBAInto(data.data(), data.size(), image.pixels.data(),
                                              image.pixels.size(), stride)
                         : WebPDecodeRGBInto(data.data(), data.size(), image.pixels.data(),
                                             image.pixels.size(), stride);
  if (!ok) {
    *error = features.has_animation ? "animated WebP is not read" : "damaged WebP";
    return false;
  }
  return true;
#else
  (void)data;
  (void)out;
  *error = "not an image this program reads";
  return false;
#endif
}

}  // namespace rukt::generator::codecs
