#include "fltk/fallback_text.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xft/Xft.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "platform/path.h"

// The current Xft font: exported by FLTK, declared in its headers for its own files only.
extern void* fl_xftfont;

namespace rukt::fltk {

namespace {

// The code point of the UTF-8 character at `pos`, `length` bytes long; U+FFFD for a byte
// that starts none.
FcChar32 CodePoint(std::string_view text, std::size_t pos, std::size_t length) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  if (length == 1) return byte(0) < 0x80 ? byte(0) : 0xFFFD;
  FcChar32 value = byte(0) & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (byte(i) & 0x3F);
  return value;
}

// The whole system's fonts, read once and only when a character is missing: the window's
// own configuration holds its one family alone, so that it starts fast.
FcConfig* SystemFonts() {
  static FcConfig* config = FcInitLoadConfigAndFonts();
  return config;
}

// A font of `pixels` that has `character`; nullptr when the system has none. Kept for the
// life of the process, one per character and size asked for.
XftFont* FontFor(FcChar32 character, int pixels) {
  static std::map<std::pair<FcChar32, int>, XftFont*> fonts;
  auto [it, added] = fonts.try_emplace({character, pixels}, nullptr);
  if (!added || !SystemFonts()) return it->second;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* set = FcCharSetCreate();
  FcCharSetAddChar(set, character);
  FcPatternAddCharSet(pattern, FC_CHARSET, set);
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixels);
  FcConfigSubstitute(SystemFonts(), pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(SystemFonts(), pattern, &result);
  FcCharSet* has = nullptr;
  if (match && FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch &&
      FcCharSetHasChar(has, character)) {
    it->second = XftFontOpenPattern(fl_display, match);  // takes the pattern
  } else if (match) {
    FcPatternDestroy(match);
  }
  FcCharSetDestroy(set);
  FcPatternDestroy(pattern);
  return it->second;
}

// A stretch of the text in one font: the current one (nullptr) or a fallback.
struct Run {
  std::string_view text;
  XftFont* font;
};

std::vector<Run> Runs(std::string_view utf8) {
  std::vector<Run> runs;
  auto* own = static_cast<XftFont*>(fl_xftfont);
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t length = platform::Utf8CharLength(utf8, pos);
    const FcChar32 character = CodePoint(utf8, pos, length);
    XftFont* font = nullptr;
    if (own && character >= 0x20 && !XftCharExists(fl_display, own, character))
      font = FontFor(character, fl_size());
    if (!runs.empty() && runs.back().font == font &&
        runs.back().text.data() + runs.back().text.size() == utf8.data() + pos)
      runs.back().text =
          std::string_view(runs.back().text.data(), runs.back().text.size() + length);
    else
      runs.push_back({utf8.substr(pos, length), font});
    pos += length;
  }
  return runs;
}

double RunWidth(const Run& run) {
  if (!run.font) return fl_width(run.text.data(), static_cast<int>(run.text.size()));
  XGlyphInfo extents{};
  XftTextExtentsUtf8(fl_display, run.font, reinterpret_cast<const FcChar8*>(run.text.data()),
                     static_cast<int>(run.text.size()), &extents);
  return extents.xOff;
}

}  // namespace

double FallbackWidth(std::string_view utf8) {
  double width = 0;
  for (const Run& run : Runs(utf8)) width += RunWidth(run);
  return width;
}

void DrawFallback(std::string_view utf8, int x, int y) {
  std::vector<Run> runs = Runs(utf8);
  XftDraw* draw = nullptr;
  XftColor colour{};
  double at = x;
  for (const Run& run : runs) {
    if (!run.font) {
      fl_draw(run.text.data(), static_cast<int>(run.text.size()), static_cast<int>(std::lround(at)),
              y);
    } else {
      if (!draw) {
        draw = XftDrawCreate(fl_display, fl_window, fl_visual->visual, fl_colormap);
        if (Fl_Region clip = fl_clip_region()) XftDrawSetClip(draw, clip);
        uchar r = 0, g = 0, b = 0;
        Fl::get_color(fl_color(), r, g, b);
        XRenderColor wanted{static_cast<unsigned short>(r * 0x101),
                            static_cast<unsigned short>(g * 0x101),
                            static_cast<unsigned short>(b * 0x101), 0xFFFF};
        XftColorAllocValue(fl_display, fl_visual->visual, fl_colormap, &wanted, &colour);
      }
      XftDrawStringUtf8(draw, &colour, run.font, static_cast<int>(std::lround(at)), y,
                        reinterpret_cast<const FcChar8*>(run.text.data()),
                        static_cast<int>(run.text.size()));
    }
    at += RunWidth(run);
  }
  if (draw) {
    XftColorFree(fl_display, fl_visual->visual, fl_colormap, &colour);
    XftDrawDestroy(draw);
  }
}

}  // namespace rukt::fltk
