#include "win32/images.h"

#include "art/pixel_art.h"
#include "win32/resources.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

HICON IconFromPixels(const std::vector<unsigned char>& rgba) {
  HBITMAP colour = MakeBitmap(rgba, 32, 32, 0, 32, RGB(0, 0, 0), 1, 1);
  std::vector<unsigned char> mask_bits(32 * 32 / 8, 0);  // every pixel opaque
  HBITMAP mask = CreateBitmap(32, 32, 1, 1, mask_bits.data());
  ICONINFO info{TRUE, 0, 0, mask, colour};
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(mask);
  DeleteObject(colour);
  return icon;
}

}  // namespace

HBITMAP MakeBitmap(const std::vector<unsigned char>& rgba, int width, int height, int column,
                   int full_width, COLORREF background, int scale_num, int scale_den) {
  int out_w = width * scale_num / scale_den;
  int out_h = height * scale_num / scale_den;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = out_w;
  info.bmiHeader.biHeight = -out_h;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  auto* out = static_cast<unsigned char*>(bits);
  int br = GetRValue(background), bg = GetGValue(background), bb = GetBValue(background);
  for (int y = 0; y < out_h; ++y) {
    for (int x = 0; x < out_w; ++x) {
      int sx = column + x * scale_den / scale_num;
      int sy = y * scale_den / scale_num;
      const unsigned char* p = &rgba[static_cast<std::size_t>((sy * full_width + sx) * 4)];
      int a = p[3];
      unsigned char* q = &out[static_cast<std::size_t>((y * out_w + x) * 4)];
      q[0] = static_cast<unsigned char>((p[2] * a + bb * (255 - a)) / 255);
      q[1] = static_cast<unsigned char>((p[1] * a + bg * (255 - a)) / 255);
      q[2] = static_cast<unsigned char>((p[0] * a + br * (255 - a)) / 255);
      q[3] = 0;
    }
  }
  return bitmap;
}

ImageSet::ImageSet(int dpi) {
  icon_ = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource),
                                        IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
  if (!icon_) {
    icon_ = IconFromPixels(art::WindowIconPixels());
    own_icon_ = true;
  }
  // Whole multiples keep the pixel art sharp; 144 DPI draws it at 1.5 with nearest pixels.
  sphere_ = MakeBitmap(art::PicturePixels(art::kSpherePicture), 32, 32, 0, 32, kFace, dpi, 96);
  std::vector<unsigned char> help = art::GlyphPixels(art::kHelpGlyph);
  std::vector<unsigned char> globe = art::GlyphPixels(art::kGlobeGlyph);
  for (int i = 0; i < 2; ++i) {
    help_[i] = MakeBitmap(help, 16, 16, i * 16, 32, kFace, dpi, 96);
    globe_[i] = MakeBitmap(globe, 16, 16, i * 16, 32, kFace, dpi, 96);
  }
}

ImageSet::~ImageSet() {
  if (own_icon_) DestroyIcon(icon_);
  for (HBITMAP bitmap : {sphere_, help_[0], help_[1], globe_[0], globe_[1]}) {
    if (bitmap) DeleteObject(bitmap);
  }
}

HBITMAP ImageSet::Picture(std::string_view name) const {
  return name == art::kSpherePicture ? sphere_ : nullptr;
}

HBITMAP ImageSet::Glyph(std::string_view name, bool enabled) const {
  int index = enabled ? 0 : 1;
  if (name == art::kHelpGlyph) return help_[index];
  if (name == art::kGlobeGlyph) return globe_[index];
  return nullptr;
}

}  // namespace rukt::win32
