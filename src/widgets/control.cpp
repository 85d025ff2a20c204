/*
 * Gives controls their shared behaviour: a tree of parents and children, setters that report real
 * changes, and the route from a click to its handler. A setter returns early on an equal value;
 * otherwise it stores the value before notifying, so the form's observer reads the new state.
 * Whether a control takes input depends on its whole parent chain, so blocking a container blocks
 * what it holds and drops a focus inside it.
 */
#include <algorithm>
#include <climits>

#include "widgets/control_tree.h"
#include "widgets/controls.h"

namespace rukt::widgets {

namespace detail {

Form* FormOf(const Control* control) {
  while (control->Parent()) control = control->Parent();
  if (control->kind() != Kind::kForm) return nullptr;
  return const_cast<Form*>(static_cast<const Form*>(control));
}

void Notify(Control& control) {
  Form* form = FormOf(&control);
  if (form && form->Observer()) form->Observer()->Changed(control);
}

std::vector<Control*> TabSorted(const Control& parent) {
  std::vector<Control*> sorted = parent.Children();
  // INT_MAX sorts unordered controls last and the stable sort keeps their creation order: orders
  // -1, 2, 0 come out as 0, 2, -1.
  auto key = [](const Control* c) { return c->TabOrder() < 0 ? INT_MAX : c->TabOrder(); };
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const Control* a, const Control* b) { return key(a) < key(b); });
  return sorted;
}

bool IsArrow(Key key) {
  return key == Key::kUp || key == Key::kDown || key == Key::kLeft || key == Key::kRight;
}

bool IsForward(Key key) { return key == Key::kDown || key == Key::kRight; }

}  // namespace detail

using detail::FormOf;
using detail::Notify;

Control::Control(Kind kind, std::string name, Control* parent, Rect bounds)
    : kind_(kind), name_(std::move(name)), parent_(parent), bounds_(bounds) {
  if (parent_) parent_->children_.push_back(this);
}

// The form destroys its controls children first; nobody unhooks itself from a parent.
Control::~Control() = default;

Form* Control::GetForm() { return FormOf(this); }

void Control::SetBounds(Rect bounds) {
  if (bounds.left == bounds_.left && bounds.top == bounds_.top && bounds.width == bounds_.width &&
      bounds.height == bounds_.height) {
    return;
  }
  bounds_ = bounds;
  NotifyChanged();
}

Rect Control::ScreenBounds() const {
  Rect rect = bounds_;
  // The form's own bounds are left out, so the result is relative to the form: an item at left 8
  // in a group at left 10 gives 18.
  for (const Control* p = parent_; p && p->kind_ != Kind::kForm; p = p->parent_) {
    rect.left += p->bounds_.left;
    rect.top += p->bounds_.top;
  }
  return rect;
}

namespace {

// Disabling or hiding the focused control or one of its containers leaves no focus.
void DropBlockedFocus(Control& changed) {
  Form* form = FormOf(&changed);
  // Asks the focused control, not the changed one, because hiding a container blocks a focused
  // child whose own flags stay untouched.
  if (form && form->FocusedControl() && !form->FocusedControl()->AcceptsInput()) {
    form->SetFocus(nullptr);
  }
}

}  // namespace

void Control::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  NotifyChanged();
  DropBlockedFocus(*this);
}

void Control::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  NotifyChanged();
  DropBlockedFocus(*this);
}

void Control::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  NotifyChanged();
}

bool Control::IsContainer() const {
  return kind_ == Kind::kForm || kind_ == Kind::kGroupBox || kind_ == Kind::kRadioGroup ||
         kind_ == Kind::kPanel;
}

bool Control::AcceptsInput() const {
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->enabled_ || !c->visible_) return false;
  }
  return true;
}

bool Control::CanFocus() const { return IsTabStop() && AcceptsInput(); }

bool Control::Focused() const {
  const Form* form = FormOf(this);
  return form && form->FocusedControl() == this;
}

void Control::Focus() {
  Form* form = GetForm();
  if (form && CanFocus()) form->SetFocus(this);
}

bool Control::TakeArrowFocus() {
  if (!CanFocus()) return false;
  Focus();
  return true;
}

void Control::Click() {
  if (!AcceptsInput()) return;
  // Focus moves before the handler runs, so a handler that moves it elsewhere has the last word.
  Focus();
  RunHandler(OnClick);
}

bool Control::KeyPress(const KeyEvent&) { return false; }

void Control::NotifyChanged() { Notify(*this); }

void Control::RunHandler(const std::function<void()>& handler) {
  if (!handler) return;
  if (Form* form = GetForm()) {
    form->Dispatch(handler);
  } else {
    // Outside a form nothing here catches, so a handler's error reaches the caller of Click.
    handler();
  }
}

}  // namespace rukt::widgets
