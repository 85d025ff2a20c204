#pragma once
// Conversion of decoded pixels from the colours of an embedded ICC profile to sRGB.
// Private to the generator's image code. Images without a profile are taken as sRGB and
// never come here.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace rukt::generator::codecs {

// What the pixels handed to Convert are. RGB and RGBA rows may carry a grey profile's
// values, expanded to three equal channels by the decoder.
enum class PixelLayout { kRgb, kRgba, kCmyk, kInvertedCmyk };

// A profile larger than this is ignored (the image is then taken as sRGB).
inline constexpr std::size_t kMaxProfileBytes = 4 << 20;

// The most Little CMS may hold at one time for a profile of `profile_bytes` and its
// transform: its own copy of the profile, the tables it reads from it (a table of 8-bit
// entries takes twice its bytes), and the transform's tables (those of a CMYK profile are
// the largest). A decode reserves it in the budget; a profile that asks for more is refused.
std::uint64_t ColorTransformBytes(std::size_t profile_bytes);

// Why an image whose profile was refused is not read.
inline constexpr char kProfileTooLargeMessage[] =
    "its colour profile declares tables larger than a profile may have";

struct LcmsMemory;

// Each holds its own Little CMS context, so decodes on other threads share nothing.
class ToSrgb {
 public:
  ToSrgb();
  // Converts nothing when the profile cannot be read or does not describe `layout`.
  ToSrgb(std::span<const std::uint8_t> profile, PixelLayout layout);
  ToSrgb(ToSrgb&& other) noexcept;
  ToSrgb& operator=(ToSrgb&& other) noexcept;
  ToSrgb(const ToSrgb&) = delete;
  ToSrgb& operator=(const ToSrgb&) = delete;
  ~ToSrgb();

  explicit operator bool() const { return transform_ != nullptr; }
  // True when reading the profile needed more than ColorTransformBytes: the decoders then
  // refuse the image rather than show it in colours it does not have.
  bool too_large() const { return too_large_; }
  // `to` is RGB, or RGBA for kRgba with its alpha left as it is; it may be `from` itself
  // except for CMYK.
  void Convert(const std::uint8_t* from, std::uint8_t* to, int pixels) const;

 private:
  void Free();
  std::unique_ptr<LcmsMemory> memory_;  // outlives the context that allocates from it
  void* context_ = nullptr;
  void* transform_ = nullptr;
  bool too_large_ = false;
};

}  // namespace rukt::generator::codecs
