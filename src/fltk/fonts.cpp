#include "fltk/fonts.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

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

namespace {

// At 96 DPI.
FontChoice LayoutFont(widgets::FontRole role) {
  switch (role) {
    case widgets::FontRole::kTitle:
      return {FL_HELVETICA_BOLD_ITALIC, kTitleSize};
    case widgets::FontRole::kHelp:
      return {FL_HELVETICA, 13};
    case widgets::FontRole::kHelpBold:
      return {FL_HELVETICA_BOLD, 13};
    case widgets::FontRole::kHelpHeading:
      return {FL_HELVETICA_BOLD, 18};
    case widgets::FontRole::kHelpSubheading:
      return {FL_HELVETICA_BOLD, 15};
    case widgets::FontRole::kNormal:
    case widgets::FontRole::kPath:
      break;
  }
  return {FL_HELVETICA, kNormalSize};
}

void UseLayoutFont(widgets::FontRole role) {
  FontChoice choice = LayoutFont(role);
  fl_font(choice.face, choice.size);
}

}  // namespace

FontChoice FontFor(widgets::FontRole role) {
  FontChoice choice = LayoutFont(role);
  return {choice.face, Px(choice.size)};
}

void UseFont(widgets::FontRole role) {
  FontChoice choice = FontFor(role);
  fl_font(choice.face, choice.size);
}

int LayoutTextWidth(std::string_view utf8, widgets::FontRole role) {
  UseLayoutFont(role);
  return static_cast<int>(std::ceil(FallbackWidth(utf8)));
}

void DrawTextUTF8(std::string_view utf8, widgets::FontRole role, int x, int top) {
  if (Dpi() == 96) {
    UseFont(role);
    DrawFallback(utf8, x, top + BaselineOffset());
    return;
  }
  // The scaled font rounds each character's width to whole pixels on its own, so a text would
  // come out wider than its scaled place and lose its end to the clip. Each character goes
  // where the text at 96 DPI puts it, scaled, and the text covers what it covers there.
  UseLayoutFont(role);
  std::vector<std::pair<std::size_t, int>> starts;  // byte offset, pixels from x
  double pen = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    auto length = static_cast<std::size_t>(std::max(1, fl_utf8len1(utf8[i])));
    length = std::min(length, utf8.size() - i);
    starts.emplace_back(i, static_cast<int>(std::lround(pen * Dpi() / 96)));
    pen += FallbackWidth(utf8.substr(i, length));
    i += length;
  }
  starts.emplace_back(utf8.size(), 0);
  UseFont(role);
  int baseline = top + BaselineOffset();
  for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
    auto [from, offset] = starts[k];
    DrawFallback(utf8.substr(from, starts[k + 1].first - from), x + offset, baseline);
  }
}

int BaselineOffset() {
  // The window's 12 px font has its baseline fixed at 10 px, whatever the face reports.
  if (fl_size() == Px(kNormalSize)) return Px(10);
  return fl_height() - fl_descent();
}

int FltkTextMetrics::TextWidth(std::string_view cp932, widgets::FontRole role) const {
  return LayoutTextWidth(DisplayText(cp932), role);
}

int FltkTextMetrics::NameWidth(std::string_view utf8, widgets::FontRole role) const {
  return LayoutTextWidth(utf8, role);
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
