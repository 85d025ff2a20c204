/*
 * Implements window controls as state plus input rules. Controls form a tree rooted in a Form, and
 * a setter that finds a real change stores it and tells the form's observer. A key enters
 * Form::KeyPress, goes to the focused control and may fall back to moving the focus; a click
 * enters the control itself. User actions check that the control and its parents are enabled and
 * visible, then run handlers through Form::Dispatch, which catches their errors. Changes made by
 * program code call OnClick directly, so an error there unwinds into the handler that made the
 * change.
 */
#include "widgets/controls.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>

#include "text/cp932.h"

namespace rukt::widgets {
namespace {

Form* FormOf(const Control* control) {
  while (control->Parent()) control = control->Parent();
  // The kind check is what makes the downcast valid. A tree not yet hung in a form gives nullptr,
  // and callers then skip focus and notification.
  if (control->kind() != Kind::kForm) return nullptr;
  return const_cast<Form*>(static_cast<const Form*>(control));
}

void Notify(Control& control) {
  Form* form = FormOf(&control);
  if (form && form->Observer()) form->Observer()->Changed(control);
}

// Children in tab order. Controls left out of the order (-1) come after the others, in
// creation order, so a tab stop created without an order is still reachable.
std::vector<Control*> TabSorted(const Control& parent) {
  std::vector<Control*> sorted = parent.Children();
  auto key = [](const Control* c) { return c->TabOrder() < 0 ? INT_MAX : c->TabOrder(); };
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const Control* a, const Control* b) { return key(a) < key(b); });
  return sorted;
}

// Every control below `parent`, each container followed by its own controls.
void CollectInOrder(const Control& parent, std::vector<Control*>& out) {
  // Parents come before their contents: a group with tab order 0 holding a and b, beside a button
  // with order 1, yields group, a, b, button.
  for (Control* child : TabSorted(parent)) {
    out.push_back(child);
    if (child->IsContainer()) CollectInOrder(*child, out);
  }
}

bool IsArrow(Key key) {
  return key == Key::kUp || key == Key::kDown || key == Key::kLeft || key == Key::kRight;
}

bool IsForward(Key key) { return key == Key::kDown || key == Key::kRight; }

}  // namespace

// Control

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
  // CollectInOrder descends only into these kinds, so a new kind that holds controls must be added
  // here or Tab and Find will miss its children.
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

void Control::Click() {
  if (!AcceptsInput()) return;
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
    handler();
  }
}

// Label

Label::Label(std::string name, Control* parent, Rect bounds, FontRole font)
    : Control(Kind::kLabel, std::move(name), parent, bounds), font_(font) {}

// Edit

Edit::Edit(std::string name, Control* parent, Rect bounds, std::size_t max_bytes)
    : Control(Kind::kEdit, std::move(name), parent, bounds), max_bytes_(max_bytes) {}

// Takes a text of any length: the byte limit binds typing and UserSetText, not program code.
void Edit::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  NotifyChanged();
}

bool Edit::UserSetText(std::string text) {
  if (!AcceptsInput()) return false;
  // Over the limit the whole text is refused, unlike TypeText, which keeps the characters that
  // fit. A limit of 0 means none.
  if (max_bytes_ != 0 && text.size() > max_bytes_) return false;
  SetText(std::move(text));
  return true;
}

void Edit::TypeText(std::string_view text) {
  if (!AcceptsInput()) return;
  std::string typed = text_;
  for (std::size_t pos = 0; pos < text.size();) {
    // Lengths are in bytes: with a limit of 3 and "ab" in the box, a two-byte character is refused
    // and a following "c" still goes in.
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
      // The key counts as handled even with no UpDown attached, so Up and Down do not move the
      // focus out of an edit box.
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

// CheckBox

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

// RadioItem

RadioItem::RadioItem(RadioGroup* group, int index, std::string caption, Rect bounds)
    : Control(Kind::kRadioItem, group->Name() + "[" + std::to_string(index) + "]", group, bounds),
      group_(group),
      index_(index) {
  SetCaption(std::move(caption));
  SetTabOrder(index);
}

// Only the selected item can take the focus, so Tab stops at one item of a group at most, and at
// none while the index is -1.
bool RadioItem::CanFocus() const { return Control::CanFocus() && Selected(); }

bool RadioItem::Selected() const { return group_->ItemIndex() == index_; }

void RadioItem::Click() { group_->ClickItem(index_); }

bool RadioItem::KeyPress(const KeyEvent& key) {
  if (!AcceptsInput() || !IsArrow(key.key)) return false;
  // Arrows walk the group's items, selecting as they go; disabled items are passed over.
  int count = group_->ItemCount();
  int step = IsForward(key.key) ? 1 : -1;
  for (int k = 1; k < count; ++k) {
    // Adding count before the second remainder keeps the index from going negative: with 3 items,
    // Left from item 0 gives (-1 % 3 + 3) % 3 = 2.
    int index = ((index_ + step * k) % count + count) % count;
    if (group_->Item(index)->AcceptsInput()) {
      group_->UserSelect(index);
      break;
    }
  }
  return true;
}

// RadioGroup

RadioGroup::RadioGroup(std::string name, Control* parent, Rect bounds,
                       std::vector<std::string> items, std::vector<int> item_tops, int item_height)
    : Control(Kind::kRadioGroup, std::move(name), parent, bounds) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    int index = static_cast<int>(i);
    // Items without a given top are stacked from 13 down: with a height of 17, item 2 lands at 13
    // + 2 * 17 = 47.
    int top = i < item_tops.size() ? item_tops[i] : 13 + index * item_height;
    owned_items_.push_back(std::make_unique<RadioItem>(this, index, std::move(items[i]),
                                                       Rect{8, top, 135, item_height}));
    items_.push_back(owned_items_.back().get());
  }
}

