#pragma once
// Decoding, resampling and encoding of the images the thumbnails are made from.
// Knows nothing of pages, folders or options; every function works on memory or one file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rukt::generator {

// Images above this are refused before anything is allocated for their pixels.
inline constexpr std::uint64_t kMaxPixels = 100'000'000;

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// 8-bit RGB (3 channels) or RGBA (4 channels, straight alpha), rows without padding.
struct Image {
  int width = 0;
  int height = 0;
  int channels = 3;
  std::vector<std::uint8_t> pixels;
};

enum class ImageFormat { kUnknown, kJpeg, kPng, kGif, kWebp };

// `stored` is the size as coded; `orientation` the EXIF value 1-8 (1 when absent).
struct ImageHeader {
  ImageFormat format = ImageFormat::kUnknown;
  Size stored;
  int orientation = 1;
  Size Shown() const;  // the size after orientation
};

ImageFormat SniffFormat(std::span<const std::uint8_t> head);
bool SwapsAxes(int orientation);

// From the first bytes of a file; nullopt when they do not hold a complete header.
std::optional<ImageHeader> ParseImageHeader(std::span<const std::uint8_t> data);
// Reads only as much of the file as the header needs.
std::optional<ImageHeader> ReadImageHeader(int fd, std::string* error);
std::optional<ImageHeader> ReadImageHeader(const std::filesystem::path& path, std::string* error);

// Given the stored size and orientation, the smallest stored size the caller can use;
// decoders that can reduce while decoding (JPEG) stay at or above it.
using NeedFunction = std::function<Size(Size stored, int orientation)>;

struct Decoded {
  ImageHeader header;
  Image image;  // as stored (orientation not applied), possibly reduced
};

// The first frame for animations. `error` says why when it returns false.
bool DecodeImage(std::span<const std::uint8_t> data, const NeedFunction& need, Decoded* out,
                 std::string* error);

Image Resize(const Image& image, Size size);
Image ApplyOrientation(const Image& image, int orientation);
bool IsOpaque(const Image& image);
Image WithoutAlpha(const Image& image);

// Empty on failure. JPEG takes RGB only.
std::string EncodeJpeg(const Image& image, int quality);
std::string EncodePng(const Image& image);

}  // namespace rukt::generator
