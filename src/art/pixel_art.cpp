#include "art/pixel_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace rukt::art {

namespace {

struct Rgb {
  unsigned char r, g, b;
  bool operator==(const Rgb&) const = default;
};

constexpr Rgb kKey{0, 128, 128};  // background of the glyph bitmaps, made transparent
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kGreyed{128, 128, 128};

// A 16x16 disc at (8, 8): 0 outside, 1 on the rim, 2 inside.
int DiscPart(int x, int y) {
  double dx = x + 0.5 - 8.0;
  double dy = y + 0.5 - 8.0;
  double d = std::sqrt(dx * dx + dy * dy);
  if (d > 7.5) return 0;
  return d > 6.4 ? 1 : 2;
}

using Bitmap16 = std::array<Rgb, 16 * 16>;

Bitmap16 HelpImage() {
  constexpr Rgb kRim{96, 96, 0};
  constexpr Rgb kYellow{255, 255, 0};
  constexpr Rgb kRed{255, 0, 0};
  static constexpr const char* kQuestion[] = {
      ".rrrrr.", "rr...rr", "rr...rr", "....rr.", "...rr..",
      "...rr..", ".......", "...rr..", "...rr..",
  };
  Bitmap16 image;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      int part = DiscPart(x, y);
      Rgb c = part == 0 ? kKey : part == 1 ? kRim : (x + y < 11 ? kWhite : kYellow);
      int qx = x - 5;
      int qy = y - 3;
      if (part == 2 && qx >= 0 && qx < 7 && qy >= 0 && qy < 9 && kQuestion[qy][qx] == 'r') {
        c = kRed;
      }
      image[y * 16 + x] = c;
    }
  }
  return image;
}

Bitmap16 GlobeImage() {
  constexpr Rgb kSea{0, 0, 255};
  constexpr Rgb kLand{128, 128, 0};
  constexpr Rgb kShade{0, 0, 128};
  static constexpr const char* kLandMask[] = {
      "................", "................", "......ooo.......", "....oooooo......",
      "...oooooo...o...", "...ooooo...ooo..", "....ooo....oooo.", ".....oo.....ooo.",
      "......oo....oo..", "......ooo.......", ".......oooo.....", "........ooo.....",
      "........oo......", "................", "................", "................",
  };
  Bitmap16 image;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      int part = DiscPart(x, y);
      Rgb c = kKey;
      if (part == 1) {
        c = kShade;
      } else if (part == 2) {
        bool shaded = (x - 8) + (y - 8) > 6;
        c = kLandMask[y][x] == 'o' ? kLand : (shaded ? kShade : kSea);
      }
      image[y * 16 + x] = c;
    }
  }
  return image;
}

// The disabled image: dark parts grey, light parts white, the background kept.
Bitmap16 Greyed(const Bitmap16& image) {
  Bitmap16 out;
  for (std::size_t i = 0; i < image.size(); ++i) {
    Rgb c = image[i];
    int luminance = (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
    out[i] = c == kKey ? kKey : (luminance < 100 ? kGreyed : kWhite);
  }
  return out;
}

std::vector<unsigned char> GlyphFrom(const Bitmap16& normal) {
  Bitmap16 parts[2] = {normal, Greyed(normal)};
  std::vector<unsigned char> rgba(32 * 16 * 4);
  Rgb transparent = normal[15 * 16];  // bottom-left pixel
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      Rgb c = parts[x / 16][y * 16 + x % 16];
      unsigned char* p = &rgba[(y * 32 + x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c == transparent ? 0 : 255;
    }
  }
  return rgba;
}

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

unsigned char Byte(double v) { return static_cast<unsigned char>(std::lround(Clamp01(v) * 255)); }

std::vector<unsigned char> Sphere() {
  std::vector<unsigned char> rgba(32 * 32 * 4, 0);
  const double radius = 15.5;
  const double light[3] = {-0.45, -0.55, 0.70};
  const double gleam[3] = {0.55, 0.55, 0.63};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      double dx = (x + 0.5 - 16.0) / radius;
      double dy = (y + 0.5 - 16.0) / radius;
      double d2 = dx * dx + dy * dy;
      double alpha = Clamp01((1.0 - std::sqrt(d2)) * radius + 0.5);
      if (alpha <= 0.0) continue;
      double nz = std::sqrt(std::max(0.0, 1.0 - d2));
      double diffuse = std::max(0.0, dx * light[0] + dy * light[1] + nz * light[2]);
      double shade = 0.25 + 0.75 * diffuse;
      double r = 0.08 * shade;
      double g = 0.25 * shade;
      double b = 0.90 * shade;
      // Dark navy towards the outline.
      double rim = std::pow(1.0 - nz, 3.0);
      r = r * (1 - rim);
      g = g * (1 - rim);
      b = b * (1 - rim) + 0.30 * rim;
      double highlight = std::pow(diffuse, 24.0);
      double glint =
          0.9 * std::pow(std::max(0.0, dx * gleam[0] + dy * gleam[1] + nz * gleam[2]), 60.0);
      double white = Clamp01(highlight + glint);
      r += (1 - r) * white;
      g += (1 - g) * white;
      b += (1 - b) * white;
      unsigned char* p = &rgba[(y * 32 + x) * 4];
      p[0] = Byte(r);
      p[1] = Byte(g);
      p[2] = Byte(b);
      p[3] = Byte(alpha);
    }
  }
  return rgba;
}

