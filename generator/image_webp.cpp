#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "generator/image_codecs.h"
#include "generator/image_color.h"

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

#ifdef RUKT_HAVE_WEBP
namespace {

struct ChunkPlace {
  std::size_t offset = 0;  // of the chunk's data in the file
  std::size_t length = 0;
};

// The ICCP chunk, which comes before the image data in the extended form.
std::optional<ChunkPlace> WebpProfilePlace(std::span<const std::uint8_t> head) {
  std::size_t pos = 12;
  while (pos + 8 <= head.size()) {
    std::uint32_t length = ReadLE32(&head[pos + 4]);
    std::span<const std::uint8_t> fourcc = head.subspan(pos, 4);
    auto is = [&](const char* name) { return std::equal(fourcc.begin(), fourcc.end(), name); };
    if (is("ICCP")) return ChunkPlace{pos + 8, length};
    if (is("VP8 ") || is("VP8L") || is("ALPH") || is("ANIM")) break;
    pos += 8 + std::size_t{length} + (length & 1);
  }
  return std::nullopt;
}

}  // namespace
#endif

bool DecodeWebp(ByteSource& source, const NeedFunction& need, MemoryBudget& budget, Decoded* out,
                std::string* error) {
#ifdef RUKT_HAVE_WEBP
  constexpr std::size_t kChunk = 64 * 1024;
  std::span<const std::uint8_t> head = source.Next(kChunk);
  // A profile that reaches past the first bytes is read on, as the decoder needs them next.
  std::vector<std::uint8_t> grown;
  std::span<const std::uint8_t> profile;
  if (auto place = WebpProfilePlace(head); place && place->length <= kMaxProfileBytes) {
    std::size_t end = place->offset + place->length;
    if (end > head.size()) {
      grown.assign(head.begin(), head.end());
      grown.resize(end);
      grown.resize(head.size() + source.Read(grown.data() + head.size(), end - head.size()));
      head = grown;
    }
    if (end <= head.size()) profile = head.subspan(place->offset, place->length);
  }
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(head.data(), head.size(), &features) != VP8_STATUS_OK) {
    *error = "damaged WebP";
    return false;
  }
  Size stored{features.width, features.height};
  out->header.stored = stored;
  if (TooLarge(static_cast<std::uint64_t>(features.width),
               static_cast<std::uint64_t>(features.height))) {
    *error = TooLargeMessage(static_cast<std::uint64_t>(features.width),
                             static_cast<std::uint64_t>(features.height));
    return false;
  }
  if (features.has_animation) {
    *error = "animated WebP is not read";
    return false;
  }
  int channels = features.has_alpha ? 4 : 3;
  Size target = NeededSize(need, stored, 1);
  Size box = BoxSize(stored, target);
  auto area = [](Size s) {
    return std::uint64_t{static_cast<unsigned>(s.width)} * static_cast<unsigned>(s.height);
  };
  // The decoder keeps what it was given; lossless data decodes into a whole frame of
  // 32-bit pixels however small the output, lossy data row by row (its alpha whole).
  std::uint64_t riff = head.size() >= 8 ? ReadLE32(head.data() + 4) + std::uint64_t{8} : 0;
  std::uint64_t wanted = std::min(riff, kMaxImageFileBytes) + (1u << 20) +
                         area(box) * static_cast<unsigned>(channels) +
                         AfterDecodeBytes(box, channels, target) +
                         (profile.empty() ? 0 : ColorTransformBytes(profile.size()));
  if (features.format == 2) {
    wanted += area(stored) * 4;
  } else {
    wanted += std::uint64_t{static_cast<unsigned>(stored.width)} * 64 +
              (features.has_alpha ? area(stored) : 0);
  }
  auto lease = budget.Reserve(wanted);
  if (!lease) {
    *error = NeedsTooMuchMemoryMessage(wanted, budget);
    return false;
  }
  out->lease = std::move(*lease);
  Image& image = out->image;
  image.width = box.width;
  image.height = box.height;
  image.channels = channels;
  image.pixels.resize(static_cast<std::size_t>(area(box)) * static_cast<unsigned>(channels));

  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) {
    *error = "cannot start the WebP decoder";
    return false;
  }
  if (!(box == stored)) {
    config.options.use_scaling = 1;
    config.options.scaled_width = box.width;
    config.options.scaled_height = box.height;
  }
  config.output.colorspace = features.has_alpha ? MODE_RGBA : MODE_RGB;
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = image.pixels.data();
  config.output.u.RGBA.stride = box.width * channels;
  config.output.u.RGBA.size = image.pixels.size();
  WebPIDecoder* decoder = WebPIDecode(nullptr, 0, &config);
  if (!decoder) {
    *error = "cannot start the WebP decoder";
    return false;
  }
  VP8StatusCode status = WebPIAppend(decoder, head.data(), head.size());
  while (status == VP8_STATUS_SUSPENDED) {
    auto more = source.Next(kChunk);
    if (more.empty()) break;
    status = WebPIAppend(decoder, more.data(), more.size());
  }
  WebPIDelete(decoder);
  WebPFreeDecBuffer(&config.output);
  if (status != VP8_STATUS_OK) {
    *error = status == VP8_STATUS_OUT_OF_MEMORY ? "not enough memory" : "damaged WebP";
    return false;
  }
  if (!profile.empty()) {
    ToSrgb to_srgb(profile, channels == 4 ? PixelLayout::kRgba : PixelLayout::kRgb);
    if (to_srgb.too_large()) {
      *error = kProfileTooLargeMessage;
      return false;
    }
    const std::size_t stride =
        static_cast<std::size_t>(box.width) * static_cast<unsigned>(channels);
    for (int y = 0; y < box.height && to_srgb; ++y) {
      std::uint8_t* row = &image.pixels[static_cast<std::size_t>(y) * stride];
      to_srgb.Convert(row, row, box.width);
    }
  }
  return true;
#else
  (void)source;
  (void)need;
  (void)budget;
  (void)out;
  *error = "not an image this program reads";
  return false;
#endif
}

}  // namespace rukt::generator::codecs
