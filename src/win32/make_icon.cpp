// Writes the program's icon file from the window icon's pixel art, for the resource script.
//   make_icon OUTPUT.ico

#include <cstdint>
#include <cstdio>
#include <vector>

#include "art/pixel_art.h"

namespace {

void Put16(std::vector<unsigned char>& out, std::uint16_t v) {
  out.push_back(static_cast<unsigned char>(v & 0xFF));
  out.push_back(static_cast<unsigned char>(v >> 8));
}

void Put32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon OUTPUT.ico\n");
    return 2;
  }
  constexpr int kSize = 32;
  std::vector<unsigned char> rgba = rukt::art::WindowIconPixels();
  constexpr std::uint32_t kPixels = kSize * kSize * 4;
  constexpr std::uint32_t kMask = kSize * kSize / 8;  // rows of 32 bits, no padding needed
  constexpr std::uint32_t kImage = 40 + kPixels + kMask;
  std::vector<unsigned char> out;
  Put16(out, 0);  // icon directory
  Put16(out, 1);
  Put16(out, 1);
  out.push_back(kSize);  // the one entry
  out.push_back(kSize);
  out.push_back(0);
  out.push_back(0);
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, kImage);
  Put32(out, 22);
  Put32(out, 40);  // BITMAPINFOHEADER; the height counts the mask too
  Put32(out, kSize);
  Put32(out, 2 * kSize);
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 0);
  Put32(out, kPixels + kMask);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = kSize - 1; y >= 0; --y) {  // bottom-up, BGRA
    for (int x = 0; x < kSize; ++x) {
      const unsigned char* p = &rgba[static_cast<std::size_t>((y * kSize + x) * 4)];
      out.push_back(p[2]);
      out.push_back(p[1]);
      out.push_back(p[0]);
      out.push_back(p[3]);
    }
  }
  out.insert(out.end(), kMask, 0);
  std::FILE* file = std::fopen(argv[1], "wb");
  if (!file) return 1;
  bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
  return std::fclose(file) == 0 && ok ? 0 : 1;
}
