#pragma once
// Conversion of decoded pixels from the colours of an embedded ICC profile to sRGB.
// Private to the generator's image code. Images without a profile are taken as sRGB and
// never come here.

#include <cstddef>
#include <cstdint>
#include <span>

namespace rukt::generator::codecs {

// What the pixels handed to Convert are. RGB and RGBA rows may carry a grey profile's
// values, expanded to three equal channels by the decoder.
enum class PixelLayout { kRgb, kRgba, kCmyk, kInvertedCmyk };

// A profile larger than this is ignored (the image is then taken as sRGB).
inline constexpr std::size_t kMaxProfileBytes = 4 << 20;
// What a transform holds at most besides its profile: lcms2's tables for a CMYK profile.
inline constexpr std::uint64_t kColorTransformBytes = 4 << 20;

// Each holds its own Little CMS context, so decodes on other threads share nothing.
class ToSrgb {
 public:
  ToSrgb() = default;
  // Converts nothing when the profile cannot be read or does not describe `layout`.
  ToSrgb(std::span<const std::uint8_t> profile, PixelLayout layout);
  ToSrgb(ToSrgb&& other) noexcept;
  ToSrgb& operator=(ToSrgb&& other) noexcept;
  ToSrgb(const ToSrgb&) = delete;
  ToSrgb& operator=(const ToSrgb&) = delete;
  ~ToSrgb();

  explicit operator bool() const { return transform_ != nullptr; }
  // `to` is RGB, or RGBA for kRgba with its alpha left as it is; it may be `from` itself
  // except for CMYK.
  void Convert(const std::uint8_t* from, std::uint8_t* to, int pixels) const;

 private:
  void Free();
  void* context_ = nullptr;
  void* transform_ = nullptr;
};

}  // namespace rukt::generator::codecs
