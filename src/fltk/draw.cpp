#include "fltk/draw.h"

#include <FL/fl_draw.H>

#include "fltk/fonts.h"

namespace rukt::fltk {

void FillRect(int x, int y, int w, int h, Fl_Color color) {
  fl_color(color);
  fl_rectf(x, y, w, h);
}

void DrawText(std::string_view utf8, int x, int top, widgets::FontRole role, Fl_Color color,
              bool enabled) {
  if (utf8.empty()) return;
  UseFont(role);
  int baseline = top + BaselineOffset();
  int n = static_cast<int>(utf8.size());
  if (!enabled) {
    fl_color(kHighlight);
    fl_draw(utf8.data(), n, x + 1, baseline + 1);
    color = kShadow;
  }
  fl_color(color);
  // The positional form draws the bytes as they are: no '@' symbols, no '&' shortcuts.
  fl_draw(utf8.data(), n, x, baseline);
}

void DrawBevel(int x, int y, int w, int h, Fl_Color top_left, Fl_Color bottom_right) {
  if (w <= 0 || h <= 0) return;
  fl_color(top_left);
  fl_xyline(x, y, x + w - 1);
  fl_yxline(x, y, y + h - 1);
  fl_color(bottom_right);
  fl_xyline(x, y + h - 1, x + w - 1);
  fl_yxline(x + w - 1, y, y + h - 1);
}

void DrawButtonEdge(int x, int y, int w, int h, bool pressed) {
  if (pressed) {
    DrawBevel(x, y, w, h, kDarkShadow, kHighlight);
    DrawBevel(x + 1, y + 1, w - 2, h - 2, kShadow, kLight);
  } else {
    DrawBevel(x, y, w, h, kHighlight, kDarkShadow);
    DrawBevel(x + 1, y + 1, w - 2, h - 2, kLight, kShadow);
  }
}

void DrawFocusRect(int x, int y, int w, int h) {
  fl_color(kWindowText);
  for (int i = x; i < x + w; i += 2) {
    fl_point(i, y);
    fl_point(i, y + h - 1);
  }
  for (int j = y; j < y + h; j += 2) {
    fl_point(x, j);
    fl_point(x + w - 1, j);
  }
}

void DrawArrow(int x, int y, int w, int h, bool up, bool enabled) {
  int cx = x + w / 2;
  int cy = y + h / 2;
  auto draw = [&](int dx, int dy) {
    // Three rows: 5, 3 and 1 pixels wide.
    for (int row = 0; row < 3; ++row) {
      int half = 2 - row;
      int py = up ? cy + 1 - row : cy - 1 + row;
      fl_xyline(cx - half + dx, py + dy, cx + half + dx);
    }
  };
  if (!enabled) {
    fl_color(kHighlight);
    draw(1, 1);
    fl_color(kShadow);
  } else {
    fl_color(kWindowText);
  }
  draw(0, 0);
}

}  // namespace rukt::fltk
