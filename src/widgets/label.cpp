#include "widgets/controls.h"

namespace rukt::widgets {

Label::Label(std::string name, Control* parent, Rect bounds, FontRole font)
    : Control(Kind::kLabel, std::move(name), parent, bounds), font_(font) {}

void Label::SetName(std::string utf8) {
  // Set first, so that the renderer told of the change reads the caption as a name.
  shows_name_ = true;
  SetCaption(std::move(utf8));
}

}  // namespace rukt::widgets
