/*
 * Turns Enter or Space on a button that accepts input into a Click, for plain and glyph buttons
 * alike.
 */
#include "widgets/controls.h"

namespace rukt::widgets {

Button::Button(std::string name, Control* parent, Rect bounds, Kind kind)
    : Control(kind, std::move(name), parent, bounds) {}

bool Button::KeyPress(const KeyEvent& key) {
  // False hands the key back to the form.
  if (!AcceptsInput() || (key.key != Key::kEnter && key.key != Key::kSpace)) return false;
  Click();
  return true;
}

BitButton::BitButton(std::string name, Control* parent, Rect bounds, std::string glyph)
    : Button(std::move(name), parent, bounds, Kind::kBitButton), glyph_(std::move(glyph)) {}

}  // namespace rukt::widgets
