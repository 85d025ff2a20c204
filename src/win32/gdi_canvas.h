#pragma once
// The painters' canvas on a GDI device context whose origin is the control's top left;
// layout pixels are scaled by the window's DPI/96.

#include <windows.h>

#include <string>
#include <string_view>

#include "widgets/canvas.h"

namespace rukt::win32 {

class Fonts;
class ImageSet;

class GdiCanvas : public widgets::Canvas {
 public:
  GdiCanvas(HDC dc, const Fonts& fonts, const ImageSet& images);
  // Without our images: for the progress window and the boxes.
  GdiCanvas(HDC dc, const Fonts& fonts);
  ~GdiCanvas() override;
  GdiCanvas(const GdiCanvas&) = delete;
  GdiCanvas& operator=(const GdiCanvas&) = delete;

  void FillRect(const widgets::Rect& rect, widgets::Colour colour) override;
  void FrameRect(const widgets::Rect& rect, widgets::Colour colour) override;
  void Line(widgets::Point from, widgets::Point to, widgets::Colour colour) override;
  void Polygon(std::span<const widgets::Point> points, widgets::Colour fill,
               widgets::Colour edge) override;
  void Ellipse(const widgets::Rect& rect, widgets::Colour fill, widgets::Colour edge) override;
  void Text(std::string_view cp932, int x, int top, widgets::FontRole role,
            widgets::Colour colour) override;
  int TextWidth(std::string_view cp932, widgets::FontRole role) override;
  void Name(std::string_view utf8, int x, int top, widgets::FontRole role,
            widgets::Colour colour) override;
  int NameWidth(std::string_view utf8, widgets::FontRole role) override;
  void FocusRect(const widgets::Rect& rect) override;
  void PushClip(const widgets::Rect& rect) override;
  void PopClip() override;
  void Picture(std::string_view name, bool enabled, int x, int y) override;
  widgets::Size PictureSize(std::string_view name) override;

 private:
  void Draw(const std::wstring& text, int x, int top, widgets::FontRole role,
            widgets::Colour colour);
  RECT Scaled(const widgets::Rect& rect) const;
  HBITMAP Find(std::string_view name, bool enabled) const;

  HDC dc_;
  const Fonts& fonts_;
  const ImageSet* images_ = nullptr;
  int saved_;  // the context as it came, given back at the end
};

}  // namespace rukt::win32
