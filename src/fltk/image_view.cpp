#include <FL/Fl_RGB_Image.H>

#include <string>

#include "fltk/draw.h"
#include "fltk/images.h"
#include "fltk/view_parts.h"

namespace rukt::fltk {

namespace {

using widgets::Control;

class ImageView : public ClickableView {
 public:
  using ClickableView::ClickableView;

 protected:
  void DrawView() override {
    // The picture is drawn transparent: blend it onto the face, never onto itself.
    FillRect(x(), y(), w(), h(), kFace);
    const std::string& picture = static_cast<widgets::Image&>(control_).Picture();
    if (Fl_RGB_Image* image = host_.Images().Picture(picture)) image->draw(x(), y());
  }
};

}  // namespace

View* CreateImageView(Control& control, ViewHost& host) { return new ImageView(control, host); }

}  // namespace rukt::fltk
