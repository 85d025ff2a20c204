#include "generator/image.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "generator/files.h"
#include "generator/image_codecs.h"

namespace rukt::generator {
namespace codecs {

std::span<const std::uint8_t> ByteSource::Next(std::size_t limit) {
  if (fd_ < 0) {
    std::size_t n = std::min(limit, memory_.size() - buffer_pos_);
    auto out = memory_.subspan(buffer_pos_, n);
    buffer_pos_ += n;
    return out;
  }
  if (buffer_pos_ == buffer_.size()) {
    buffer_.clear();
    buffer_pos_ = 0;
    if (failed_ || offset_ >= kMaxImageFileBytes) return {};
    buffer_.resize(kChunk);
    std::int64_t got = ReadAt(fd_, buffer_.data(), kChunk, offset_);
    if (got < 0) failed_ = true;
    buffer_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    offset_ += buffer_.size();
  }
  std::size_t n = std::min(limit, buffer_.size() - buffer_pos_);
  std::span<const std::uint8_t> out(buffer_.data() + buffer_pos_, n);
  buffer_pos_ += n;
  return out;
}

std::size_t ByteSource::Read(std::uint8_t* to, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    auto part = Next(count - done);
    if (part.empty()) break;
    std::memcpy(to + done, part.data(), part.size());
    done += part.size();
  }
  return done;
}

void ByteSource::Unread(std::size_t count) { buffer_pos_ -= std::min(count, buffer_pos_); }

}  // namespace codecs