// A 2-pixel pen along the points, in the 32x32 icon.
void Stroke(std::vector<unsigned char>& rgba, std::initializer_list<std::array<double, 2>> points,
            Rgb color) {
  const std::array<double, 2>* previous = nullptr;
  for (const auto& point : points) {
    if (previous) {
      double length = std::hypot(point[0] - (*previous)[0], point[1] - (*previous)[1]);
      int steps = std::max(1, static_cast<int>(length * 4));
      for (int s = 0; s <= steps; ++s) {
        double t = static_cast<double>(s) / steps;
        int px = static_cast<int>((*previous)[0] + (point[0] - (*previous)[0]) * t);
        int py = static_cast<int>((*previous)[1] + (point[1] - (*previous)[1]) * t);
        for (int oy = 0; oy < 2; ++oy) {
          for (int ox = 0; ox < 2; ++ox) {
            int qx = std::clamp(px + ox, 3, 28);
            int qy = std::clamp(py + oy, 3, 28);
            unsigned char* p = &rgba[(qy * 32 + qx) * 4];
            p[0] = color.r;
            p[1] = color.g;
            p[2] = color.b;
          }
        }
      }
    }
    previous = &point;
  }
}

}  // namespace

std::vector<unsigned char> GlyphPixels(std::string_view name) {
  if (name == kHelpGlyph) return GlyphFrom(HelpImage());
  if (name == kGlobeGlyph) return GlyphFrom(GlobeImage());
  return {};
}

std::vector<unsigned char> PicturePixels(std::string_view name) {
  if (name == kSpherePicture) return Sphere();
  return {};
}

std::vector<unsigned char> WindowIconPixels() {
  std::vector<unsigned char> rgba(32 * 32 * 4);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      bool border = x < 3 || y < 3 || x > 28 || y > 28;
      unsigned char* p = &rgba[(y * 32 + x) * 4];
      p[0] = border ? 255 : 0;
      p[1] = 0;
      p[2] = 0;
      p[3] = 255;
    }
  }
  constexpr Rgb kCyan{0, 255, 255};
  // A hand-drawn hiragana "a" and its long trailing stroke.
  Stroke(rgba, {{7, 10}, {14, 9.5}, {21, 8.5}}, kCyan);
  Stroke(rgba, {{12.5, 5}, {13, 12}, {14, 18}, {15.5, 24}}, kCyan);
  Stroke(rgba,
         {{20.5, 12.5},
          {18, 17},
          {14, 21.5},
          {10, 23},
          {7.5, 21},
          {8.5, 17},
          {13, 14.5},
          {19, 14.5},
          {22.5, 17},
          {22, 21.5},
          {18, 24.5}},
         kCyan);
  Stroke(rgba, {{18, 24.5}, {22, 25.5}, {25, 26.5}, {27.5, 27.5}}, kCyan);
  return rgba;
}

}  // namespace rukt::art
