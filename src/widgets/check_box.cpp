#include "widgets/controls.h"

namespace rukt::widgets {

CheckBox::CheckBox(std::string name, Control* parent, Rect bounds)
    : Control(Kind::kCheckBox, std::move(name), parent, bounds) {}

void CheckBox::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  NotifyChanged();
  // Program changes run inside whatever is running now, so an error ends the outer handler.
  if (OnClick) OnClick();
}

void CheckBox::Click() {
  if (!AcceptsInput()) return;
  Focus();
  checked_ = !checked_;
  NotifyChanged();
  RunHandler(OnClick);
}

bool CheckBox::KeyPress(const KeyEvent& key) {
  if (!AcceptsInput() || key.key != Key::kSpace) return false;
  Click();
  return true;
}

}  // namespace rukt::widgets
