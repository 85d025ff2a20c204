#pragma once
// The screen: FLTK set up for the program (visual, fonts, colours, window class and
// icon), the dialogs, the help window, text metrics, and the main window's loop.

#include <memory>

#include "widgets/controls.h"
#include "widgets/services.h"

namespace rukt::fltk {

class FltkDialogs;
class FltkHelp;
class FltkRunDisplay;
class FltkTextMetrics;
class ImageSet;

class Screen {
 public:
  Screen();
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Usable before Run: the start-up notice and the error box come before the window.
  widgets::Dialogs& GetDialogs();
  widgets::HelpService& GetHelp();
  const widgets::TextMetrics& GetMetrics();
  widgets::RunDisplay& GetRunDisplay();

  // Builds the window for `form` (a view per control), client size = the form's bounds,
  // caption = the form's caption, centred and not resizable; shows it and runs the loop
  // until the form is closed. Returns when the window is gone.
  void Run(widgets::Form& form);

 private:
  std::unique_ptr<ImageSet> images_;
  std::unique_ptr<FltkDialogs> dialogs_;
  std::unique_ptr<FltkHelp> help_;
  std::unique_ptr<FltkTextMetrics> metrics_;
  std::unique_ptr<FltkRunDisplay> runs_;
};

}  // namespace rukt::fltk
