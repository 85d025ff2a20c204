#include "fltk/fonts.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "fltk/fallback_text.h"
#include "fltk/font_config.h"
#include "fltk/scale.h"
#include "text/cp932.h"

namespace rukt::fltk {

namespace {

constexpr const char* kPreferredFamily = "IPAPGothic";
constexpr const char* kFallbackFamilies[] = {"IPAGothic", "Noto Sans CJK JP", "VL PGothic",
                                             "TakaoPGothic", "IPAexGothic"};
constexpr int kNormalSize = 12;
constexpr int kTitleSize = 15;

std::string ChooseFamily() {
  if (FcConfig* quick = CreateQuickConfig(SystemQuickConfigPlaces(), kPreferredFamily)) {
    FcConfigSetCurrent(quick);  // holds its own reference
    FcConfigDestroy(quick);
    return kPreferredFamily;
  }
  if (FamilyInstalled(nullptr, kPreferredFamily)) return kPreferredFamily;
  for (const char* family : kFallbackFamilies) {
    if (FamilyInstalled(nullptr, family)) {
      std::fprintf(stderr, "rukt: font %s not found, using %s\n", kPreferredFamily, family);
      return family;
    }
  }
  std::fprintf(stderr, "rukt: no Japanese gothic font found; Japanese text may not show\n");
  return kPreferredFamily;
}

}  // namespace

std::string SetUpFonts() {
  static std::string family = ChooseFamily();
  // FLTK keeps the pointers; the first character is Xft's style code.
  static const std::string plain = " " + family;
  static const std::string bold = "B" + family;
  static const std::string italic = "I" + family;
  static const std::string bold_italic = "P" + family;
  for (Fl_Font base : {FL_HELVETICA, FL_TIMES}) {
    Fl::set_font(base, plain.c_str());
    Fl::set_font(base + FL_BOLD, bold.c_str());
    Fl::set_font(base + FL_ITALIC, italic.c_str());
    Fl::set_font(base + FL_BOLD + FL_ITALIC, bold_italic.c_str());
  }
  return family;
}

FontChoice FontFor(widgets::FontRole role) {
  if (role == widgets::FontRole::kTitle) return {FL_HELVETICA_BOLD_ITALIC, Px(kTitleSize)};
  return {FL_HELVETICA, Px(kNormalSize)};
}

void UseFont(widgets::FontRole role) {
  FontChoice choice = FontFor(role);
  fl_font(choice.face, choice.size);
}

int BaselineOffset() {
  // The window's 12 px font has its baseline fixed at 10 px, whatever the face reports.
  if (fl_size() == Px(kNormalSize)) return Px(10);
  return fl_height() - fl_descent();
}

int TextWidthUTF8(std::string_view utf8, widgets::FontRole role) {
  UseFont(role);
  return static_cast<int>(std::ceil(FallbackWidth(utf8)));
}

int FltkTextMetrics::TextWidth(std::string_view cp932, widgets::FontRole role) const {
  return NameWidth(DisplayText(cp932), role);
}

int FltkTextMetrics::NameWidth(std::string_view utf8, widgets::FontRole role) const {
  return LayoutCeil(TextWidthUTF8(utf8, role));
}

std::string DisplayText(std::string_view cp932) {
  // A name the system gave with characters CP932 cannot hold shows them as "?". The marker
  // byte is never a trail byte, so no double-byte character is touched.
  std::string shown(cp932);
  std::replace(shown.begin(), shown.end(), text::kNoCharacter, '?');
  if (auto utf8 = text::ToUTF8(shown)) return *utf8;
  return text::ToFileName(shown);
}

}  // namespace rukt::fltk
