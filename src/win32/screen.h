#pragma once
// The screen: common controls, the font and scale for the screen's DPI, our images, the
// dialogs, the help window, text metrics, and the main window's loop.

#include <memory>

#include "widgets/controls.h"
#include "widgets/screen_services.h"

namespace rukt::win32 {

class Fonts;
class ImageSet;

class Screen : public widgets::ScreenServices {
 public:
  Screen();
  ~Screen();

  // Builds the window for `form` (a control per model control), client size = the form's
  // bounds scaled, caption = the form's caption, centred and not resizable; shows it and
  // runs the loop until the form is closed. Returns when the window is gone.
  void Run(widgets::Form& form);

 private:
  std::unique_ptr<Fonts> fonts_;
  std::unique_ptr<ImageSet> images_;
};

}  // namespace rukt::win32
