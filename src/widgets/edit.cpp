#include "text/cp932.h"
#include "widgets/controls.h"

namespace rukt::widgets {

Edit::Edit(std::string name, Control* parent, Rect bounds, std::size_t max_bytes)
    : Control(Kind::kEdit, std::move(name), parent, bounds), max_bytes_(max_bytes) {}

void Edit::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  NotifyChanged();
}

bool Edit::UserSetText(std::string text) {
  if (!AcceptsInput()) return false;
  if (max_bytes_ != 0 && text.size() > max_bytes_) return false;
  SetText(std::move(text));
  return true;
}

void Edit::TypeText(std::string_view text) {
  if (!AcceptsInput()) return;
  std::string typed = text_;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t length = text::CharLength(text, pos);
    // Each character is a keystroke of its own: one that does not fit is refused, a
    // shorter one after it may still fit.
    if (max_bytes_ == 0 || typed.size() + length <= max_bytes_)
      typed.append(text.substr(pos, length));
    pos += length;
  }
  SetText(std::move(typed));
}

bool Edit::KeyPress(const KeyEvent& key) {
  if (!AcceptsInput()) return false;
  switch (key.key) {
    case Key::kUp:
    case Key::kDown:
      if (up_down_) up_down_->Step(key.key == Key::kUp ? 1 : -1);
      return true;
    case Key::kLeft:
    case Key::kRight:
    case Key::kHome:
    case Key::kEnd:
      return true;  // caret movement
    case Key::kChar:
      TypeText(std::string_view(&key.ch, 1));
      return true;
    default:
      return false;
  }
}

}  // namespace rukt::widgets
