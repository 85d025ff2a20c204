#include "fltk/fltk_canvas.h"

#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include <vector>

#include "fltk/dialogs.h"
#include "fltk/fonts.h"
#include "fltk/images.h"

namespace rukt::fltk {

namespace {

using widgets::Colour;
using widgets::Point;
using widgets::Rect;

void UseColour(Colour colour) { fl_color(FlColour(colour)); }

Fl_RGB_Image* Find(const ImageSet* images, std::string_view name, bool enabled) {
  if (!images) return nullptr;
  if (Fl_RGB_Image* glyph = images->Glyph(name, enabled)) return glyph;
  return images->Picture(name);
}

// FLTK's four-corner form, as the folder's flap was always drawn; its vertex list otherwise.
void Shape(std::span<const Point> p, bool filled) {
  if (p.size() == 4) {
    if (filled) {
      fl_polygon(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
    } else {
      fl_loop(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y);
    }
    return;
  }
  filled ? fl_begin_polygon() : fl_begin_loop();
  for (const Point& point : p) fl_vertex(point.x, point.y);
  filled ? fl_end_polygon() : fl_end_loop();
}

}  // namespace

void FltkCanvas::FillRect(const Rect& r, Colour colour) {
  UseColour(colour);
  fl_rectf(r.left, r.top, r.width, r.height);
}

void FltkCanvas::FrameRect(const Rect& r, Colour colour) {
  UseColour(colour);
  fl_rect(r.left, r.top, r.width, r.height);
}

void FltkCanvas::Line(Point from, Point to, Colour colour) {
  UseColour(colour);
  if (from.y == to.y) {
    fl_xyline(from.x, from.y, to.x);
  } else if (from.x == to.x) {
    fl_yxline(from.x, from.y, to.y);
  } else {
    fl_line(from.x, from.y, to.x, to.y);
  }
}

void FltkCanvas::Polygon(std::span<const Point> points, Colour fill, Colour edge) {
  UseColour(fill);
  Shape(points, true);
  UseColour(edge);
  Shape(points, false);
}

void FltkCanvas::Ellipse(const Rect& r, Colour fill, Colour edge) {
  UseColour(fill);
  fl_pie(r.left, r.top, r.width, r.height, 0, 360);
  UseColour(edge);
  fl_arc(r.left, r.top, r.width, r.height, 0, 360);
}

void FltkCanvas::Text(std::string_view cp932, int x, int top, widgets::FontRole role,
                      Colour colour) {
  std::string utf8 = DisplayText(cp932);
  if (utf8.empty()) return;
  UseFont(role);
  UseColour(colour);
  // The positional form draws the bytes as they are: no '@' symbols, no '&' shortcuts.
  fl_draw(utf8.data(), static_cast<int>(utf8.size()), x, top + BaselineOffset());
}

int FltkCanvas::TextWidth(std::string_view cp932, widgets::FontRole role) {
  return TextWidthUTF8(DisplayText(cp932), role);
}

void FltkCanvas::FocusRect(const Rect& r) {
  UseColour(widgets::kWindowText);
  for (int i = r.left; i < r.left + r.width; i += 2) {
    fl_point(i, r.top);
    fl_point(i, r.top + r.height - 1);
  }
  for (int j = r.top; j < r.top + r.height; j += 2) {
    fl_point(r.left, j);
    fl_point(r.left + r.width - 1, j);
  }
}

void FltkCanvas::PushClip(const Rect& r) { fl_push_clip(r.left, r.top, r.width, r.height); }

void FltkCanvas::PopClip() { fl_pop_clip(); }

void FltkCanvas::Picture(std::string_view name, bool enabled, int x, int y) {
  if (DrawBoxIcon(name, x, y)) return;
  if (Fl_RGB_Image* image = Find(images_, name, enabled)) image->draw(x, y);
}

widgets::Size FltkCanvas::PictureSize(std::string_view name) {
  if (IsBoxIcon(name)) return {32, 32};
  Fl_RGB_Image* image = Find(images_, name, true);
  return image ? widgets::Size{image->w(), image->h()} : widgets::Size{};
}

}  // namespace rukt::fltk
