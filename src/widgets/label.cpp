/*
 * Builds a label control that remembers the font role it is given.
 */
#include "widgets/controls.h"

namespace rukt::widgets {

Label::Label(std::string name, Control* parent, Rect bounds, FontRole font)
    : Control(Kind::kLabel, std::move(name), parent, bounds), font_(font) {}

}  // namespace rukt::widgets
