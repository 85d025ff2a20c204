/*
 * Implements a group whose selection is a single index that the items compare with their own, so
 * two items cannot be selected at once. Clicks and arrow keys on an item end in UserSelect, which
 * refuses items that take no input and moves the focus; SetItemIndex does neither. Both store the
 * new index before notifying, so listeners already see the new selection.
 */
#include <algorithm>

#include "widgets/control_tree.h"
#include "widgets/controls.h"

namespace rukt::widgets {

using detail::IsArrow;
using detail::IsForward;
using detail::Notify;

// RadioItem

RadioItem::RadioItem(RadioGroup* group, int index, std::string caption, Rect bounds)
    : Control(Kind::kRadioItem, group->Name() + "[" + std::to_string(index) + "]", group, bounds),
      group_(group),
      index_(index) {
  SetCaption(std::move(caption));
  SetTabOrder(index);
}

// Just the selected item can hold the focus; at index -1 none can.
bool RadioItem::CanFocus() const { return Control::CanFocus() && Selected(); }

bool RadioItem::Selected() const { return group_->ItemIndex() == index_; }

void RadioItem::Click() { group_->ClickItem(index_); }

bool RadioItem::KeyPress(const KeyEvent& key) {
  if (!AcceptsInput() || !IsArrow(key.key)) return false;
  // Arrows walk the group's items, selecting as they go; disabled items are passed over.
  int count = group_->ItemCount();
  int step = IsForward(key.key) ? 1 : -1;
  for (int k = 1; k < count; ++k) {
    // Going back from item 0 of 3: -1 % 3 is -1, plus 3 is 2, the last item.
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
    // Items without a given top fall into even rows: at height 17 the third starts at 13 + 2 * 17
    // = 47.
    int top = i < item_tops.size() ? item_tops[i] : 13 + index * item_height;
    owned_items_.push_back(std::make_unique<RadioItem>(this, index, std::move(items[i]),
                                                       Rect{8, top, 135, item_height}));
    items_.push_back(owned_items_.back().get());
  }
}

void RadioGroup::SetItemIndex(int index) {
  // -1 stands for no selection, and in an empty group every index becomes -1.
  index = std::clamp(index, -1, ItemCount() - 1);
  if (index == item_index_) return;
  int old = item_index_;
  item_index_ = index;
  NotifyChanged();
  if (old >= 0) Notify(*items_[static_cast<std::size_t>(old)]);
  // Clearing the selection notifies the old item but does not run OnClick.
  if (index < 0) return;
  Notify(*items_[static_cast<std::size_t>(index)]);
  if (OnClick) OnClick();
}

void RadioGroup::SetEnabled(bool enabled) {
  Control::SetEnabled(enabled);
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
  // Must follow the index change, since an unselected item cannot take focus. A click on the
  // selected item still gets here, but runs no handler.
  item->Focus();
  if (changed) RunHandler(OnClick);
}

}  // namespace rukt::widgets
