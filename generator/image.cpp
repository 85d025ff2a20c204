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
  switch (out->header.format) {
    case ImageFormat::kJpeg:
      if (auto header = codecs::ParseJpegHeader(head)) {
        out->header.orientation = header->orientation;
        out->header.captured = header->captured;
      }
      ok = codecs::DecodeJpeg(source, need, budget, out, error);
      break;
    case ImageFormat::kPng:
      ok = codecs::DecodePng(source, need, budget, out, error);
      break;
    case ImageFormat::kGif:
      ok = codecs::DecodeGif(source, need, budget, out, error);
      break;
    case ImageFormat::kWebp:
      ok = codecs::DecodeWebp(source, need, budget, out, error);
      break;
    case ImageFormat::kUnknown:
      *error = "not an image this program reads";
      break;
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

bool IsAnimatedGif(int fd) {
  codecs::ByteSource source(fd);
  return codecs::GifHasSecondFrame(source);
}

std::string ReadComment(std::span<const std::uint8_t> head) {
  switch (SniffFormat(head)) {
    case ImageFormat::kJpeg:
      for (std::size_t pos = 2; pos + 4 <= head.size() && head[pos] == 0xFF;) {
        unsigned marker = head[pos + 1];
        std::size_t length = ReadBE16(&head[pos + 2]);
        if (marker == 0xDA || length < 2 || pos + 2 + length > head.size()) break;
        if (marker == 0xFE) {
          return std::string(reinterpret_cast<const char*>(&head[pos + 4]), length - 2);
        }
        pos += 2 + length;
      }
      break;
    case ImageFormat::kPng: {
      static constexpr std::string_view kKey("tEXtComment\0", 12);
      for (std::size_t pos = 8; pos + 12 <= head.size();) {
        std::size_t length = ReadBE32(&head[pos]);
        if (length > head.size() - pos - 12) break;
        std::string_view chunk(reinterpret_cast<const char*>(&head[pos + 4]), length + 4);
        if (chunk.starts_with("IDAT")) break;
        if (chunk.starts_with(kKey)) return std::string(chunk.substr(kKey.size()));
        pos += 12 + length;
      }
      break;
    }
    default:
      break;
  }
  return {};
}
}  // namespace rukt::generator
