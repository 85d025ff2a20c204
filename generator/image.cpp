#include "generator/image.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <numbers>

// libjpeg's headers need size_t and FILE declared first.
// clang-format off
#include <csetjmp>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <gif_lib.h>
#ifdef RUKT_HAVE_WEBP
#include <webp/decode.h>
#endif
// clang-format on

#include "generator/files.h"

namespace rukt::generator {
namespace {

constexpr std::size_t kHeaderWindow = 64 * 1024;
constexpr std::uint64_t kMaxFileBytes = 1ull << 30;
// Above this, decodes run one at a time so that many large images on many cores cannot
// exhaust memory together.
constexpr std::uint64_t kLargePixels = 24'000'000;
std::mutex large_decode_mutex;

unsigned ReadBE16(const std::uint8_t* p) { return (unsigned{p[0]} << 8) | p[1]; }
std::uint32_t ReadBE32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}
unsigned ReadLE16(const std::uint8_t* p) { return (unsigned{p[1]} << 8) | p[0]; }

bool TooLarge(std::uint64_t width, std::uint64_t height) {
  return width == 0 || height == 0 || width * height > kMaxPixels;
}

std::string TooLargeMessage(std::uint64_t width, std::uint64_t height) {
  return "image of " + std::to_string(width) + "x" + std::to_string(height) +
         " pixels is empty or too large";
}

// ---- EXIF ----------------------------------------------------------------------------

int ExifOrientation(std::span<const std::uint8_t> exif) {
  // exif starts after "Exif\0\0": a TIFF header, then IFD0.
  if (exif.size() < 8) return 1;
  bool little = exif[0] == 'I' && exif[1] == 'I';
  bool big = exif[0] == 'M' && exif[1] == 'M';
  if (!little && !big) return 1;
  auto u16 = [&](std::size_t at) -> unsigned {
    return little ? ReadLE16(&exif[at]) : ReadBE16(&exif[at]);
  };
  auto u32 = [&](std::size_t at) -> std::uint32_t {
    return little ? (std::uint32_t{u16(at + 2)} << 16) | u16(at)
                  : (std::uint32_t{u16(at)} << 16) | u16(at + 2);
  };
  std::uint32_t ifd = u32(4);
  if (ifd > exif.size() || exif.size() - ifd < 2) return 1;
  unsigned count = u16(ifd);
  for (unsigned i = 0; i < count; ++i) {
    std::size_t at = ifd + 2 + std::size_t{i} * 12;
    if (at + 12 > exif.size()) break;
    if (u16(at) == 0x0112 && u16(at + 2) == 3) {
      unsigned value = u16(at + 8);
      return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
  }
  return 1;
}

// ---- Headers ---------------------------------------------------------------------------

bool IsJpegFrameMarker(unsigned marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<ImageHeader> ParseJpegHeader(std::span<const std::uint8_t> data) {
  ImageHeader header;
  header.format = ImageFormat::kJpeg;
  std::size_t pos = 2;
  while (pos + 4 <= data.size()) {
    if (data[pos] != 0xFF) {  // stray bytes between segments: libjpeg skips them too
      ++pos;
      continue;
    }
    unsigned marker = data[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      pos += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the scan
    std::size_t length = ReadBE16(&data[pos + 2]);
    if (length < 2) return std::nullopt;
    std::size_t body = pos + 4;
    std::size_t end = pos + 2 + length;
    if (IsJpegFrameMarker(marker)) {
      if (body + 5 > data.size()) return std::nullopt;
      header.stored.height = static_cast<int>(ReadBE16(&data[body + 1]));
      header.stored.width = static_cast<int>(ReadBE16(&data[body + 3]));
      return header;
    }
    if (marker == 0xE1 && end <= data.size() && length >= 8 &&
        std::memcmp(&data[body], "Exif\0\0", 6) == 0) {
      header.orientation = ExifOrientation(data.subspan(body + 6, end - body - 6));
    }
    pos = end;
  }
  return std::nullopt;
}

}  // namespace

Size ImageHeader::Shown() const {
  return SwapsAxes(orientation) ? Size{stored.height, stored.width} : stored;
}

bool SwapsAxes(int orientation) { return orientation >= 5 && orientation <= 8; }

ImageFormat SniffFormat(std::span<const std::uint8_t> head) {
  if (head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
    return ImageFormat::kJpeg;
  }
  if (head.size() >= 8 && std::memcmp(head.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
    return ImageFormat::kPng;
  }
  if (head.size() >= 6 &&
      (std::memcmp(head.data(), "GIF87a", 6) == 0 || std::memcmp(head.data(), "GIF89a", 6) == 0)) {
    return ImageFormat::kGif;
  }
  if (head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 &&
      std::memcmp(head.data() + 8, "WEBP", 4) == 0) {
    return ImageFormat::kWebp;
  }
  return ImageFormat::kUnknown;
}

std::optional<ImageHeader> ParseImageHeader(std::span<const std::uint8_t> data) {
  ImageHeader header;
  header.format = SniffFormat(data);
  switch (header.format) {
    case ImageFormat::kJpeg:
      return ParseJpegHeader(data);
    case ImageFormat::kPng:
      if (data.size() < 24 || std::memcmp(&data[12], "IHDR", 4) != 0) return std::nullopt;
      header.stored = {static_cast<int>(std::min<std::uint32_t>(ReadBE32(&data[16]), 1u << 30)),
                       static_cast<int>(std::min<std::uint32_t>(ReadBE32(&data[20]), 1u << 30))};
      return header;
    case ImageFormat::kGif:
      if (data.size() < 10) return std::nullopt;
      header.stored = {static_cast<int>(ReadLE16(&data[6])), static_cast<int>(ReadLE16(&data[8]))};
      return header;
    case ImageFormat::kWebp: {
#ifdef RUKT_HAVE_WEBP
      int width = 0;
      int height = 0;
      if (!WebPGetInfo(data.data(), data.size(), &width, &height)) return std::nullopt;
      header.stored = {width, height};
      return header;
#else
      return std::nullopt;
#endif
    }
    case ImageFormat::kUnknown:
      break;
  }
  return std::nullopt;
}

std::optional<ImageHeader> ReadImageHeader(const std::filesystem::path& path, std::string* error) {
  UniqueFd fd = OpenRegularAt(AT_FDCWD, path.string(), error);
  if (!fd) return std::nullopt;
  return ReadImageHeader(fd.get(), error);
}

std::optional<ImageHeader> ReadImageHeader(int fd, std::string* error) {
  auto prefix = ReadPrefix(fd, kHeaderWindow);
  if (!prefix) {
    *error = "cannot read the file";
    return std::nullopt;
  }
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(prefix->data()),
                                      prefix->size());
  if (auto header = ParseImageHeader(bytes)) return header;
  // Large metadata segments can push a JPEG frame header past the first window.
  if (prefix->size() == kHeaderWindow && SniffFormat(bytes) == ImageFormat::kJpeg) {
    if (::lseek(fd, 0, SEEK_SET) != 0) {
      *error = "cannot read the file";
      return std::nullopt;
    }
    if (auto whole = ReadWholeFile(fd, kMaxFileBytes, error)) {
      if (auto header = ParseImageHeader(*whole)) return header;
    }
  }
  *error = SniffFormat(bytes) == ImageFormat::kUnknown ? "not an image this program reads"
                                                       : "damaged image header";
  return std::nullopt;
}

// ---- JPEG ------------------------------------------------------------------------------

namespace {

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegFail(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

// A truncated file is only a warning to libjpeg, which fills the rest with grey; here it
// is a fault like any other.
void JpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) JpegFail(cinfo);
  if (level < 0) ++cinfo->err->num_warnings;
}

int PickJpegDenominator(Size stored, Size need) {
  for (int denominator : {8, 4, 2}) {
    int w = (stored.width + denominator - 1) / denominator;
    int h = (stored.height + denominator - 1) / denominator;
    if (w >= need.width && h >= need.height) return denominator;
  }
  return 1;
}

void CmykToRgb(const std::uint8_t* cmyk, std::uint8_t* rgb, int pixels, bool inverted) {
  for (int i = 0; i < pixels; ++i, cmyk += 4, rgb += 3) {
    unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
    for (int c = 0; c < 3; ++c) {
      unsigned v = inverted ? cmyk[c] : 255u - cmyk[c];
      rgb[c] = static_cast<std::uint8_t>((v * k + 127) / 255);
    }
  }
}

bool DecodeJpeg(std::span<const std::uint8_t> data, const NeedFunction& need, Decoded* out,
                std::string* error) {
  jpeg_decompress_struct cinfo;
  JpegErrors errors;
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegFail;
  errors.manager.emit_message = JpegMessage;
  errors.message[0] = '\0';
  // Both change after setjmp and are read after longjmp, hence volatile.
  std::vector<std::uint8_t>* volatile cmyk_row = nullptr;
  volatile bool locked = false;
  if (setjmp(errors.jump)) {
    if (locked) large_decode_mutex.unlock();
    delete cmyk_row;
    jpeg_destroy_decompress(&cinfo);
    *error = errors.message;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  Size stored{static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height)};
  out->header.stored = stored;
  int denominator = PickJpegDenominator(stored, need(stored, out->header.orientation));
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned>(denominator);
  bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_calc_output_dimensions(&cinfo);
  if (TooLarge(cinfo.output_width, cinfo.output_height)) {
    std::snprintf(errors.message, sizeof errors.message, "%s",
                  TooLargeMessage(cinfo.output_width, cinfo.output_height).c_str());
    std::longjmp(errors.jump, 1);
  }
  if (std::uint64_t{cinfo.output_width} * cinfo.output_height > kLargePixels) {
    large_decode_mutex.lock();
    locked = true;
  }
  jpeg_start_decompress(&cinfo);
  Image& image = out->image;
  image.width = static_cast<int>(cinfo.output_width);
  image.height = static_cast<int>(cinfo.output_height);
  image.channels = 3;
  image.pixels.assign(std::size_t{cinfo.output_width} * cinfo.output_height * 3, 0);
  if (cmyk) cmyk_row = new std::vector<std::uint8_t>(std::size_t{cinfo.output_width} * 4);
  while (cinfo.output_scanline < cinfo.output_height) {
    std::uint8_t* row = &image.pixels[std::size_t{cinfo.output_scanline} * cinfo.output_width * 3];
    if (cmyk) {
      JSAMPROW rows[1] = {cmyk_row->data()};
      jpeg_read_scanlines(&cinfo, rows, 1);
      CmykToRgb(cmyk_row->data(), row, image.width, cinfo.saw_Adobe_marker);
    } else {
      JSAMPROW rows[1] = {row};
      jpeg_read_scanlines(&cinfo, rows, 1);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  if (locked) large_decode_mutex.unlock();
  delete cmyk_row;
  return true;
}

// ---- PNG -------------------------------------------------------------------------------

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
  std::unique_lock<std::mutex> large_lock(large_decode_mutex, std::defer_lock);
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

// ---- GIF -------------------------------------------------------------------------------

struct GifSource {
  std::span<const std::uint8_t> data;
  std::size_t pos = 0;
};

int ReadGifBytes(GifFileType* gif, GifByteType* buffer, int wanted) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  std::size_t n =
      std::min<std::size_t>(static_cast<std::size_t>(wanted), source->data.size() - source->pos);
  std::memcpy(buffer, source->data.data() + source->pos, n);
  source->pos += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};

bool DecodeGif(std::span<const std::uint8_t> data, Decoded* out, std::string* error) {
  GifSource source{data};
  int code = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, ReadGifBytes, &code));
  auto fail = [&](int gif_error) {
    const char* text = GifErrorString(gif_error);
    *error = text ? text : "damaged GIF";
    return false;
  };
  if (!gif) return fail(code);
  int canvas_width = gif->SWidth;
  int canvas_height = gif->SHeight;
  int transparent = -1;
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return fail(gif->Error);
    if (record == TERMINATE_RECORD_TYPE) {
      *error = "GIF without an image";
      return false;
    }
    if (record == EXTENSION_RECORD_TYPE) {
      int ext_code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &ext_code, &ext) == GIF_ERROR) return fail(gif->Error);
      if (ext_code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1)) {
        transparent = ext[4];
      }
      while (ext) {
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return fail(gif->Error);
      }
      continue;
    }
    if (record != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return fail(gif->Error);
    const GifImageDesc& frame = gif->Image;
    if (canvas_width <= 0 || canvas_height <= 0) {
      canvas_width = frame.Width;
      canvas_height = frame.Height;
    }
    out->header.stored = {canvas_width, canvas_height};
    if (TooLarge(static_cast<std::uint64_t>(canvas_width),
                 static_cast<std::uint64_t>(canvas_height)) ||
        TooLarge(static_cast<std::uint64_t>(std::max(frame.Width, 1)),
                 static_cast<std::uint64_t>(std::max(frame.Height, 1)))) {
      *error = TooLargeMessage(static_cast<std::uint64_t>(canvas_width),
                               static_cast<std::uint64_t>(canvas_height));
      return false;
    }
    const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colors) {
      *error = "GIF without colours";
      return false;
    }
    Image& image = out->image;
    image.width = canvas_width;
    image.height = canvas_height;
    image.channels = 4;
    image.pixels.assign(
        std::size_t{static_cast<unsigned>(canvas_width)} * static_cast<unsigned>(canvas_height) * 4,
        0);
    std::vector<GifPixelType> line(static_cast<std::size_t>(std::max(frame.Width, 1)));
    std::vector<int> rows;
    if (frame.Interlace) {
      for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
        for (int y = start; y < frame.Height; y += step) rows.push_back(y);
      }
    } else {
      for (int y = 0; y < frame.Height; ++y) rows.push_back(y);
    }
    for (int y : rows) {
      if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) return fail(gif->Error);
      int canvas_y = frame.Top + y;
      if (canvas_y < 0 || canvas_y >= canvas_height) continue;
      for (int x = 0; x < frame.Width; ++x) {
        int canvas_x = frame.Left + x;
        int index = line[static_cast<std::size_t>(x)];
        if (canvas_x < 0 || canvas_x >= canvas_width || index == transparent ||
            index >= colors->ColorCount) {
          continue;
        }
        std::uint8_t* px = &image.pixels[(std::size_t{static_cast<unsigned>(canvas_y)} *
                                              static_cast<unsigned>(canvas_width) +
                                          static_cast<unsigned>(canvas_x)) *
                                         4];
        const GifColorType& color = colors->Colors[index];
        px[0] = color.Red;
        px[1] = color.Green;
        px[2] = color.Blue;
        px[3] = 255;
      }
    }
    return true;
  }
}

