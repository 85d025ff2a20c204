#include "win32/gdi_canvas.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "text/wide.h"
#include "win32/fonts.h"
#include "win32/images.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

COLORREF Ref(widgets::Colour colour) {
  return RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
}

}  // namespace

GdiCanvas::GdiCanvas(HDC dc, const Fonts& fonts, const ImageSet& images) : GdiCanvas(dc, fonts) {
  images_ = &images;
}

GdiCanvas::GdiCanvas(HDC dc, const Fonts& fonts) : dc_(dc), fonts_(fonts), saved_(SaveDC(dc)) {
  SetBkMode(dc_, TRANSPARENT);
}

GdiCanvas::~GdiCanvas() { RestoreDC(dc_, saved_); }

RECT GdiCanvas::Scaled(const widgets::Rect& r) const {
  return {fonts_.Px(r.left), fonts_.Px(r.top), fonts_.Px(r.left + r.width),
          fonts_.Px(r.top + r.height)};
}

void GdiCanvas::FillRect(const widgets::Rect& rect, widgets::Colour colour) {
  RECT r = Scaled(rect);
  ::FillRect(dc_, &r, Brush(Ref(colour)));
}

void GdiCanvas::FrameRect(const widgets::Rect& rect, widgets::Colour colour) {
  RECT r = Scaled(rect);
  ::FrameRect(dc_, &r, Brush(Ref(colour)));
}

void GdiCanvas::Line(widgets::Point from, widgets::Point to, widgets::Colour colour) {
  // Only level and upright lines are drawn: a one-pixel-wide rectangle, scaled whole.
  FillRect({std::min(from.x, to.x), std::min(from.y, to.y), std::abs(to.x - from.x) + 1,
            std::abs(to.y - from.y) + 1},
           colour);
}

void GdiCanvas::Polygon(std::span<const widgets::Point> points, widgets::Colour fill,
                        widgets::Colour edge) {
  std::vector<POINT> scaled;
  for (const widgets::Point& p : points) scaled.push_back({fonts_.Px(p.x), fonts_.Px(p.y)});
  HGDIOBJ old_brush = SelectObject(dc_, Brush(Ref(fill)));
  HPEN pen = CreatePen(PS_SOLID, 1, Ref(edge));
  HGDIOBJ old_pen = SelectObject(dc_, pen);
  ::Polygon(dc_, scaled.data(), static_cast<int>(scaled.size()));
  SelectObject(dc_, old_pen);
  SelectObject(dc_, old_brush);
  DeleteObject(pen);
}

void GdiCanvas::Ellipse(const widgets::Rect& rect, widgets::Colour fill, widgets::Colour edge) {
  RECT r = Scaled(rect);
  HGDIOBJ old_brush = SelectObject(dc_, Brush(Ref(fill)));
  HPEN pen = CreatePen(PS_SOLID, 1, Ref(edge));
  HGDIOBJ old_pen = SelectObject(dc_, pen);
  ::Ellipse(dc_, r.left, r.top, r.right, r.bottom);
  SelectObject(dc_, old_pen);
  SelectObject(dc_, old_brush);
  DeleteObject(pen);
}

void GdiCanvas::Text(std::string_view cp932, int x, int top, widgets::FontRole role,
                     widgets::Colour colour) {
  Draw(text::WideForShowing(cp932), x, top, role, colour);
}

void GdiCanvas::Name(std::string_view utf8, int x, int top, widgets::FontRole role,
                     widgets::Colour colour) {
  Draw(text::WideFromUtf8(utf8), x, top, role, colour);
}

void GdiCanvas::Draw(const std::wstring& text, int x, int top, widgets::FontRole role,
                     widgets::Colour colour) {
  if (text.empty()) return;
  HGDIOBJ old = SelectObject(dc_, fonts_.Get(role));
  SetTextColor(dc_, Ref(colour));
  TextOutW(dc_, fonts_.Px(x), fonts_.Px(top), text.c_str(), static_cast<int>(text.size()));
  SelectObject(dc_, old);
}

int GdiCanvas::TextWidth(std::string_view cp932, widgets::FontRole role) {
  return Win32TextMetrics(fonts_).TextWidth(cp932, role);
}

int GdiCanvas::NameWidth(std::string_view utf8, widgets::FontRole role) {
  return Win32TextMetrics(fonts_).NameWidth(utf8, role);
}

void GdiCanvas::FocusRect(const widgets::Rect& rect) {
  RECT r = Scaled(rect);
  DrawFocusRect(dc_, &r);
}

void GdiCanvas::PushClip(const widgets::Rect& rect) {
  SaveDC(dc_);
  RECT r = Scaled(rect);
  IntersectClipRect(dc_, r.left, r.top, r.right, r.bottom);
}

void GdiCanvas::PopClip() { RestoreDC(dc_, -1); }

HBITMAP GdiCanvas::Find(std::string_view name, bool enabled) const {
  if (!images_) return nullptr;
  if (HBITMAP glyph = images_->Glyph(name, enabled)) return glyph;
  return images_->Picture(name);
}

void GdiCanvas::Picture(std::string_view name, bool enabled, int x, int y) {
  HBITMAP image = Find(name, enabled);
  if (!image) return;
  BITMAP info{};
  GetObjectW(image, sizeof(info), &info);
  HDC source = CreateCompatibleDC(dc_);
  HGDIOBJ old = SelectObject(source, image);
  BitBlt(dc_, fonts_.Px(x), fonts_.Px(y), info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}

widgets::Size GdiCanvas::PictureSize(std::string_view name) {
  HBITMAP image = Find(name, true);
  if (!image) return {};
  BITMAP info{};
  GetObjectW(image, sizeof(info), &info);
  return {fonts_.Layout(info.bmWidth), fonts_.Layout(info.bmHeight)};
}

}  // namespace rukt::win32
