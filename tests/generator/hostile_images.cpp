#include "hostile_images.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

// clang-format off
#include <jpeglib.h>  // after <cstdio>, which it needs
// clang-format on

namespace rukt::generator::testing {
namespace {

std::string Le16(int v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

std::string Be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

std::string PngChunk(const std::string& type, const std::string& body) {
  std::string typed = type + body;
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char ch : typed) {
    crc ^= static_cast<unsigned char>(ch);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return Be32(static_cast<std::uint32_t>(body.size())) + typed + Be32(~crc);
}

std::string Be16(unsigned v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }

}  // namespace

std::string HugeTableProfile() {
  // lut16Type: 3 inputs, 15 outputs, 255 grid points, an identity matrix, no curves.
  std::string table = "mft2" + Be32(0) + std::string("\x03\x0F\xFF\x00", 4);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) table += Be32(row == column ? 0x10000 : 0);
  }
  table += Be16(0) + Be16(0);
  const std::uint32_t table_offset = 128 + 4 + 12;
  std::string header = Be32(0) + Be32(0) + Be32(0x02100000) + "scnrRGB XYZ " +
                       std::string(12, '\0') + "acsp" + std::string(24, '\0') + Be32(0) +
                       Be32(0xF6D6) + Be32(0x10000) + Be32(0xD32D);  // D50
  header.resize(128, '\0');
  std::string profile = header + Be32(1) + "A2B0" + Be32(table_offset) +
                        Be32(static_cast<std::uint32_t>(table.size())) + table;
  // Bytes that compress badly: libpng drops an iCCP chunk of fewer than 93 bytes.
  std::uint32_t noise = 12345;
  for (int i = 0; i < 256; ++i) {
    noise = noise * 1103515245u + 12345u;
    profile += static_cast<char>(noise >> 24);
  }
  std::string size = Be32(static_cast<std::uint32_t>(profile.size()));
  profile.replace(0, 4, size);
  return profile;
}

std::string JpegWithIccProfile(const std::string& profile) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  constexpr int kSide = 16;
  cinfo.image_width = kSide;
  cinfo.image_height = kSide;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  jpeg_write_icc_profile(&cinfo, reinterpret_cast<const JOCTET*>(profile.data()),
                         static_cast<unsigned>(profile.size()));
  std::vector<JSAMPLE> row(kSide * 3, 0x80);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string jpeg(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return jpeg;
}

std::string ProgressiveJpeg(int width, int height, int extra_scans, int coded_size) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(coded_size);
  cinfo.image_height = static_cast<JDIMENSION>(coded_size);
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(coded_size));
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int x = 0; x < coded_size; ++x) {
      row[static_cast<std::size_t>(x)] =
          static_cast<JSAMPLE>((x * 16 + cinfo.next_scanline) & 0xFF);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string jpeg(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);

  std::size_t last_scan = std::string::npos;
  for (std::size_t pos = 2; pos + 4 <= jpeg.size();) {
    auto marker = static_cast<unsigned char>(jpeg[pos + 1]);
    std::size_t length = (static_cast<unsigned char>(jpeg[pos + 2]) << 8) |
                         static_cast<unsigned char>(jpeg[pos + 3]);
    if (marker == 0xC2) {
      jpeg[pos + 5] = static_cast<char>(height >> 8);
      jpeg[pos + 6] = static_cast<char>(height & 0xFF);
      jpeg[pos + 7] = static_cast<char>(width >> 8);
      jpeg[pos + 8] = static_cast<char>(width & 0xFF);
    }
    if (marker == 0xDA) {
      last_scan = pos;
      // Entropy-coded data runs to the next marker that is not a stuffed byte or a restart.
      std::size_t end = pos + 2 + length;
      while (end + 1 < jpeg.size() && !(jpeg[end] == '\xFF' && jpeg[end + 1] != '\0' &&
                                        !(static_cast<unsigned char>(jpeg[end + 1]) >= 0xD0 &&
                                          static_cast<unsigned char>(jpeg[end + 1]) <= 0xD7))) {
        ++end;
      }
      pos = end;
      continue;
    }
    pos += 2 + length;
  }
  if (last_scan == std::string::npos || jpeg.size() < 2) throw std::runtime_error("no scan");
  std::string scan = jpeg.substr(last_scan, jpeg.size() - 2 - last_scan);
  std::string out = jpeg.substr(0, jpeg.size() - 2);
  for (int i = 0; i < extra_scans; ++i) out += scan;
  return out + "\xFF\xD9";
}

std::string ScreenGif(int screen_width, int screen_height, int frame_width, int frame_height) {
  std::string gif = "GIF89a" + Le16(screen_width) + Le16(screen_height);
  gif += std::string("\x80\x00\x00", 3);  // two global colours
  gif += std::string("\xC0\x40\x20\x00\x00\x00", 6);
  gif += "," + Le16(0) + Le16(0) + Le16(frame_width) + Le16(frame_height) + std::string(1, '\0');
  // LZW, minimum code size 2: clear, index 0, end of information.
  gif += std::string("\x02\x02\x44\x01\x00", 5);
  return gif + ";";
}

std::string InterlacedPngStart(std::uint32_t width, std::uint32_t height) {
  std::string header = Be32(width) + Be32(height) + std::string("\x08\x06\0\0\x01", 5);
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) +
         PngChunk("IDAT", std::string(16, '\0'));
}

}  // namespace rukt::generator::testing
