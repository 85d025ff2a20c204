#pragma once
// What the per-format decoders and encoders share with the format-independent code (image.cpp,
// resample.cpp, decode_budget.cpp). Private to the generator's image code.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "generator/image.h"

namespace rukt::generator::codecs {

inline unsigned ReadBE16(const std::uint8_t* p) { return (unsigned{p[0]} << 8) | p[1]; }
inline std::uint32_t ReadBE32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}
inline unsigned ReadLE16(const std::uint8_t* p) { return (unsigned{p[1]} << 8) | p[0]; }
inline std::uint32_t ReadLE32(const std::uint8_t* p) {
  return (std::uint32_t{ReadLE16(p + 2)} << 16) | ReadLE16(p);
}

inline std::uint8_t ClampPixel(float v) {
  if (v <= 0.f) return 0;
  if (v >= 255.f) return 255;
  return static_cast<std::uint8_t>(v + 0.5f);
}

bool TooLarge(std::uint64_t width, std::uint64_t height);
std::string TooLargeMessage(std::uint64_t width, std::uint64_t height);

// The file's bytes in the order the decoders ask for them: from memory, or read from a
// descriptor (from its start, whatever its offset) only as far as they are wanted.
class ByteSource {
 public:
  explicit ByteSource(std::span<const std::uint8_t> memory) : memory_(memory) {}
  explicit ByteSource(int fd) : fd_(fd) {}
  // The next bytes, at most `limit`; empty at the end or when the file cannot be read.
  std::span<const std::uint8_t> Next(std::size_t limit);
  // Copies up to `count` bytes; returns how many.
  std::size_t Read(std::uint8_t* to, std::size_t count);
  // Hands back the tail of what Next returned that was not used.
  void Unread(std::size_t count);
  bool failed() const { return failed_; }

 private:
  static constexpr std::size_t kChunk = 64 * 1024;
  std::span<const std::uint8_t> memory_;
  int fd_ = -1;
  std::uint64_t offset_ = 0;  // of the next byte
  std::vector<std::uint8_t> buffer_;
  std::size_t buffer_pos_ = 0;
  bool failed_ = false;
};

// The size that decoders and Resize area-average an image to before the windowed filter:
// twice the target along an axis more than four times as long as it, else as stored.
Size BoxSize(Size stored, Size target);

// Area-averages rows as they arrive to `box` size, so that a large image is never held
// whole. Gives the same pixels as averaging the whole image at once. With `next`, each
// averaged row goes there as soon as it is done, and Take gives nothing.
class RowReducer {
 public:
  RowReducer(Size stored, Size box, int channels, RowSink* next = nullptr);
  void AddRow(const std::uint8_t* row);
  // After all rows.
  Image Take() { return std::move(out_); }
  static std::uint64_t WorkingBytes(Size box, int channels);

 private:
  Size stored_;
  int channels_;
  RowSink* next_;
  Image out_;
  std::vector<double> sums_;
  std::vector<int> x_starts_;  // box column i covers stored columns [x_starts_[i], x_starts_[i+1])
  int next_row_ = 0;
  int out_row_ = 0;
  bool copy_ = false;
};

// What resizing, orienting and encoding an image of `decoded` size down to `target` take
// on top of the decoded pixels.
std::uint64_t AfterDecodeBytes(Size decoded, int channels, Size target);

// The smallest size the need function allows, with orientation.
Size NeededSize(const NeedFunction& need, Size stored, int orientation);

std::string NeedsTooMuchMemoryMessage(std::uint64_t bytes, const MemoryBudget& budget);

// What an EXIF block says; `block` starts with "Exif\0\0". Blocks above kMaxExifBytes are
// not read (a JPEG segment holds 64 KiB at most).
struct ExifFacts {
  int orientation = 1;
  std::optional<CaptureDate> captured;
};
inline constexpr std::size_t kMaxExifBytes = 64 * 1024;
ExifFacts ReadExif(std::span<const std::uint8_t> block);
// The date of an EXIF date and time ("2024:05:17 10:30:00"); nullopt for the blanks and
// zeros cameras write when they do not know it.
std::optional<CaptureDate> ParseExifDate(std::string_view text);

std::optional<ImageHeader> ParseJpegHeader(std::span<const std::uint8_t> data);
std::optional<ImageHeader> ParseWebpHeader(std::span<const std::uint8_t> data);

// Each sets out->header.stored as soon as it is known, reserves from `budget` what the
// decode needs before allocating it, and leaves the lease in `out`.
// With a taker, the rows go to it through `row` instead of into out->image.
bool DecodeJpeg(ByteSource& source, const NeedFunction& need, MemoryBudget& budget, Decoded* out,
                std::string* error, RowTaker* taker = nullptr, Scratch* row = nullptr);
bool DecodePng(ByteSource& source, const NeedFunction& need, MemoryBudget& budget, Decoded* out,
               std::string* error);
bool DecodeGif(ByteSource& source, const NeedFunction& need, MemoryBudget& budget, Decoded* out,
               std::string* error);
// True when a second frame follows the first; false too for a damaged file.
bool GifHasSecondFrame(ByteSource& source);
bool DecodeWebp(ByteSource& source, const NeedFunction& need, MemoryBudget& budget, Decoded* out,
                std::string* error);

// The same JPEG with Huffman tables made for its own data, as libjpeg's optimize_coding
// makes them; empty for anything but the baseline files EncodeJpeg writes.
std::string OptimiseJpegHuffman(std::string_view jpeg);

// A format the generator reads, declared once; every choice by format is made from the
// table of these in image.cpp.
struct Codec {
  ImageFormat format;
  // The file names the listing takes for images; none when this build cannot decode it.
  std::span<const std::string_view> extensions;
  bool (*sniff)(std::span<const std::uint8_t> head);
  std::optional<ImageHeader> (*header)(std::span<const std::uint8_t> data);
  // `head` holds the file's first bytes, as ParseImageHeader gets them.
  bool (*decode)(std::span<const std::uint8_t> head, ByteSource& source, const NeedFunction& need,
                 MemoryBudget& budget, Decoded* out, std::string* error);
  std::string (*comment)(std::span<const std::uint8_t> head);  // nullptr: none is read
};

}  // namespace rukt::generator::codecs
