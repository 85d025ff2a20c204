#pragma once
// What the per-format decoders and encoders share with the format-independent code in
// image.cpp. Private to the generator's image code.

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "generator/image.h"

namespace rukt::generator::codecs {

// Above this, decodes run one at a time so that many large images on many cores cannot
// exhaust memory together.
inline constexpr std::uint64_t kLargePixels = 24'000'000;
std::mutex& LargeDecodeMutex();

inline unsigned ReadBE16(const std::uint8_t* p) { return (unsigned{p[0]} << 8) | p[1]; }
inline std::uint32_t ReadBE32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}
inline unsigned ReadLE16(const std::uint8_t* p) { return (unsigned{p[1]} << 8) | p[0]; }

bool TooLarge(std::uint64_t width, std::uint64_t height);
std::string TooLargeMessage(std::uint64_t width, std::uint64_t height);

std::optional<ImageHeader> ParseJpegHeader(std::span<const std::uint8_t> data);
std::optional<ImageHeader> ParseWebpHeader(std::span<const std::uint8_t> data);

bool DecodeJpeg(std::span<const std::uint8_t> data, const NeedFunction& need, Decoded* out,
                std::string* error);
bool DecodePng(std::span<const std::uint8_t> data, Decoded* out, std::string* error);
bool DecodeGif(std::span<const std::uint8_t> data, Decoded* out, std::string* error);
bool DecodeWebp(std::span<const std::uint8_t> data, Decoded* out, std::string* error);

}  // namespace rukt::generator::codecs
