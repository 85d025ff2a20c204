#include <algorithm>

#include "widgets/control_tree.h"
#include "widgets/controls.h"

namespace rukt::widgets {

namespace {

using detail::FormOf;
using detail::IsArrow;
using detail::IsForward;
using detail::TabSorted;

// Every control below `parent`, each container followed by its own controls.
void CollectInOrder(const Control& parent, std::vector<Control*>& out) {
  for (Control* child : TabSorted(parent)) {
    out.push_back(child);
    if (child->IsContainer()) CollectInOrder(*child, out);
  }
}

void CollectDrawn(const Control& parent, std::vector<Control*>& out) {
  for (Control* child : parent.Children()) {
    out.push_back(child);
    CollectDrawn(*child, out);
  }
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
         b.top < a.top + a.height;
}

bool IsWithin(const Control* control, const Control& ancestor) {
  for (const Control* p = control; p; p = p->Parent()) {
    if (p == &ancestor) return true;
  }
  return false;
}

}  // namespace

std::vector<Control*> ControlsAbove(const Control& control) {
  std::vector<Control*> above;
  const Form* form = FormOf(&control);
  if (!form) return above;
  std::vector<Control*> drawn;
  CollectDrawn(*form, drawn);
  Rect bounds = control.ScreenBounds();
  auto after = std::find(drawn.begin(), drawn.end(), &control);
  if (after == drawn.end()) return above;
  for (auto it = after + 1; it != drawn.end(); ++it) {
    Control* other = *it;
    if (other->Visible() && !IsWithin(other, control) && Overlap(bounds, other->ScreenBounds()))
      above.push_back(other);
  }
  return above;
}

// Form

Form::Form(std::string name, int client_width, int client_height)
    : Control(Kind::kForm, std::move(name), nullptr, Rect{0, 0, client_width, client_height}) {}

Form::~Form() {
  observer_ = nullptr;
  focused_ = nullptr;
  // Later controls first, so no child outlives the container it points to.
  while (!owned_.empty()) owned_.pop_back();
}

void Form::SetFocus(Control* control) {
  if (control == focused_) return;
  if (control && (FormOf(control) != this || !control->CanFocus())) return;
  Control* old = focused_;
  focused_ = control;
  if (observer_) observer_->FocusChanged(old, focused_);
}

std::vector<Control*> Form::TabCycle() const {
  std::vector<Control*> all;
  CollectInOrder(*this, all);
  std::vector<Control*> cycle;
  for (Control* control : all) {
    if (control->CanFocus()) cycle.push_back(control);
  }
  return cycle;
}

bool Form::KeyPress(const KeyEvent& key) {
  if (key.key == Key::kEscape) return false;
  if (key.key == Key::kHelp) {
    if (!OnHelp) return false;
    Dispatch(OnHelp);
    return true;
  }
  if (key.key == Key::kTab || key.key == Key::kShiftTab) {
    std::vector<Control*> all;
    CollectInOrder(*this, all);
    const int count = static_cast<int>(all.size());
    const int step = key.key == Key::kTab ? 1 : -1;
    auto it = std::find(all.begin(), all.end(), focused_);
    // Without a focus, Tab starts before the first control and Shift+Tab after the last.
    int from = it != all.end() ? static_cast<int>(it - all.begin()) : (step > 0 ? -1 : count);
    for (int k = 1; k <= count; ++k) {
      Control* candidate =
          all[static_cast<std::size_t>(((from + step * k) % count + count) % count)];
      if (candidate->CanFocus()) {
        SetFocus(candidate);
        break;
      }
    }
    return true;
  }
  if (!focused_ || !focused_->AcceptsInput()) return false;
  if (focused_->KeyPress(key)) return true;
  if (!IsArrow(key.key) || !focused_->Parent()) return false;
  // Arrows move among the focused control's siblings in tab order, wrapping.
  std::vector<Control*> box = TabSorted(*focused_->Parent());
  const int count = static_cast<int>(box.size());
  const int step = IsForward(key.key) ? 1 : -1;
  const int from = static_cast<int>(std::find(box.begin(), box.end(), focused_) - box.begin());
  for (int k = 1; k < count; ++k) {
    Control* candidate = box[static_cast<std::size_t>(((from + step * k) % count + count) % count)];
    if (candidate->TakeArrowFocus()) break;
  }
  return true;
}

bool Form::TakesKey(Key key) const {
  if (!focused_ || focused_->kind() != Kind::kEdit) return true;
  return key == Key::kTab || key == Key::kShiftTab || key == Key::kUp || key == Key::kDown ||
         key == Key::kEscape || key == Key::kEnter || key == Key::kHelp;
}

Control* Form::Find(std::string_view name) const {
  if (Name() == name) return const_cast<Form*>(this);
  std::vector<Control*> all;
  CollectInOrder(*this, all);
  for (Control* control : all) {
    if (control->Name() == name) return control;
  }
  return nullptr;
}

void Form::Close() {
  if (closed_) return;
  Dispatch(OnClose);
  closed_ = true;
  if (observer_) observer_->Closed();
}

void Form::Dispatch(const std::function<void()>& handler) {
  if (!handler) return;
  try {
    handler();
  } catch (const std::exception& error) {
    if (!error_handler_) throw;
    error_handler_(error);
  }
}

}  // namespace rukt::widgets
