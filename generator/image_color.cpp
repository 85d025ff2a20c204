#include "generator/image_color.h"

#include <lcms2.h>
#include <lcms2_plugin.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace rukt::generator::codecs {

// What one context may still allocate. Little CMS sizes a table from what the profile
// declares before it reads the table's data, so a few hundred bytes can ask for gigabytes.
struct LcmsMemory {
  std::uint64_t limit = 0;
  std::uint64_t used = 0;
  bool refused = false;
};

namespace {

// Every block remembers its size and whose it is: Little CMS frees some blocks through a
// context that no longer names the owner.
struct alignas(std::max_align_t) BlockHead {
  LcmsMemory* owner;
  std::size_t size;
};

LcmsMemory* OwnerOf(cmsContext context) {
  return static_cast<LcmsMemory*>(cmsGetContextUserData(context));
}

bool Take(LcmsMemory* memory, std::uint64_t bytes) {
  if (!memory) return true;  // the context's own record, made before the context is known
  if (bytes > memory->limit - memory->used) {
    memory->refused = true;
    return false;
  }
  memory->used += bytes;
  return true;
}

void Give(LcmsMemory* memory, std::uint64_t bytes) {
  if (memory) memory->used -= bytes;
}

void* LcmsMalloc(cmsContext context, cmsUInt32Number size) {
  LcmsMemory* memory = OwnerOf(context);
  if (!Take(memory, size)) return nullptr;
  auto* head = static_cast<BlockHead*>(std::malloc(sizeof(BlockHead) + size));
  if (!head) {
    Give(memory, size);
    return nullptr;
  }
  head->owner = memory;
  head->size = size;
  return head + 1;
}

void LcmsFree(cmsContext, void* block) {
  if (!block) return;
  BlockHead* head = static_cast<BlockHead*>(block) - 1;
  Give(head->owner, head->size);
  std::free(head);
}

void* LcmsRealloc(cmsContext context, void* block, cmsUInt32Number size) {
  if (!block) return LcmsMalloc(context, size);
  BlockHead* head = static_cast<BlockHead*>(block) - 1;
  void* grown = LcmsMalloc(context, size);
  if (!grown) return nullptr;
  std::memcpy(grown, block, std::min<std::size_t>(head->size, size));
  LcmsFree(context, block);
  return grown;
}

cmsPluginMemHandler kCountedMemory = {
    {cmsPluginMagicNumber, 2000, cmsPluginMemHandlerSig, nullptr},
    LcmsMalloc,
    LcmsFree,
    LcmsRealloc,
    nullptr,
    nullptr,
    nullptr,
};

// A damaged profile is reported by the failed call; lcms2's own log would go to stderr.
void IgnoreLcmsError(cmsContext, cmsUInt32Number, const char*) {}

// Grey values are read from the first of the equal channels; the others are skipped.
constexpr cmsUInt32Number kGreyInRgb =
    COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(2);
// Here the two repeated greys and the alpha are skipped, so a pixel takes 1 + 3 = 4 bytes.
constexpr cmsUInt32Number kGreyInRgba =
    COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(3);

}  // namespace

std::uint64_t ColorTransformBytes(std::size_t profile_bytes) {
  return (std::uint64_t{4} << 20) + std::uint64_t{3} * profile_bytes;
}

ToSrgb::ToSrgb() = default;

ToSrgb::ToSrgb(std::span<const std::uint8_t> profile, PixelLayout layout) {
  if (profile.empty() || profile.size() > kMaxProfileBytes) return;
  memory_ = std::make_unique<LcmsMemory>();
  memory_->limit = ColorTransformBytes(profile.size());
  cmsContext context = cmsCreateContext(&kCountedMemory, memory_.get());
  if (!context) {
    memory_.reset();
    return;
  }
  context_ = context;
  cmsSetLogErrorHandlerTHR(context, IgnoreLcmsError);
  cmsHPROFILE input = cmsOpenProfileFromMemTHR(context, profile.data(),
                                               static_cast<cmsUInt32Number>(profile.size()));
  cmsHPROFILE output = cmsCreate_sRGBProfileTHR(context);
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
        if (space == cmsSigCmykData) from = TYPE_CMYK_8_REV;
        break;
    }
  }
  // Without cmsFLAGS_COPY_ALPHA the output's alpha is not written, which keeps it in place.
  if (input && output && from != 0) {
    transform_ = cmsCreateTransformTHR(context, input, from, output, to, INTENT_PERCEPTUAL, 0);
  }
  if (input) cmsCloseProfile(input);
  if (output) cmsCloseProfile(output);
  too_large_ = memory_->refused;
  if (!transform_ || too_large_) Free();
}

ToSrgb::ToSrgb(ToSrgb&& other) noexcept
    : memory_(std::move(other.memory_)),
      context_(std::exchange(other.context_, nullptr)),
      transform_(std::exchange(other.transform_, nullptr)),
      too_large_(std::exchange(other.too_large_, false)) {}

ToSrgb& ToSrgb::operator=(ToSrgb&& other) noexcept {
  if (this != &other) {
    Free();
    memory_ = std::move(other.memory_);
    context_ = std::exchange(other.context_, nullptr);
    transform_ = std::exchange(other.transform_, nullptr);
    too_large_ = std::exchange(other.too_large_, false);
  }
  return *this;
}

ToSrgb::~ToSrgb() { Free(); }

void ToSrgb::Free() {
  if (transform_) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
  if (context_) cmsDeleteContext(static_cast<cmsContext>(context_));
  transform_ = nullptr;
  context_ = nullptr;
  memory_.reset();
}

void ToSrgb::Convert(const std::uint8_t* from, std::uint8_t* to, int pixels) const {
  // A negative count would become a huge one in the unsigned cast below.
  if (!transform_ || pixels <= 0) return;
  cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), from, to,
                 static_cast<cmsUInt32Number>(pixels));
}

}  // namespace rukt::generator::codecs
