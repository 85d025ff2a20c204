#include "widgets/controls.h"

namespace rukt::widgets {

RadioButton::RadioButton(std::string name, Control* parent, Rect bounds)
    : Control(Kind::kRadioButton, std::move(name), parent, bounds) {}

bool RadioButton::CanFocus() const { return Control::CanFocus() && checked_; }

void RadioButton::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  NotifyChanged();
  if (!checked || !Parent()) return;
  for (Control* sibling : Parent()->Children()) {
    if (sibling != this && sibling->kind() == Kind::kRadioButton) {
      static_cast<RadioButton*>(sibling)->SetChecked(false);
    }
  }
}

// Selecting a radio button never runs a handler, not even a user click.
void RadioButton::Click() {
  if (!AcceptsInput()) return;
  SetChecked(true);
  Focus();
}

}  // namespace rukt::widgets
