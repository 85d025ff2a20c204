#include <vector>

#include "widgets/control_tree.h"
#include "widgets/controls.h"

namespace rukt::widgets {

RadioButton::RadioButton(std::string name, Control* parent, Rect bounds)
    : Control(Kind::kRadioButton, std::move(name), parent, bounds) {}

bool RadioButton::CanFocus() const {
  if (!Control::CanFocus()) return false;
  if (checked_) return true;
  std::vector<Control*> box = detail::TabSorted(*Parent());
  auto is_button = [](const Control* c) { return c->kind() == Kind::kRadioButton; };
  for (const Control* sibling : box) {
    if (is_button(sibling) && static_cast<const RadioButton*>(sibling)->checked_) return false;
  }
  // None is selected: the first one that takes input stands for them all, so the keyboard
  // can still get in.
  for (const Control* sibling : box) {
    if (is_button(sibling) && sibling->AcceptsInput()) return sibling == this;
  }
  return false;
}

bool RadioButton::TakeArrowFocus() {
  if (!Control::CanFocus()) return false;
  SetChecked(true);
  Focus();
  return true;
}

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
