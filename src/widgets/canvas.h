#pragma once
// What the painters draw on: a dozen calls in the window's layout pixels (96 DPI), each
// system's backend scaling them to its screen. Texts are CP932, as the model holds them; names are
// UTF-8.

#include <cstdint>
#include <span>
#include <string_view>

#include "widgets/controls.h"
#include "widgets/services.h"

namespace rukt::widgets {

// 0xRRGGBB.
using Colour = std::uint32_t;

// The system colours of the classic desktop.
inline constexpr Colour kFace = 0xC0C0C0;       // button face
inline constexpr Colour kHighlight = 0xFFFFFF;  // 3-D highlight
inline constexpr Colour kLight = 0xDFDFDF;      // 3-D light
inline constexpr Colour kShadow = 0x808080;     // 3-D shadow, grey text
inline constexpr Colour kDarkShadow = 0x000000;
inline constexpr Colour kFrame = 0x000000;  // window frame
inline constexpr Colour kWindow = 0xFFFFFF;
inline constexpr Colour kWindowText = 0x000000;
inline constexpr Colour kSelection = 0x000080;  // navy
inline constexpr Colour kNavy = 0x000080;
inline constexpr Colour kAqua = 0x00FFFF;
inline constexpr Colour kBlack = 0x000000;

struct Point {
  int x = 0;
  int y = 0;
};

struct Size {
  int width = 0;
  int height = 0;
};

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void FillRect(const Rect& rect, Colour colour) = 0;
  // The one-pixel outline of `rect`, inside it.
  virtual void FrameRect(const Rect& rect, Colour colour) = 0;
  // A one-pixel horizontal or vertical line, both ends drawn.
  virtual void Line(Point from, Point to, Colour colour) = 0;
  // A filled polygon with its outline in `edge`.
  virtual void Polygon(std::span<const Point> points, Colour fill, Colour edge) = 0;
  // A filled ellipse in `rect` with its outline in `edge`.
  virtual void Ellipse(const Rect& rect, Colour fill, Colour edge) = 0;
  // A text with its top at `top` (the role's font puts the baseline); the background stays.
  virtual void Text(std::string_view cp932, int x, int top, FontRole role, Colour colour) = 0;
  virtual int TextWidth(std::string_view cp932, FontRole role) = 0;
  // The same for a file or folder name as shown (UTF-8).
  virtual void Name(std::string_view utf8, int x, int top, FontRole role, Colour colour) = 0;
  virtual int NameWidth(std::string_view utf8, FontRole role) = 0;
  // A dotted rectangle, as the focus is shown.
  virtual void FocusRect(const Rect& rect) = 0;
  // Narrows the drawing to `rect` within the clip in force, until the matching PopClip.
  virtual void PushClip(const Rect& rect) = 0;
  virtual void PopClip() = 0;
  // One of the program's own pictures (src/art) with its top left at (x, y): a glyph's first
  // image while `enabled`, its second while not. Nothing for an unknown name.
  virtual void Picture(std::string_view name, bool enabled, int x, int y) = 0;
  virtual Size PictureSize(std::string_view name) = 0;
};

}  // namespace rukt::widgets