// ---- WebP ------------------------------------------------------------------------------

#ifdef RUKT_HAVE_WEBP
bool DecodeWebp(std::span<const std::uint8_t> data, Decoded* out, std::string* error) {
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
}
#endif

}  // namespace

bool DecodeImage(std::span<const std::uint8_t> data, const NeedFunction& need, Decoded* out,
                 std::string* error) {
  *out = Decoded{};
  out->header.format = SniffFormat(data);
  switch (out->header.format) {
    case ImageFormat::kJpeg:
      if (auto header = ParseJpegHeader(data)) out->header.orientation = header->orientation;
      return DecodeJpeg(data, need, out, error);
    case ImageFormat::kPng:
      return DecodePng(data, out, error);
    case ImageFormat::kGif:
      return DecodeGif(data, out, error);
    case ImageFormat::kWebp:
#ifdef RUKT_HAVE_WEBP
      return DecodeWebp(data, out, error);
#else
      break;
#endif
    case ImageFormat::kUnknown:
      break;
  }
  *error = "not an image this program reads";
  return false;
}

// ---- Resampling ------------------------------------------------------------------------

namespace {

struct Taps {
  int first = 0;
  std::vector<float> weights;
};

double Lanczos3(double x) {
  x = std::fabs(x);
  if (x < 1e-8) return 1.0;
  if (x >= 3.0) return 0.0;
  double pi_x = std::numbers::pi * x;
  return 3.0 * std::sin(pi_x) * std::sin(pi_x / 3.0) / (pi_x * pi_x);
}

std::vector<Taps> MakeTaps(int in, int out) {
  double scale = static_cast<double>(out) / in;
  double stretch = std::max(1.0, 1.0 / scale);  // widen the filter when reducing
  double support = 3.0 * stretch;
  std::vector<Taps> taps(static_cast<std::size_t>(out));
  for (int o = 0; o < out; ++o) {
    double center = (o + 0.5) / scale;
    int first = std::max(0, static_cast<int>(std::floor(center - support)));
    int last = std::min(in - 1, static_cast<int>(std::ceil(center + support)));
    Taps& t = taps[static_cast<std::size_t>(o)];
    t.first = first;
    double sum = 0;
    for (int i = first; i <= last; ++i) {
      double w = Lanczos3((i + 0.5 - center) / stretch);
      t.weights.push_back(static_cast<float>(w));
      sum += w;
    }
    if (sum != 0) {
      for (float& w : t.weights) w = static_cast<float>(w / sum);
    }
  }
  return taps;
}

std::uint8_t ClampByte(float v) {
  if (v <= 0.f) return 0;
  if (v >= 255.f) return 255;
  return static_cast<std::uint8_t>(v + 0.5f);
}

// Area average to an integer fraction, so that the windowed filter that follows never
// spans hundreds of source pixels.
Image BoxReduce(const Image& image, Size size) {
  Image out;
  out.width = size.width;
  out.height = size.height;
  out.channels = image.channels;
  out.pixels.resize(std::size_t{static_cast<unsigned>(size.width)} *
                    static_cast<unsigned>(size.height) * static_cast<unsigned>(image.channels));
  const int ch = image.channels;
  std::vector<double> sums(static_cast<std::size_t>(size.width) * 4);
  for (int oy = 0; oy < size.height; ++oy) {
    int y0 = static_cast<int>(std::int64_t{oy} * image.height / size.height);
    int y1 = static_cast<int>(std::int64_t{oy + 1} * image.height / size.height);
    std::fill(sums.begin(), sums.end(), 0.0);
    for (int y = y0; y < y1; ++y) {
      const std::uint8_t* row =
          &image.pixels[std::size_t{static_cast<unsigned>(y)} * static_cast<unsigned>(image.width) *
                        static_cast<unsigned>(ch)];
      for (int ox = 0; ox < size.width; ++ox) {
        int x0 = static_cast<int>(std::int64_t{ox} * image.width / size.width);
        int x1 = static_cast<int>(std::int64_t{ox + 1} * image.width / size.width);
        double* s = &sums[static_cast<std::size_t>(ox) * 4];
        for (int x = x0; x < x1; ++x) {
          const std::uint8_t* px = row + x * ch;
          double a = ch == 4 ? px[3] : 255.0;
          s[0] += px[0] * a;
          s[1] += px[1] * a;
          s[2] += px[2] * a;
          s[3] += a;
        }
      }
    }
    for (int ox = 0; ox < size.width; ++ox) {
      const double* s = &sums[static_cast<std::size_t>(ox) * 4];
      std::uint8_t* px =
          &out.pixels[(std::size_t{static_cast<unsigned>(oy)} * static_cast<unsigned>(size.width) +
                       static_cast<unsigned>(ox)) *
                      static_cast<unsigned>(ch)];
      int x0 = static_cast<int>(std::int64_t{ox} * image.width / size.width);
      int x1 = static_cast<int>(std::int64_t{ox + 1} * image.width / size.width);
      double count = static_cast<double>(x1 - x0) * (y1 - y0);
      for (int c = 0; c < 3; ++c) {
        px[c] = s[3] > 0 ? ClampByte(static_cast<float>(s[c] / s[3])) : 0;
      }
      if (ch == 4) px[3] = ClampByte(static_cast<float>(s[3] / count));
    }
  }
  return out;
}

}  // namespace

