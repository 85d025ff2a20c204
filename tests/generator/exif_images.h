#pragma once
// JPEG files with EXIF blocks laid out by hand, so that any field can lie.

#include <cstdint>
#include <string>

namespace rukt::generator::testing::exif {

// TIFF data in either byte order, laid out by hand so that any field can lie.
class Tiff {
 public:
  explicit Tiff(bool little) : little_(little) {
    bytes_ = little ? std::string("II*\0", 4) : std::string("MM\0*", 4);
    U32(8);
  }
  void U16(std::uint32_t v) { Put(v, 2); }
  void U32(std::uint32_t v) { Put(v, 4); }
  // An entry whose value or offset is `value`; SHORT values sit in the first two bytes.
  void Entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
    U16(tag);
    U16(type);
    U32(count);
    if (type == 3 && count == 1) {
      U16(value);
      U16(0);
    } else {
      U32(value);
    }
  }
  void Text(const std::string& text) { bytes_ += text; }
  std::size_t size() const { return bytes_.size(); }
  const std::string& bytes() const { return bytes_; }

 private:
  void Put(std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i) {
      int shift = little_ ? 8 * i : 8 * (width - 1 - i);
      bytes_ += static_cast<char>((v >> shift) & 0xFF);
    }
  }
  bool little_;
  std::string bytes_;
};

constexpr std::uint16_t kOrientation = 0x0112;
constexpr std::uint16_t kExifPointer = 0x8769;
constexpr std::uint16_t kDateTimeOriginal = 0x9003;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::uint16_t kAscii = 2;

// IFD0 with the orientation (0: none) and a pointer to an EXIF IFD holding the date.
inline std::string CameraTiff(bool little, int orientation, const std::string& date) {
  Tiff tiff(little);
  int entries = (orientation ? 1 : 0) + 1;
  std::uint32_t exif_ifd = 8 + 2 + 12 * entries + 4;
  tiff.U16(entries);
  if (orientation) tiff.Entry(kOrientation, kShort, 1, orientation);
  tiff.Entry(kExifPointer, kLong, 1, exif_ifd);
  tiff.U32(0);
  tiff.U16(1);
  std::uint32_t text_at = exif_ifd + 2 + 12 + 4;
  tiff.Entry(kDateTimeOriginal, kAscii, static_cast<std::uint32_t>(date.size() + 1), text_at);
  tiff.U32(0);
  tiff.Text(date);
  tiff.Text(std::string(1, '\0'));
  return tiff.bytes();
}

inline std::string WithExif(const std::string& jpeg, const std::string& tiff) {
  std::string body = std::string("Exif\0\0", 6) + tiff;
  std::size_t length = body.size() + 2;
  return jpeg.substr(0, 2) + "\xFF\xE1" + static_cast<char>(length >> 8) +
         static_cast<char>(length & 0xFF) + body + jpeg.substr(2);
}

}  // namespace rukt::generator::testing::exif
