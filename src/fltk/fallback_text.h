#pragma once
// Text in the current FLTK font, where each character the font lacks (Hangul or an emoji in
// a Japanese face) comes from a font fontconfig finds for it, as other desktop programs draw
// it, never as an empty box.

#include <string_view>

namespace rukt::fltk {

// Width of a UTF-8 text in the current font, in screen pixels.
double FallbackWidth(std::string_view utf8);
// Draws it with its baseline at `y`, in the current colour and clip.
void DrawFallback(std::string_view utf8, int x, int y);

}  // namespace rukt::fltk
