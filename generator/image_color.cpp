/*
 * Turns decoded pixels into sRGB with lcms2, following the ICC profile a picture carries. The
 * constructor does the work that can fail: it opens the profile, matches its colour space to the
 * pixel layout and builds one transform, which Convert then runs on the pixels it is given. When a
 * step fails the object ends up empty, tests false as a bool, and Convert leaves the output
 * untouched. Context and transform are owned as a pair.
 */
#include "generator/image_color.h"

#include <lcms2.h>

#include <utility>

namespace rukt::generator::codecs {
namespace {

// A damaged profile is reported by the failed call; lcms2's own log would go to stderr.
void IgnoreLcmsError(cmsContext, cmsUInt32Number, const char*) {}

// Grey values are read from the first of the equal channels; the others are skipped.
constexpr cmsUInt32Number kGreyInRgb =
    COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(2);
// Here the two repeated greys and the alpha are skipped, so a pixel takes 1 + 3 = 4 bytes.
constexpr cmsUInt32Number kGreyInRgba =
    COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3);

}  // namespace

ToSrgb::ToSrgb(std::span<const std::uint8_t> profile, PixelLayout layout) {
  if (profile.empty() || profile.size() > kMaxProfileBytes) return;
  cmsContext context = cmsCreateContext(nullptr, nullptr);
  if (!context) return;
  context_ = context;
  cmsSetLogErrorHandlerTHR(context, IgnoreLcmsError);
  cmsHPROFILE input = cmsOpenProfileFromMemTHR(context, profile.data(),
                                               static_cast<cmsUInt32Number>(profile.size()));
  cmsHPROFILE output = cmsCreate_sRGBProfileTHR(context);
  // Stays 0 when the profile does not fit the layout, such as a CMYK profile with RGB pixels; no
  // transform is made then.
  cmsUInt32Number from = 0;
  cmsUInt32Number to = layout == PixelLayout::kRgba ? TYPE_RGBA_8 : TYPE_RGB_8;
  if (input) {
    cmsColorSpaceSignature space = cmsGetColorSpace(input);
    switch (layout) {
      case PixelLayout::kRgb:
      case PixelLayout::kRgba:
        if (space == cmsSigRgbData) from = layout == PixelLayout::kRgba ? TYPE_RGBA_8 : TYPE_RGB_8;
        if (space == cmsSigGrayData) from = layout == PixelLayout::kRgba ? kGreyInRgba : kGreyInRgb;
        break;
      case PixelLayout::kCmyk:
        if (space == cmsSigCmykData) from = TYPE_CMYK_8;
        break;
      case PixelLayout::kInvertedCmyk:
        // The reversed type reads 0 as full ink and 255 as none.
        if (space == cmsSigCmykData) from = TYPE_CMYK_8_REV;
        break;
    }
  }
  // Without cmsFLAGS_COPY_ALPHA the output's alpha is not written, which keeps it in place.
  if (input && output && from != 0) {
    transform_ = cmsCreateTransformTHR(context, input, from, output, to, INTENT_PERCEPTUAL, 0);
  }
  // The finished transform no longer needs the profiles, so they are closed whether or not it was
  // made.
  if (input) cmsCloseProfile(input);
  if (output) cmsCloseProfile(output);
  if (!transform_) Free();
}

ToSrgb::ToSrgb(ToSrgb&& other) noexcept
    : context_(std::exchange(other.context_, nullptr)),
      transform_(std::exchange(other.transform_, nullptr)) {}

ToSrgb& ToSrgb::operator=(ToSrgb&& other) noexcept {
  if (this != &other) {
    Free();
    context_ = std::exchange(other.context_, nullptr);
    transform_ = std::exchange(other.transform_, nullptr);
  }
  return *this;
}

ToSrgb::~ToSrgb() { Free(); }

void ToSrgb::Free() {
  // The transform goes before the context it was created in.
  if (transform_) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
  if (context_) cmsDeleteContext(static_cast<cmsContext>(context_));
  transform_ = nullptr;
  context_ = nullptr;
}

void ToSrgb::Convert(const std::uint8_t* from, std::uint8_t* to, int pixels) const {
  // A negative count would become a huge one in the unsigned cast below.
  if (!transform_ || pixels <= 0) return;
  cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), from, to,
                 static_cast<cmsUInt32Number>(pixels));
}

}  // namespace rukt::generator::codecs
