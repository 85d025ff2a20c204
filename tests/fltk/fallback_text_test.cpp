#include "fltk/fallback_text.h"

// Before the X headers, whose macros would rename its words.
#include <gtest/gtest.h>
// clang-format off
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
// clang-format on
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fltk/fonts.h"

namespace rukt::fltk {
namespace {

// Whether any font of the system has the character.
bool SystemHas(FcChar32 character) {
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* set = FcCharSetCreate();
  FcCharSetAddChar(set, character);
  FcPatternAddCharSet(pattern, FC_CHARSET, set);
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* fonts = FcFontList(FcInitLoadConfigAndFonts(), pattern, objects);
  bool found = fonts && fonts->nfont > 0;
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcCharSetDestroy(set);
  FcPatternDestroy(pattern);
  return found;
}

// The pixels of `utf8` drawn black on white in the window's font.
std::vector<unsigned char> Drawn(const std::string& utf8) {
  constexpr int kWidth = 120, kHeight = 24;
  Fl_Offscreen surface = fl_create_offscreen(kWidth, kHeight);
  fl_begin_offscreen(surface);
  fl_color(FL_WHITE);
  fl_rectf(0, 0, kWidth, kHeight);
  UseFont(widgets::FontRole::kNormal);
  fl_color(FL_BLACK);
  DrawFallback(utf8, 2, 16);
  std::unique_ptr<uchar[]> pixels(fl_read_image(nullptr, 0, 0, kWidth, kHeight));
  fl_end_offscreen();
  fl_delete_offscreen(surface);
  return std::vector<unsigned char>(pixels.get(), pixels.get() + kWidth * kHeight * 3);
}

// Hangul and an emoji are not in the window's Japanese face: drawn from a font that has them,
// they look like themselves and not like a character no font has.
TEST(FallbackText, CharactersTheFontLacksComeFromAnotherFont) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  fl_open_display();
  SetUpFonts();
  const std::string nothing = "\xF4\x8F\xBF\xBD";  // U+10FFFD, which no font has
  struct Case {
    FcChar32 character;
    std::string utf8;
  } cases[] = {{0xC0AC, "\xEC\x82\xAC"}, {0x1F338, "\xF0\x9F\x8C\xB8"}};
  for (const Case& c : cases) {
    if (!SystemHas(c.character)) {
      ADD_FAILURE() << "no font of the system has U+" << std::hex << c.character;
      continue;
    }
    EXPECT_NE(Drawn(c.utf8), Drawn(nothing)) << c.utf8;
  }
  // What the font has is drawn and measured by FLTK itself.
  UseFont(widgets::FontRole::kNormal);
  EXPECT_EQ(FallbackWidth("Index \xE5\x86\x99\xE7\x9C\x9F"),
            fl_width("Index \xE5\x86\x99\xE7\x9C\x9F"));
}

}  // namespace
}  // namespace rukt::fltk
