#pragma once
// The painters' canvas on FLTK's drawing calls, its layout pixels scaled to the screen.

#include <FL/Enumerations.H>

#include <string_view>

#include "widgets/canvas.h"

namespace rukt::fltk {

class ImageSet;

class FltkCanvas : public widgets::Canvas {
 public:
  // Without images: for the boxes, which show only the system's own icons.
  FltkCanvas();
  explicit FltkCanvas(const ImageSet& images);
  // In screen pixels, for the edit box's border round FLTK's own input: shapes only, as its
  // texts stay laid out at 96 DPI.
  static FltkCanvas Unscaled();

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
  int Scaled(int layout) const;
  widgets::Rect Scaled(const widgets::Rect& layout) const;
  void Shape(std::span<const widgets::Point> layout, bool filled) const;

  const ImageSet* images_ = nullptr;
  int dpi_;
};

inline Fl_Color FlColour(widgets::Colour colour) { return static_cast<Fl_Color>(colour << 8); }

}  // namespace rukt::fltk