namespace {

using codecs::ReadBE16;
using codecs::ReadBE32;
using codecs::ReadLE16;

constexpr std::size_t kHeaderWindow = 64 * 1024;
// Metadata before a JPEG frame header is read this far at most.
constexpr std::size_t kMaxHeaderBytes = 16 << 20;

// The file's first bytes: enough for its header when the header is anywhere near the start.
std::optional<std::vector<std::uint8_t>> HeaderBytes(int fd) {
  std::vector<std::uint8_t> bytes;
  std::size_t want = kHeaderWindow;
  for (;;) {
    std::size_t have = bytes.size();
    bytes.resize(want);
    while (have < want) {
      std::int64_t n = ReadAt(fd, bytes.data() + have, want - have, have);
      if (n < 0) return std::nullopt;
      if (n == 0) break;
      have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
    if (have < want || want >= kMaxHeaderBytes || SniffFormat(bytes) != ImageFormat::kJpeg ||
        ParseImageHeader(bytes)) {
      return bytes;
    }
    // Large metadata segments can push a JPEG frame header past the first window.
    want = std::min(want * 8, kMaxHeaderBytes);
  }
}

bool IsJpeg(std::span<const std::uint8_t> head) {
  return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

bool IsPng(std::span<const std::uint8_t> head) {
  return head.size() >= 8 && std::memcmp(head.data(), "\x89PNG\r\n\x1a\n", 8) == 0;
}

bool IsGif(std::span<const std::uint8_t> head) {
  return head.size() >= 6 &&
         (std::memcmp(head.data(), "GIF87a", 6) == 0 || std::memcmp(head.data(), "GIF89a", 6) == 0);
}

bool IsWebp(std::span<const std::uint8_t> head) {
  return head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 &&
         std::memcmp(head.data() + 8, "WEBP", 4) == 0;
}

std::optional<ImageHeader> PngHeader(std::span<const std::uint8_t> data) {
  ImageHeader header;
  header.format = ImageFormat::kPng;
  if (data.size() < 24 || std::memcmp(&data[12], "IHDR", 4) != 0) return std::nullopt;
  header.stored = {static_cast<int>(std::min<std::uint32_t>(ReadBE32(&data[16]), 1u << 30)),
                   static_cast<int>(std::min<std::uint32_t>(ReadBE32(&data[20]), 1u << 30))};
  return header;
}

std::optional<ImageHeader> GifHeader(std::span<const std::uint8_t> data) {
  ImageHeader header;
  header.format = ImageFormat::kGif;
  if (data.size() < 10) return std::nullopt;
  header.stored = {static_cast<int>(ReadLE16(&data[6])), static_cast<int>(ReadLE16(&data[8]))};
  return header;
}

// The orientation and date come from the header, which the decoder itself does not read.
bool DecodeJpeg(std::span<const std::uint8_t> head, codecs::ByteSource& source,
                const NeedFunction& need, MemoryBudget& budget, Decoded* out, std::string* error) {
  if (auto header = codecs::ParseJpegHeader(head)) {
    out->header.orientation = header->orientation;
    out->header.captured = header->captured;
  }
  return codecs::DecodeJpeg(source, need, budget, out, error);
}

bool DecodePng(std::span<const std::uint8_t>, codecs::ByteSource& source, const NeedFunction& need,
               MemoryBudget& budget, Decoded* out, std::string* error) {
  return codecs::DecodePng(source, need, budget, out, error);
}

bool DecodeGif(std::span<const std::uint8_t>, codecs::ByteSource& source, const NeedFunction& need,
               MemoryBudget& budget, Decoded* out, std::string* error) {
  return codecs::DecodeGif(source, need, budget, out, error);
}

bool DecodeWebp(std::span<const std::uint8_t>, codecs::ByteSource& source, const NeedFunction& need,
                MemoryBudget& budget, Decoded* out, std::string* error) {
  return codecs::DecodeWebp(source, need, budget, out, error);
}

std::string JpegComment(std::span<const std::uint8_t> head) {
  for (std::size_t pos = 2; pos + 4 <= head.size() && head[pos] == 0xFF;) {
    unsigned marker = head[pos + 1];
    std::size_t length = ReadBE16(&head[pos + 2]);
    if (marker == 0xDA || length < 2 || pos + 2 + length > head.size()) break;
    if (marker == 0xFE) {
      return std::string(reinterpret_cast<const char*>(&head[pos + 4]), length - 2);
    }
    pos += 2 + length;
  }
  return {};
}

std::string PngComment(std::span<const std::uint8_t> head) {
  static constexpr std::string_view kKey("tEXtComment\0", 12);
  for (std::size_t pos = 8; pos + 12 <= head.size();) {
    std::size_t length = ReadBE32(&head[pos]);
    if (length > head.size() - pos - 12) break;
    std::string_view chunk(reinterpret_cast<const char*>(&head[pos + 4]), length + 4);
    if (chunk.starts_with("IDAT")) break;
    if (chunk.starts_with(kKey)) return std::string(chunk.substr(kKey.size()));
    pos += 12 + length;
  }
  return {};
}

constexpr std::string_view kJpegExtensions[] = {"jpg", "jpeg"};
constexpr std::string_view kPngExtensions[] = {"png"};
constexpr std::string_view kGifExtensions[] = {"gif"};
constexpr std::string_view kWebpExtensions[] = {"webp"};

constexpr codecs::Codec kCodecs[] = {
    {ImageFormat::kJpeg, kJpegExtensions, IsJpeg, codecs::ParseJpegHeader, DecodeJpeg, JpegComment},
    {ImageFormat::kPng, kPngExtensions, IsPng, PngHeader, DecodePng, PngComment},
    {ImageFormat::kGif, kGifExtensions, IsGif, GifHeader, DecodeGif, nullptr},
#ifdef RUKT_HAVE_WEBP
    {ImageFormat::kWebp, kWebpExtensions, IsWebp, codecs::ParseWebpHeader, DecodeWebp, nullptr},
#else
    // Still told apart from a file that is no image, though this build cannot read it.
    {ImageFormat::kWebp, {}, IsWebp, codecs::ParseWebpHeader, DecodeWebp, nullptr},
#endif
};

const codecs::Codec* CodecOf(ImageFormat format) {
  for (const auto& codec : kCodecs) {
    if (codec.format == format) return &codec;
  }
  return nullptr;
}

}  // namespace

Size ImageHeader::Shown() const {
  return SwapsAxes(orientation) ? Size{stored.height, stored.width} : stored;
}

bool SwapsAxes(int orientation) { return orientation >= 5 && orientation <= 8; }

ImageFormat SniffFormat(std::span<const std::uint8_t> head) {
  for (const auto& codec : kCodecs) {
    if (codec.sniff(head)) return codec.format;
  }
  return ImageFormat::kUnknown;
}

std::optional<ImageHeader> ParseImageHeader(std::span<const std::uint8_t> data) {
  const codecs::Codec* codec = CodecOf(SniffFormat(data));
  return codec ? codec->header(data) : std::nullopt;
}

const std::vector<std::string_view>& ImageExtensions() {
  static const std::vector<std::string_view> extensions = [] {
    std::vector<std::string_view> all;
    for (const auto& codec : kCodecs)
      all.insert(all.end(), codec.extensions.begin(), codec.extensions.end());
    return all;
  }();
  return extensions;
}

std::optional<ImageHeader> ReadImageHeader(const std::filesystem::path& path, std::string* error) {
  UniqueFd fd = OpenRegular(path, error);
  if (!fd) return std::nullopt;
  return ReadImageHeader(fd.get(), error);
}

std::optional<ImageHeader> ReadImageHeader(int fd, std::string* error) {
  auto bytes = HeaderBytes(fd);
  if (!bytes) {
    *error = "cannot read the file";
    return std::nullopt;
  }
  if (auto header = ParseImageHeader(*bytes)) return header;
  *error = SniffFormat(*bytes) == ImageFormat::kUnknown ? "not an image this program reads"
                                                        : "damaged image header";
  return std::nullopt;
}

namespace {

bool Decode(std::span<const std::uint8_t> head, codecs::ByteSource& source,
            const NeedFunction& need, Decoded* out, std::string* error, MemoryBudget& budget) {
  *out = Decoded{};
  out->header.format = SniffFormat(head);
  bool ok = false;
  if (const codecs::Codec* codec = CodecOf(out->header.format)) {
    ok = codec->decode(head, source, need, budget, out, error);
  } else {
    *error = "not an image this program reads";
  }
  if (!ok) {
    out->image = Image{};
    out->lease.Release();
    if (source.failed()) *error = "cannot read the file";
  }
  return ok;
}

}  // namespace

bool DecodeImage(std::span<const std::uint8_t> data, const NeedFunction& need, Decoded* out,
                 std::string* error, MemoryBudget& budget) {
  codecs::ByteSource source(data);
  return Decode(data, source, need, out, error, budget);
}

bool DecodeImage(int fd, const NeedFunction& need, Decoded* out, std::string* error,
                 MemoryBudget& budget) {
  auto head = HeaderBytes(fd);
  if (!head) {
    *out = Decoded{};
    *error = "cannot read the file";
    return false;
  }
  codecs::ByteSource source(fd);
  return Decode(*head, source, need, out, error, budget);
}

std::uint8_t* Scratch::Get(std::size_t bytes) {
  if (bytes > size_) {
    data_.reset();
    size_ = 0;
    data_ = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
    size_ = bytes;
  }
  return data_.get();
}

bool DecodeImageRows(int fd, const NeedFunction& need, RowTaker& taker, Scratch& row, Decoded* out,
                     std::string* error, MemoryBudget& budget) {
  *out = Decoded{};
  auto head = HeaderBytes(fd);
  if (!head) {
    *error = "cannot read the file";
    return false;
  }
  out->header.format = SniffFormat(*head);
  if (out->header.format != ImageFormat::kJpeg) {
    *error = "not a JPEG";
    return false;
  }
  if (auto header = codecs::ParseJpegHeader(*head)) {
    out->header.orientation = header->orientation;
    out->header.captured = header->captured;
  }
  codecs::ByteSource source(fd);
  bool ok = codecs::DecodeJpeg(source, need, budget, out, error, &taker, &row);
  if (!ok) {
    out->lease.Release();
    if (source.failed()) *error = "cannot read the file";
  }
  return ok;
}

bool IsAnimatedGif(int fd) {
  codecs::ByteSource source(fd);
  return codecs::GifHasSecondFrame(source);
}

std::string ReadComment(std::span<const std::uint8_t> head) {
  const codecs::Codec* codec = CodecOf(SniffFormat(head));
  return codec && codec->comment ? codec->comment(head) : std::string();
}
}  // namespace rukt::generator