void RadioGroup::SetItemIndex(int index) {
  // An index past the end selects the last item and one below -1 clears the selection: with 3
  // items, 7 becomes 2.
  index = std::clamp(index, -1, ItemCount() - 1);
  if (index == item_index_) return;
  int old = item_index_;
  item_index_ = index;
  NotifyChanged();
  if (old >= 0) Notify(*items_[static_cast<std::size_t>(old)]);
  if (index < 0) return;
  Notify(*items_[static_cast<std::size_t>(index)]);
  if (OnClick) OnClick();
}

void RadioGroup::SetEnabled(bool enabled) {
  Control::SetEnabled(enabled);
  // Items carry flags of their own and this overwrites them: an item disabled singly is enabled
  // again by enabling the group, even if the group already was.
  for (RadioItem* item : items_) item->SetEnabled(enabled);
}

void RadioGroup::ClickItem(int index) {
  if (index < 0 || index >= ItemCount()) return;
  UserSelect(index);
}

void RadioGroup::UserSelect(int index) {
  RadioItem* item = items_[static_cast<std::size_t>(index)];
  if (!item->AcceptsInput()) return;
  int old = item_index_;
  bool changed = index != old;
  if (changed) {
    item_index_ = index;
    NotifyChanged();
    if (old >= 0) Notify(*items_[static_cast<std::size_t>(old)]);
    Notify(*item);
  }
  // The index must be stored before this, since an unselected item refuses the focus. A click on
  // the item already selected still focuses it but runs no handler.
  item->Focus();
  if (changed) RunHandler(OnClick);
}

// RadioButton

RadioButton::RadioButton(std::string name, Control* parent, Rect bounds)
    : Control(Kind::kRadioButton, std::move(name), parent, bounds) {}

bool RadioButton::CanFocus() const { return Control::CanFocus() && checked_; }

void RadioButton::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  NotifyChanged();
  if (!checked || !Parent()) return;
  // Clearing a sibling goes through the same method but returns above the loop, so the recursion
  // is one level deep. Unchecking a button picks no replacement.
  for (Control* sibling : Parent()->Children()) {
    if (sibling != this && sibling->kind() == Kind::kRadioButton) {
      static_cast<RadioButton*>(sibling)->SetChecked(false);
    }
  }
}

// Selecting a radio button never runs a handler, not even a user click.
void RadioButton::Click() {
  if (!AcceptsInput()) return;
  // Checking comes first because CanFocus refuses an unchecked radio button.
  SetChecked(true);
  Focus();
}

// GroupBox, Panel

GroupBox::GroupBox(std::string name, Control* parent, Rect bounds)
    : Control(Kind::kGroupBox, std::move(name), parent, bounds) {}

Panel::Panel(std::string name, Control* parent, Rect bounds)
    : Control(Kind::kPanel, std::move(name), parent, bounds) {}

void Panel::MouseMove(int x, int y) {
  if (!AcceptsInput()) return;
  // Coordinates are the panel's own, like the children's bounds. A move over a usable child is not
  // reported, while a hidden or disabled child lets it through to the panel.
  for (const Control* child : Children()) {
    if (child->Visible() && child->Enabled() && child->Bounds().Contains(x, y)) return;
  }
  if (OnMouseMove) RunHandler([&] { OnMouseMove(x, y); });
}

// Button, BitButton, Image

Button::Button(std::string name, Control* parent, Rect bounds, Kind kind)
    : Control(kind, std::move(name), parent, bounds) {}

