#include "fltk/fltk_canvas.h"

#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "fltk/dialogs.h"
#include "fltk/fallback_text.h"
#include "fltk/fonts.h"
#include "fltk/images.h"
#include "fltk/scale.h"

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

}  // namespace

FltkCanvas::FltkCanvas() : dpi_(Dpi()) {}

FltkCanvas::FltkCanvas(const ImageSet& images) : images_(&images), dpi_(Dpi()) {}

FltkCanvas FltkCanvas::Unscaled() {
  FltkCanvas canvas;
  canvas.dpi_ = 96;
  return canvas;
}

int FltkCanvas::Scaled(int layout) const { return MulDiv(layout, dpi_, 96); }

// Edges are scaled, not sizes, so neighbours stay neighbours.
Rect FltkCanvas::Scaled(const Rect& layout) const {
  int left = Scaled(layout.left);
  int top = Scaled(layout.top);
  return {left, top, Scaled(layout.left + layout.width) - left,
          Scaled(layout.top + layout.height) - top};
}

// FLTK's four-corner form, as the folder's flap was always drawn; its vertex list otherwise.
void FltkCanvas::Shape(std::span<const Point> layout, bool filled) const {
  std::vector<Point> p;
  for (const Point& point : layout) p.push_back({Scaled(point.x), Scaled(point.y)});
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

// Layout pixels scaled as the GDI canvas scales them: edges rounded, level and upright
// lines as wide as the scale, outlines and curves one screen pixel.
void FltkCanvas::FillRect(const Rect& layout, Colour colour) {
  Rect r = Scaled(layout);
  UseColour(colour);
  fl_rectf(r.left, r.top, r.width, r.height);
}

void FltkCanvas::FrameRect(const Rect& layout, Colour colour) {
  Rect r = Scaled(layout);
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
  fl_line(Scaled(from.x), Scaled(from.y), Scaled(to.x), Scaled(to.y));
}

void FltkCanvas::Polygon(std::span<const Point> points, Colour fill, Colour edge) {
  UseColour(fill);
  Shape(points, true);
  UseColour(edge);
  Shape(points, false);
}

void FltkCanvas::Ellipse(const Rect& layout, Colour fill, Colour edge) {
  Rect r = Scaled(layout);
  UseColour(fill);
  fl_pie(r.left, r.top, r.width, r.height, 0, 360);
  UseColour(edge);
  fl_arc(r.left, r.top, r.width, r.height, 0, 360);
}

void FltkCanvas::Text(std::string_view cp932, int x, int top, widgets::FontRole role,
                      Colour colour) {
  Name(DisplayText(cp932), x, top, role, colour);
}

void FltkCanvas::Name(std::string_view utf8, int x, int top, widgets::FontRole role,
                      Colour colour) {
  if (utf8.empty()) return;
  UseColour(colour);
  // The positional form draws the bytes as they are: no '@' symbols, no '&' shortcuts.
  DrawTextUTF8(utf8, role, Scaled(x), Scaled(top));
}

int FltkCanvas::TextWidth(std::string_view cp932, widgets::FontRole role) {
  return NameWidth(DisplayText(cp932), role);
}

int FltkCanvas::NameWidth(std::string_view utf8, widgets::FontRole role) {
  return LayoutTextWidth(utf8, role);
}

void FltkCanvas::FocusRect(const Rect& layout) {
  Rect r = Scaled(layout);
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

void FltkCanvas::PushClip(const Rect& layout) {
  Rect r = Scaled(layout);
  fl_push_clip(r.left, r.top, r.width, r.height);
}

void FltkCanvas::PopClip() { fl_pop_clip(); }

void FltkCanvas::Picture(std::string_view name, bool enabled, int x, int y) {
  if (DrawBoxIcon(name, Scaled(x), Scaled(y))) return;
  if (Fl_RGB_Image* image = Find(images_, name, enabled)) image->draw(Scaled(x), Scaled(y));
}

widgets::Size FltkCanvas::PictureSize(std::string_view name) {
  if (IsBoxIcon(name)) return {32, 32};
  Fl_RGB_Image* image = Find(images_, name, true);
  return image ? widgets::Size{Layout(image->w()), Layout(image->h())} : widgets::Size{};
}

}  // namespace rukt::fltk
