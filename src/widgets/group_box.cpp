/*
 * Builds a group box as a control of kind kGroupBox.
 */
#include "widgets/controls.h"

namespace rukt::widgets {

GroupBox::GroupBox(std::string name, Control* parent, Rect bounds)
    : Control(Kind::kGroupBox, std::move(name), parent, bounds) {}

}  // namespace rukt::widgets
