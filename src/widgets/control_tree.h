#pragma once
// What the control kinds share: finding a control's form, telling the observer of a change,
// children in tab order, and which arrow keys walk forward.

#include <vector>

#include "widgets/controls.h"

namespace rukt::widgets::detail {

// The form at the root of `control`'s tree, or nullptr while it hangs outside one.
Form* FormOf(const Control* control);
void Notify(Control& control);
// Children in tab order. Controls left out of the order (-1) come after the others, in
// creation order, so a tab stop created without an order is still reachable.
std::vector<Control*> TabSorted(const Control& parent);
bool IsArrow(Key key);
bool IsForward(Key key);

}  // namespace rukt::widgets::detail
