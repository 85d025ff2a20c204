/*
 * Builds an image control that takes over the string naming its picture.
 */
#include "widgets/controls.h"

namespace rukt::widgets {

Image::Image(std::string name, Control* parent, Rect bounds, std::string picture)
    : Control(Kind::kImage, std::move(name), parent, bounds), picture_(std::move(picture)) {}

}  // namespace rukt::widgets