Image Resize(const Image& source, Size size) {
  size.width = std::max(size.width, 1);
  size.height = std::max(size.height, 1);
  if (size.width == source.width && size.height == source.height) return source;
  const Image* input = &source;
  Image reduced;
  Size box{source.width, source.height};
  if (source.width > size.width * 4) box.width = size.width * 2;
  if (source.height > size.height * 4) box.height = size.height * 2;
  if (box.width != source.width || box.height != source.height) {
    reduced = BoxReduce(source, box);
    input = &reduced;
  }
  const int ch = input->channels;
  const bool alpha = ch == 4;
  const int in_w = input->width;
  const int in_h = input->height;
  std::vector<Taps> x_taps = MakeTaps(in_w, size.width);
  std::vector<Taps> y_taps = MakeTaps(in_h, size.height);

  // Horizontal pass into floats, colours weighted by alpha so that transparent pixels do
  // not bleed their (meaningless) colour into the edges.
  std::vector<float> wide(std::size_t{static_cast<unsigned>(size.width)} *
                          static_cast<unsigned>(in_h) * 4);
  for (int y = 0; y < in_h; ++y) {
    const std::uint8_t* row =
        &input->pixels[std::size_t{static_cast<unsigned>(y)} * static_cast<unsigned>(in_w) *
                       static_cast<unsigned>(ch)];
    float* dst =
        &wide[std::size_t{static_cast<unsigned>(y)} * static_cast<unsigned>(size.width) * 4];
    for (int ox = 0; ox < size.width; ++ox) {
      const Taps& t = x_taps[static_cast<std::size_t>(ox)];
      float acc[4] = {0, 0, 0, 0};
      for (std::size_t k = 0; k < t.weights.size(); ++k) {
        const std::uint8_t* px = row + (t.first + static_cast<int>(k)) * ch;
        float w = t.weights[k];
        float a = alpha ? px[3] / 255.f : 1.f;
        acc[0] += w * px[0] * a;
        acc[1] += w * px[1] * a;
        acc[2] += w * px[2] * a;
        acc[3] += w * a;
      }
      std::copy(acc, acc + 4, dst + ox * 4);
    }
  }
  Image out;
  out.width = size.width;
  out.height = size.height;
  out.channels = ch;
  out.pixels.resize(std::size_t{static_cast<unsigned>(size.width)} *
                    static_cast<unsigned>(size.height) * static_cast<unsigned>(ch));
  for (int oy = 0; oy < size.height; ++oy) {
    const Taps& t = y_taps[static_cast<std::size_t>(oy)];
    std::uint8_t* dst = &out.pixels[std::size_t{static_cast<unsigned>(oy)} *
                                    static_cast<unsigned>(size.width) * static_cast<unsigned>(ch)];
    for (int ox = 0; ox < size.width; ++ox) {
      float acc[4] = {0, 0, 0, 0};
      for (std::size_t k = 0; k < t.weights.size(); ++k) {
        const float* px = &wide[(std::size_t{static_cast<unsigned>(t.first)} + k) *
                                    static_cast<unsigned>(size.width) * 4 +
                                static_cast<std::size_t>(ox) * 4];
        float w = t.weights[k];
        for (int c = 0; c < 4; ++c) acc[c] += w * px[c];
      }
      std::uint8_t* px = dst + ox * ch;
      if (alpha) {
        float a = acc[3];
        for (int c = 0; c < 3; ++c) px[c] = a > 1e-6f ? ClampByte(acc[c] / a) : 0;
        px[3] = ClampByte(a * 255.f);
      } else {
        for (int c = 0; c < 3; ++c) px[c] = ClampByte(acc[c]);
      }
    }
  }
  return out;
}

