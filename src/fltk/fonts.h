#pragma once
// The one place that chooses fonts. Every FLTK face the views use (FL_HELVETICA and its
// styles, FL_TIMES for the help view) is remapped to one proportional Japanese gothic.

#include <FL/Enumerations.H>

#include <string>
#include <string_view>

#include "widgets/services.h"

namespace rukt::fltk {

// Remaps the faces; returns the family in use. Call once the display is open.
std::string SetUpFonts();

struct FontChoice {
  Fl_Font face;
  int size;
};

FontChoice FontFor(widgets::FontRole role);

// Makes `role` the current drawing font.
void UseFont(widgets::FontRole role);

// Offset of the baseline below a text's top for the current font.
int BaselineOffset();

// Width of a UTF-8 text in `role`'s font in layout pixels, rounded up: as the text is
// measured at 96 DPI, at any scale.
int LayoutTextWidth(std::string_view utf8, widgets::FontRole role);
// Draws a UTF-8 text in `role`'s font with its top at (x, top), in screen pixels, over what
// LayoutTextWidth gives it, scaled.
void DrawTextUTF8(std::string_view utf8, widgets::FontRole role, int x, int top);

// In layout pixels.
class FltkTextMetrics : public widgets::TextMetrics {
 public:
  int TextWidth(std::string_view cp932, widgets::FontRole role) const override;
  int NameWidth(std::string_view utf8, widgets::FontRole role) const override;
};

// CP932 -> UTF-8 for drawing; bytes that cannot be converted are shown as "_".
std::string DisplayText(std::string_view cp932);

}  // namespace rukt::fltk
