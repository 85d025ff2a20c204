/*
 * Keeps a bounded number in step with the text of an optional edit box. Position reads the box
 * back, SetPosition writes the clamped number into it, and Step does one after the other.
 */
#include <algorithm>
#include <charconv>
#include <cstdint>

#include "widgets/controls.h"

namespace rukt::widgets {

// A max below min is raised to min. The 16-bit limits make the cast in Position lossless.
UpDown::UpDown(std::string name, Control* parent, Rect bounds, Edit* associate, int min, int max,
               int position)
    : Control(Kind::kUpDown, std::move(name), parent, bounds),
      associate_(associate),
      min_(std::clamp(min, int{INT16_MIN}, int{INT16_MAX})),
      max_(std::clamp(max, min_, int{INT16_MAX})),
      position_(std::clamp(position, min_, max_)) {
  if (associate_) {
    associate_->SetUpDown(this);
    associate_->SetText(std::to_string(position_));
  }
}

std::int16_t UpDown::Position() {
  if (associate_) {
    const std::string& text = associate_->Text();
    const char* end = text.data() + text.size();
    int value = 0;
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    // Empty text, trailing characters as in "12a", overflow or a number out of range leave the
    // last good position standing.
    if (!text.empty() && error == std::errc() && ptr == end && value >= min_ && value <= max_) {
      position_ = value;
    }
  }
  return static_cast<std::int16_t>(position_);
}

void UpDown::SetPosition(int position) {
  position = std::clamp(position, min_, max_);
  bool changed = position != position_;
  position_ = position;
  // Written even when the number is unchanged, so rejected text or a form like "007" is replaced.
  if (associate_) associate_->SetText(std::to_string(position_));
  if (changed) NotifyChanged();
}

void UpDown::Step(int delta) {
  if (!AcceptsInput()) return;
  // The box may hold a number typed since the last step; that is where the step starts.
  SetPosition(Position() + delta);
}

}  // namespace rukt::widgets