Image ApplyOrientation(const Image& image, int orientation) {
  if (orientation < 2 || orientation > 8) return image;
  const int w = image.width;
  const int h = image.height;
  const int ch = image.channels;
  Image out;
  out.channels = ch;
  out.width = SwapsAxes(orientation) ? h : w;
  out.height = SwapsAxes(orientation) ? w : h;
  out.pixels.resize(image.pixels.size());
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      int sx = x;
      int sy = y;
      switch (orientation) {
        case 2:
          sx = w - 1 - x;
          break;
        case 3:
          sx = w - 1 - x;
          sy = h - 1 - y;
          break;
        case 4:
          sy = h - 1 - y;
          break;
        case 5:
          sx = y;
          sy = x;
          break;
        case 6:
          sx = y;
          sy = h - 1 - x;
          break;
        case 7:
          sx = w - 1 - y;
          sy = h - 1 - x;
          break;
        case 8:
          sx = w - 1 - y;
          sy = x;
          break;
        default:
          break;
      }
      std::memcpy(&out.pixels[(static_cast<std::size_t>(y) * static_cast<unsigned>(out.width) +
                               static_cast<unsigned>(x)) *
                              static_cast<unsigned>(ch)],
                  &image.pixels[(static_cast<std::size_t>(sy) * static_cast<unsigned>(w) +
                                 static_cast<unsigned>(sx)) *
                                static_cast<unsigned>(ch)],
                  static_cast<std::size_t>(ch));
    }
  }
  return out;
}

bool IsOpaque(const Image& image) {
  if (image.channels != 4) return true;
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
    if (image.pixels[i] != 255) return false;
  }
  return true;
}

Image WithoutAlpha(const Image& image) {
  if (image.channels != 4) return image;
  Image out;
  out.width = image.width;
  out.height = image.height;
  out.channels = 3;
  out.pixels.resize(image.pixels.size() / 4 * 3);
  for (std::size_t i = 0, j = 0; i < image.pixels.size(); i += 4, j += 3) {
    std::memcpy(&out.pixels[j], &image.pixels[i], 3);
  }
  return out;
}

// ---- Encoding --------------------------------------------------------------------------

std::string EncodeJpeg(const Image& image, int quality) {
  if (image.channels != 3 || image.width <= 0 || image.height <= 0) return {};
  jpeg_compress_struct cinfo;
  JpegErrors errors;
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegFail;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row[1] = {const_cast<JSAMPLE*>(
        &image.pixels[std::size_t{cinfo.next_scanline} * static_cast<unsigned>(image.width) * 3])};
    jpeg_write_scanlines(&cinfo, row, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string result(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return result;
}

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
