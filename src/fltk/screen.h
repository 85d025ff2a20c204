#pragma once
// The screen: FLTK set up for the program (visual, fonts, colours, window class and
// icon), the dialogs, the help window, text metrics, and the main window's loop.

#include <memory>

#include "widgets/controls.h"
#include "widgets/screen_services.h"

namespace rukt::fltk {

class ImageSet;

class Screen : public widgets::ScreenServices {
 public:
  Screen();
  ~Screen();

  // Builds the window for `form` (a view per control), client size = the form's bounds,
  // caption = the form's caption, centred and not resizable; shows it and runs the loop
  // until the form is closed. Returns when the window is gone.
  void Run(widgets::Form& form);

 private:
  std::unique_ptr<ImageSet> images_;
};

}  // namespace rukt::fltk
