#pragma once
// The classic flat look for what the painters do not draw (dialogs, help, progress), with
// plain fl_* calls. Texts are UTF-8 here.

#include <FL/Enumerations.H>

#include <string_view>

#include "widgets/services.h"

namespace rukt::fltk {

// The system colours of the classic desktop.
inline constexpr Fl_Color kFace = 0xC0C0C000;       // button face
inline constexpr Fl_Color kHighlight = 0xFFFFFF00;  // 3-D highlight
inline constexpr Fl_Color kLight = 0xDFDFDF00;      // 3-D light
inline constexpr Fl_Color kShadow = 0x80808000;     // 3-D shadow, grey text
inline constexpr Fl_Color kDarkShadow = 0x00000000;
inline constexpr Fl_Color kFrame = 0x00000000;  // window frame
inline constexpr Fl_Color kWindow = 0xFFFFFF00;
inline constexpr Fl_Color kWindowText = 0x00000000;
inline constexpr Fl_Color kSelection = 0x00008000;  // navy
inline constexpr Fl_Color kNavy = 0x00008000;

void FillRect(int x, int y, int w, int h, Fl_Color color);

// A text whose top is at `top`, in `role`'s font. Disabled text is embossed: white one
// pixel down and right, grey on top.
void DrawText(std::string_view utf8, int x, int top, widgets::FontRole role, Fl_Color color,
              bool enabled);

// One-pixel bevel: `top_left` on the top and left lines, `bottom_right` on the others.
void DrawBevel(int x, int y, int w, int h, Fl_Color top_left, Fl_Color bottom_right);

// The classic push-button edge (two pixels); `pressed` draws it sunken.
void DrawButtonEdge(int x, int y, int w, int h, bool pressed);

// A dotted rectangle, as the focus is shown.
void DrawFocusRect(int x, int y, int w, int h);

// A small solid triangle pointing up or down, centred in the rectangle.
void DrawArrow(int x, int y, int w, int h, bool up, bool enabled);

}  // namespace rukt::fltk
