#include "generator/image.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <numbers>

#include "generator/files.h"
#include "generator/image_codecs.h"

namespace rukt::generator {
namespace codecs {

std::mutex& LargeDecodeMutex() {
  static std::mutex mutex;
  return mutex;
}

bool TooLarge(std::uint64_t width, std::uint64_t height) {
  return width == 0 || height == 0 || width * height > kMaxPixels;
}

std::string TooLargeMessage(std::uint64_t width, std::uint64_t height) {
  return "image of " + std::to_string(width) + "x" + std::to_string(height) +
         " pixels is empty or too large";
}

}  // namespace codecs

namespace {

using codecs::ReadBE32;
using codecs::ReadLE16;

constexpr std::size_t kHeaderWindow = 64 * 1024;
constexpr std::uint64_t kMaxFileBytes = 1ull << 30;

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
      return codecs::ParseJpegHeader(data);
    case ImageFormat::kPng:
      if (data.size() < 24 || std::memcmp(&data[12], "IHDR", 4) != 0) return std::nullopt;
      header.stored = {static_cast<int>(std::min<std::uint32_t>(ReadBE32(&data[16]), 1u << 30)),
                       static_cast<int>(std::min<std::uint32_t>(ReadBE32(&data[20]), 1u << 30))};
      return header;
    case ImageFormat::kGif:
      if (data.size() < 10) return std::nullopt;
      header.stored = {static_cast<int>(ReadLE16(&data[6])), static_cast<int>(ReadLE16(&data[8]))};
      return header;
    case ImageFormat::kWebp:
      return codecs::ParseWebpHeader(data);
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
bool DecodeImage(std::span<const std::uint8_t> data, const NeedFunction& need, Decoded* out,
                 std::string* error) {
  *out = Decoded{};
  out->header.format = SniffFormat(data);
  switch (out->header.format) {
    case ImageFormat::kJpeg:
      if (auto header = codecs::ParseJpegHeader(data))
        out->header.orientation = header->orientation;
      return codecs::DecodeJpeg(data, need, out, error);
    case ImageFormat::kPng:
      return codecs::DecodePng(data, out, error);
    case ImageFormat::kGif:
      return codecs::DecodeGif(data, out, error);
    case ImageFormat::kWebp:
      return codecs::DecodeWebp(data, out, error);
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
}  // namespace rukt::generator
