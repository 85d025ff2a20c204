#pragma once
// Our own four images as Windows bitmaps, made from the pixel art the Linux build draws,
// laid on the button face (their transparent pixels show the face) and scaled to the DPI.

#include <windows.h>

#include <string_view>
#include <vector>

namespace rukt::win32 {

// A bitmap of RGBA pixels laid on `background`, `scale` screen pixels per pixel (nearest).
HBITMAP MakeBitmap(const std::vector<unsigned char>& rgba, int width, int height, int column,
                   int full_width, COLORREF background, int scale_num, int scale_den);

class ImageSet {
 public:
  // `dpi` scales the images as the layout is scaled.
  explicit ImageSet(int dpi);
  ~ImageSet();
  ImageSet(const ImageSet&) = delete;
  ImageSet& operator=(const ImageSet&) = delete;

  // The window icon from the program's resource, made from the pixel art when it has none.
  HICON WindowIcon() const { return icon_; }
  HBITMAP Picture(std::string_view name) const;
  // The image a glyph button shows: the first while enabled, the second while not.
  HBITMAP Glyph(std::string_view name, bool enabled) const;

 private:
  HICON icon_ = nullptr;
  bool own_icon_ = false;
  HBITMAP sphere_ = nullptr;
  HBITMAP help_[2] = {};
  HBITMAP globe_[2] = {};
};

}  // namespace rukt::win32
