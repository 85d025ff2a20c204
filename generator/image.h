#pragma once
// Decoding, resampling and encoding of the images the thumbnails are made from.
// Knows nothing of pages, folders or options; every function works on memory or one file.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// A calendar date as a camera records it: local to where it was taken, with no zone.
struct CaptureDate {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
  friend bool operator==(const CaptureDate&, const CaptureDate&) = default;
};

// `stored` is the size as coded; `orientation` the EXIF value 1-8 (1 when absent).
struct ImageHeader {
  ImageFormat format = ImageFormat::kUnknown;
  Size stored;
  int orientation = 1;
  std::optional<CaptureDate> captured;  // EXIF DateTimeOriginal, when the file has one
  Size Shown() const;                   // the size after orientation
};

ImageFormat SniffFormat(std::span<const std::uint8_t> head);
// The extensions of the files this build reads as images, in lower case.
const std::vector<std::string_view>& ImageExtensions();
bool SwapsAxes(int orientation);

// From the first bytes of a file; nullopt when they do not hold a complete header.
std::optional<ImageHeader> ParseImageHeader(std::span<const std::uint8_t> data);
// Reads only as much of the file as the header needs.
std::optional<ImageHeader> ReadImageHeader(int fd, std::string* error);
std::optional<ImageHeader> ReadImageHeader(const std::filesystem::path& path, std::string* error);

// Given the stored size and orientation, the smallest stored size the caller can use;
// decoders that can reduce while decoding (JPEG) stay at or above it.
using NeedFunction = std::function<Size(Size stored, int orientation)>;

// Bytes of decoded pixels and working buffers that the decodes running at one time may
// hold together. A decode reserves what its image needs before allocating it and keeps
// the lease while the result is resized; when the budget is in use it waits, and an image
// that needs more than the whole budget is refused.
class MemoryBudget {
 public:
  class Lease {
   public:
    Lease() = default;
    Lease(Lease&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) {
      other.budget_ = nullptr;
    }
    Lease& operator=(Lease&& other) noexcept;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() { Release(); }
    void Release();
    std::uint64_t bytes() const { return budget_ ? bytes_ : 0; }

   private:
    friend class MemoryBudget;
    Lease(MemoryBudget* budget, std::uint64_t bytes) : budget_(budget), bytes_(bytes) {}
    MemoryBudget* budget_ = nullptr;
    std::uint64_t bytes_ = 0;
  };

  explicit MemoryBudget(std::uint64_t total) : total_(total) {}
  // Waits until `bytes` are free; nullopt at once when they exceed the whole budget.
  std::optional<Lease> Reserve(std::uint64_t bytes);
  std::uint64_t total() const { return total_; }
  // The most ever reserved at one time.
  std::uint64_t peak() const;

 private:
  void Give(std::uint64_t bytes);
  const std::uint64_t total_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  std::uint64_t used_ = 0;
  std::uint64_t peak_ = 0;
};

// The budget every decode of the process shares: an eighth of the physical memory, at
// most 512 MiB or 80 MiB per CPU, whichever is more, and at least 128 MiB.
MemoryBudget& DecodeBudget();

struct Decoded {
  ImageHeader header;
  Image image;                // as stored (orientation not applied), possibly reduced
  MemoryBudget::Lease lease;  // covers `image` and resizing it to what `need` asked for
};

// Work a hostile file could make endless is capped by counts, so that what a file gives
// never depends on the machine's speed.
inline constexpr int kMaxJpegScans = 32;       // usual progressions take 6 to 12
inline constexpr int kMaxGifRecords = 10'000;  // extension blocks before the first frame
inline constexpr int kMaxPngChunks = 200'000;
// Reading stops here whatever the file claims.
inline constexpr std::uint64_t kMaxImageFileBytes = std::uint64_t{1} << 30;

// The first frame for animations. `error` says why when it returns false. The file form
// reads from the descriptor's start only as far as decoding needs.
bool DecodeImage(std::span<const std::uint8_t> data, const NeedFunction& need, Decoded* out,
                 std::string* error, MemoryBudget& budget = DecodeBudget());
bool DecodeImage(int fd, const NeedFunction& need, Decoded* out, std::string* error,
                 MemoryBudget& budget = DecodeBudget());

// Memory a worker keeps from image to image: grown when too small, never cleared, so that
// an image costs no fresh pages once the first of its size is done.
class Scratch {
 public:
  std::uint8_t* Get(std::size_t bytes);

 private:
  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
};

// Takes the rows of an image, top to bottom, as a decoder or a resizer gives them.
class RowSink {
 public:
  virtual void AddRow(const std::uint8_t* row) = 0;

 protected:
  ~RowSink() = default;
};

// What a decode that hands on its rows (8-bit RGB, as stored) asks of the side that takes them.
class RowTaker : public RowSink {
 public:
  // The bytes it will hold for an image decoded at `decoded`; the decode reserves them.
  virtual std::uint64_t Plan(const ImageHeader& header, Size decoded) = 0;
  // Once they are reserved; may throw std::bad_alloc.
  virtual void Begin() = 0;

 protected:
  ~RowTaker() = default;
};

// The streaming form of DecodeImage, for JPEG files (other formats are refused with an
// error): the rows go to `taker` as libjpeg gives them, through `row` (reused), and no whole
// image is held. `out` gets the header and the lease; its image stays empty.
bool DecodeImageRows(int fd, const NeedFunction& need, RowTaker& taker, Scratch& row, Decoded* out,
                     std::string* error, MemoryBudget& budget = DecodeBudget());

// Resizes opaque (RGB) rows as they arrive and hands the resized ones on: the same pixels as
// Resize of the whole image, holding only the rows the filter spans.
class RowResizer : public RowSink {
 public:
  // The four scratch areas are the resizer's alone while it works.
  RowResizer(Size in, Size out, RowSink& next, std::span<Scratch, 4> scratch);
  ~RowResizer();
  RowResizer(const RowResizer&) = delete;
  RowResizer& operator=(const RowResizer&) = delete;
  void AddRow(const std::uint8_t* row) override;
  // What it holds for sizes `in` and `out`.
  static std::uint64_t WorkingBytes(Size in, Size out);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Encodes as EncodeJpeg does, one row at a time.
class JpegRowEncoder : public RowSink {
 public:
  // RGB rows of `size`; may throw std::bad_alloc.
  JpegRowEncoder(Size size, int quality, std::string_view comment = {});
  ~JpegRowEncoder();
  JpegRowEncoder(const JpegRowEncoder&) = delete;
  JpegRowEncoder& operator=(const JpegRowEncoder&) = delete;
  void AddRow(const std::uint8_t* row) override;
  // After the last row; empty on failure.
  std::string Finish();
  // What libjpeg and the encoded bytes take for an image of `size`.
  static std::uint64_t WorkingBytes(Size size);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// True for a GIF of more than one frame; reads the file without decoding its pixels.
bool IsAnimatedGif(int fd);

Image Resize(const Image& image, Size size);
Image ApplyOrientation(const Image& image, int orientation);
bool IsOpaque(const Image& image);
Image WithoutAlpha(const Image& image);

// Empty on failure. JPEG takes RGB only. `comment`, when not empty, is stored near the
// start of the file (a COM segment, a tEXt chunk) where ReadComment finds it.
std::string EncodeJpeg(const Image& image, int quality, std::string_view comment = {});
std::string EncodePng(const Image& image, std::string_view comment = {});
// The comment written above, from the first bytes of a JPEG or PNG; empty when none.
std::string ReadComment(std::span<const std::uint8_t> head);

}  // namespace rukt::generator
