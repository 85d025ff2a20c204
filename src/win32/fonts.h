#pragma once
// The one place that chooses fonts and the scale: every control gets the window's font,
// made for the screen's DPI, and every layout position is scaled by DPI/96.

#include <windows.h>

#include <string>
#include <string_view>

#include "widgets/services.h"

namespace rukt::win32 {

class Fonts {
 public:
  // `dpi` is the screen's (96 = layout pixels).
  explicit Fonts(int dpi);
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  HFONT Get(widgets::FontRole role) const;
  // The family in use: "ＭＳ Ｐゴシック" when the system has it, else the first fallback it has.
  const std::wstring& Face() const { return face_; }
  int Dpi() const { return dpi_; }
  // A length of the layout in screen pixels, and back.
  int Px(int layout) const { return MulDiv(layout, dpi_, 96); }
  int Layout(int px) const { return MulDiv(px, 96, dpi_); }
  // Width of a UTF-16 text in `role`'s font, in screen pixels.
  int TextWidth(std::wstring_view text, widgets::FontRole role) const;

 private:
  int dpi_;
  std::wstring face_;
  HFONT normal_ = nullptr;
  HFONT title_ = nullptr;
  HFONT help_ = nullptr;
  HFONT help_bold_ = nullptr;
  HFONT heading_ = nullptr;
  HFONT subheading_ = nullptr;
};

// The screen DPI as the process sees it (system-DPI aware: the primary screen's).
int ScreenDpi();

class Win32TextMetrics : public widgets::TextMetrics {
 public:
  explicit Win32TextMetrics(const Fonts& fonts) : fonts_(fonts) {}
  // In layout pixels, rounded up, as the model measures.
  int TextWidth(std::string_view cp932, widgets::FontRole role) const override;
  int NameWidth(std::string_view utf8, widgets::FontRole role) const override;

 private:
  const Fonts& fonts_;
};

}  // namespace rukt::win32
