#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "generator/image_codecs.h"
#include "generator/image_color.h"

namespace rukt::generator {
namespace codecs {

namespace {

struct PngReader {
  ByteSource* bytes = nullptr;
  int chunks = 0;
  char message[256] = {};
};

[[noreturn]] void PngFail(png_structp png, png_const_charp message) {
  auto* reader = static_cast<PngReader*>(png_get_error_ptr(png));
  if (message != reader->message) {
    std::snprintf(reader->message, sizeof reader->message, "%s", message);
  }
  png_longjmp(png, 1);
}

void PngWarn(png_structp, png_const_charp) {}

// Messages built as strings are copied here before png_error jumps, so that no string is
// left behind by the jump.
void SetMessage(PngReader* reader, const std::string& message) {
  std::snprintf(reader->message, sizeof reader->message, "%s", message.c_str());
}

void PngRead(png_structp png, png_bytep to, png_size_t count) {
  auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
  if ((png_get_io_state(png) & PNG_IO_CHUNK_HDR) != 0 && ++reader->chunks > kMaxPngChunks) {
    SetMessage(reader, "PNG of more than " + std::to_string(kMaxPngChunks) + " chunks");
    png_error(png, reader->message);
  }
  if (reader->bytes->Read(to, count) != count) png_error(png, "PNG file ends early");
}

// Allocated after setjmp, so reached through a pointer that survives the jump.
struct PngWork {
  std::vector<std::uint8_t> rows;  // one row, or the whole image when interlaced
  std::vector<png_bytep> pointers;
  std::optional<RowReducer> reducer;
  ToSrgb to_srgb;
};

// The iCCP chunk's profile, which libpng has already checked against the colour type.
std::span<const std::uint8_t> PngProfile(png_structp png, png_infop info) {
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 length = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &length) == 0 || !profile) return {};
  return {profile, length};
}

}  // namespace

// Row by row through libpng's own transforms (those of its simplified reader), each row
// area-averaged into the reduced image as it arrives: only an interlaced image is held
// whole, because its passes fill the rows in turn.
bool DecodePng(ByteSource& bytes, const NeedFunction& need, MemoryBudget& budget, Decoded* out,
               std::string* error) {
  PngReader reader;
  reader.bytes = &bytes;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, PngFail, PngWarn);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    *error = "not enough memory";
    return false;
  }
  PngWork* volatile work = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    delete work;
    png_destroy_read_struct(&png, &info, nullptr);
    *error = reader.message[0] ? reader.message : "damaged PNG";
    return false;
  }
  png_set_read_fn(png, &reader, PngRead);
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);  // the pixel cap below decides
  png_set_chunk_malloc_max(png, 8 << 20);
  png_read_info(png, info);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int depth = 0;
  int color = 0;
  int interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &color, &interlace, nullptr, nullptr);
  Size stored{static_cast<int>(std::min<png_uint_32>(width, 1u << 30)),
              static_cast<int>(std::min<png_uint_32>(height, 1u << 30))};
  out->header.stored = stored;
  if (TooLarge(width, height)) {
    SetMessage(&reader, TooLargeMessage(width, height));
    png_error(png, reader.message);
  }
  png_set_expand(png);
  if (depth == 16) png_set_scale_16(png);
  if ((color & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  int channels = png_get_channels(png, info);
  if ((channels != 3 && channels != 4) || png_get_bit_depth(png, info) != 8) {
    png_error(png, "PNG of an unexpected pixel layout");
  }
  std::size_t row_bytes = png_get_rowbytes(png, info);
  Size target = NeededSize(need, stored, 1);
  Size box = BoxSize(stored, target);
  std::uint64_t held = passes > 1 ? std::uint64_t{row_bytes} * height : row_bytes;
  // libpng keeps two rows of the file's own form, up to 8 bytes a pixel.
  std::span<const std::uint8_t> profile = PngProfile(png, info);
  std::uint64_t wanted = held + std::uint64_t{width} * 16 + (1u << 20) +
                         RowReducer::WorkingBytes(box, channels) +
                         AfterDecodeBytes(box, channels, target) +
                         (profile.empty() ? 0 : ColorTransformBytes(profile.size()));
  if (auto lease = budget.Reserve(wanted)) {
    out->lease = std::move(*lease);
  } else {
    SetMessage(&reader, NeedsTooMuchMemoryMessage(wanted, budget));
  }
  if (out->lease.bytes() == 0) png_error(png, reader.message);
  try {
    work = new PngWork;
    work->rows.resize(static_cast<std::size_t>(held));
    work->reducer.emplace(stored, box, channels);
    if (passes > 1) work->pointers.resize(height);
    if (!profile.empty()) {
      work->to_srgb = ToSrgb(profile, channels == 4 ? PixelLayout::kRgba : PixelLayout::kRgb);
    }
  } catch (...) {
    delete work;
    png_destroy_read_struct(&png, &info, nullptr);
    throw;
  }
  if (work->to_srgb.too_large()) png_error(png, kProfileTooLargeMessage);
  if (passes > 1) {
    auto& pointers = work->pointers;
    for (png_uint_32 y = 0; y < height; ++y) pointers[y] = &work->rows[y * row_bytes];
    png_read_image(png, pointers.data());
    for (png_uint_32 y = 0; y < height; ++y) {
      work->to_srgb.Convert(pointers[y], pointers[y], stored.width);
      work->reducer->AddRow(pointers[y]);
    }
  } else {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, work->rows.data(), nullptr);
      work->to_srgb.Convert(work->rows.data(), work->rows.data(), stored.width);
      work->reducer->AddRow(work->rows.data());
    }
  }
  out->image = work->reducer->Take();
  delete work;
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace codecs

std::string EncodePng(const Image& image, std::string_view comment) {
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
  constexpr std::size_t kAfterHeader = 8 + 25;  // the signature and IHDR
  if (!comment.empty() && result.size() > kAfterHeader) {
    std::string body = "tEXtComment";
    body += '\0';
    body += comment;
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char ch : body) {
      crc ^= static_cast<unsigned char>(ch);
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    auto be32 = [](std::uint32_t v) {
      return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                         static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    result.insert(kAfterHeader,
                  be32(static_cast<std::uint32_t>(body.size() - 4)) + body + be32(crc));
  }
  return result;
}

}  // namespace rukt::generator
