#pragma once
// The screen: common controls, the font and scale for the screen's DPI, our images, the
// dialogs, the help window, text metrics, and the main window's loop.

#include <memory>

#include "widgets/controls.h"
#include "widgets/services.h"

namespace rukt::win32 {

class Fonts;
class ImageSet;
class Win32Dialogs;
class Win32Help;
class Win32RunDisplay;
class Win32TextMetrics;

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

  // Builds the window for `form` (a control per model control), client size = the form's
  // bounds scaled, caption = the form's caption, centred and not resizable; shows it and
  // runs the loop until the form is closed. Returns when the window is gone.
  void Run(widgets::Form& form);

 private:
  std::unique_ptr<Fonts> fonts_;
  std::unique_ptr<ImageSet> images_;
  std::unique_ptr<Win32Dialogs> dialogs_;
  std::unique_ptr<Win32Help> help_;
  std::unique_ptr<Win32TextMetrics> metrics_;
  std::unique_ptr<Win32RunDisplay> runs_;
};

}  // namespace rukt::win32
