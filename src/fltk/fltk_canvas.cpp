#include "fltk/fltk_canvas.h"

#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "fltk/draw.h"
#include "fltk/fonts.h"
#include "fltk/images.h"
#include "fltk/scale.h"

namespace rukt::fltk {

namespace {

using widgets::Colour;
using widgets::Point;
using widgets::Rect;

void UseColour(Colour colour) { fl_color(static_cast<Fl_Color>(colour << 8)); }

Fl_RGB_Image* Find(const ImageSet& images, std::string_view name, bool enabled) {
  if (Fl_RGB_Image* glyph = images.Glyph(name, enabled)) return glyph;
  return images.Picture(name);
}

// FLTK's four-corner form, as the folder's flap was always drawn; its vertex list otherwise.
void Shape(std::span<const Point> layout, bool filled) {
  std::vector<Point> p;
  for (const Point& point : layout) p.push_back({Px(point.x), Px(point.y)});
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

// Layout pixels scaled as the GDI canvas scales them: edges rounded, level and upright
// lines as wide as the scale, outlines and curves one screen pixel.
void FltkCanvas::FillRect(const Rect& layout, Colour colour) {
  Rect r = PxRect(layout);
  UseColour(colour);
  fl_rectf(r.left, r.top, r.width, r.height);
}

void FltkCanvas::FrameRect(const Rect& layout, Colour colour) {
  Rect r = PxRect(layout);
  UseColour(colour);
  fl_rect(r.left, r.top, r.width, r.height);
}

void FltkCanvas::Line(Point from, Point to, Colour colour) {
  if (from.y == to.y || from.x == to.x) {
    FillRect({std::min(from.x, to.x), std::min(from.y, to.y), std::abs(to.x - from.x) + 1,
              std::abs(to.y - from.y) + 1},
             colour);
    return;
  }
  UseColour(colour);
  fl_line(Px(from.x), Px(from.y), Px(to.x), Px(to.y));
}

void FltkCanvas::Polygon(std::span<const Point> points, Colour fill, Colour edge) {
  UseColour(fill);
  Shape(points, true);
  UseColour(edge);
  Shape(points, false);
}

void FltkCanvas::Ellipse(const Rect& layout, Colour fill, Colour edge) {
  Rect r = PxRect(layout);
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
  fl_draw(utf8.data(), static_cast<int>(utf8.size()), Px(x), Px(top) + BaselineOffset());
}

int FltkCanvas::TextWidth(std::string_view cp932, widgets::FontRole role) {
  return LayoutCeil(TextWidthUTF8(DisplayText(cp932), role));
}

void FltkCanvas::FocusRect(const Rect& layout) {
  Rect r = PxRect(layout);
  DrawFocusRect(r.left, r.top, r.width, r.height);
}

void FltkCanvas::PushClip(const Rect& layout) {
  Rect r = PxRect(layout);
  fl_push_clip(r.left, r.top, r.width, r.height);
}

void FltkCanvas::PopClip() { fl_pop_clip(); }

void FltkCanvas::Picture(std::string_view name, bool enabled, int x, int y) {
  if (Fl_RGB_Image* image = Find(images_, name, enabled)) image->draw(Px(x), Px(y));
}

widgets::Size FltkCanvas::PictureSize(std::string_view name) {
  Fl_RGB_Image* image = Find(images_, name, true);
  return image ? widgets::Size{Layout(image->w()), Layout(image->h())} : widgets::Size{};
}

}  // namespace rukt::fltk
