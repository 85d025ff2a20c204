/*
 * Reports pointer movement over a panel through OnMouseMove, except where a visible, enabled child
 * lies under the pointer.
 */
#include "widgets/controls.h"

namespace rukt::widgets {

Panel::Panel(std::string name, Control* parent, Rect bounds)
    : Control(Kind::kPanel, std::move(name), parent, bounds) {}

void Panel::MouseMove(int x, int y) {
  if (!AcceptsInput()) return;
  if (pointer_ == std::pair(x, y)) return;
  pointer_ = std::pair(x, y);
  for (const Control* child : Children()) {
    if (child->Visible() && child->Enabled() && child->Bounds().Contains(x, y)) return;
  }
  if (OnMouseMove) RunHandler([&] { OnMouseMove(x, y); });
}

// Forgetting the position lets a return to the same point count as a move.
void Panel::MouseLeave() { pointer_.reset(); }

}  // namespace rukt::widgets