bool Button::KeyPress(const KeyEvent& key) {
  if (!AcceptsInput() || (key.key != Key::kEnter && key.key != Key::kSpace)) return false;
  Click();
  return true;
}

BitButton::BitButton(std::string name, Control* parent, Rect bounds, std::string glyph)
    : Button(std::move(name), parent, bounds, Kind::kBitButton), glyph_(std::move(glyph)) {}

Image::Image(std::string name, Control* parent, Rect bounds, std::string picture)
    : Control(Kind::kImage, std::move(name), parent, bounds), picture_(std::move(picture)) {}

// UpDown

UpDown::UpDown(std::string name, Control* parent, Rect bounds, Edit* associate, int min, int max,
               int position)
    : Control(Kind::kUpDown, std::move(name), parent, bounds),
      associate_(associate),
      min_(std::clamp(min, int{INT16_MIN}, int{INT16_MAX})),
      max_(std::clamp(max, min_, int{INT16_MAX})),
      position_(std::clamp(position, min_, max_)) {
  // The range is held within 16 bits so that Position can narrow without loss: a max of 40000
  // becomes 32767. A box attached here has its text replaced by the starting position.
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
    // Typed text counts only if all of it is a number in range; "12a", an empty box or a value
    // past max_ leaves the last good position in force. The text itself is not corrected here.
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
  // Written even when the position is unchanged, so leftover text such as "abc" is replaced by the
  // number.
  if (associate_) associate_->SetText(std::to_string(position_));
  if (changed) NotifyChanged();
}

void UpDown::Step(int delta) {
  if (!AcceptsInput()) return;
  // The box may hold a number typed since the last step; that is where the step starts.
  SetPosition(Position() + delta);
}

// Form

Form::Form(std::string name, int client_width, int client_height)
    : Control(Kind::kForm, std::move(name), nullptr, Rect{0, 0, client_width, client_height}) {}

Form::~Form() {
  // Cleared before the controls go, so the form holds no pointer to a destroyed focused control
  // and has no observer to tell during teardown.
  observer_ = nullptr;
  focused_ = nullptr;
  // Later controls first, so no child outlives the container it points to.
  while (!owned_.empty()) owned_.pop_back();
}

void Form::SetFocus(Control* control) {
  if (control == focused_) return;
  // A nullptr passes and means no focus. A control of another form, or one that cannot take the
  // focus, leaves the present focus alone.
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
  if (key.key == Key::kTab || key.key == Key::kShiftTab) {
    std::vector<Control*> all;
    CollectInOrder(*this, all);
    const int count = static_cast<int>(all.size());
    const int step = key.key == Key::kTab ? 1 : -1;
    // Searches all controls, not just the focusable ones, so Tab keeps its starting point when the
    // focused radio button has since been unchecked.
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
  // Only arrows the control left unhandled get past here, so an edit box keeps its arrows and a
  // radio item walks its own group.
  if (!IsArrow(key.key) || !focused_->Parent()) return false;
  // Arrows move among the focused control's siblings in tab order, wrapping.
  std::vector<Control*> box = TabSorted(*focused_->Parent());
  const int count = static_cast<int>(box.size());
  const int step = IsForward(key.key) ? 1 : -1;
  const int from = static_cast<int>(std::find(box.begin(), box.end(), focused_) - box.begin());
  // Stops one short of a full circle, so the focused control is not its own candidate. The key
  // counts as handled even when no sibling can take the focus.
  for (int k = 1; k < count; ++k) {
    Control* candidate = box[static_cast<std::size_t>(((from + step * k) % count + count) % count)];
    if (candidate->CanFocus()) {
      SetFocus(candidate);
      break;
    }
  }
  return true;
}

Control* Form::Find(std::string_view name) const {
  if (Name() == name) return const_cast<Form*>(this);
  std::vector<Control*> all;
  CollectInOrder(*this, all);
  for (Control* control : all) {
    // With duplicate names the first in tab order wins.
    if (control->Name() == name) return control;
  }
  return nullptr;
}

void Form::Close() {
  if (closed_) return;
  // Runs before closed_ is set: an error that Dispatch passes on leaves the form open and the
  // observer untold, while one given to error_handler_ does not stop the close.
  Dispatch(OnClose);
  closed_ = true;
  if (observer_) observer_->Closed();
}

void Form::Dispatch(const std::function<void()>& handler) {
  if (!handler) return;
  try {
    handler();
  } catch (const std::exception& error) {
    // Without an error handler the original exception goes on to the caller. Only std::exception
    // types are caught; anything else passes through either way.
    if (!error_handler_) throw;
    error_handler_(error);
  }
}

}  // namespace rukt::widgets
