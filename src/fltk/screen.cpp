#include "fltk/screen.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "fltk/dialogs.h"
#include "fltk/event_log.h"
#include "fltk/fltk_canvas.h"
#include "fltk/fonts.h"
#include "fltk/help.h"
#include "fltk/images.h"
#include "fltk/main_window.h"
#include "fltk/progress.h"
#include "fltk/scale.h"
#include "fltk/x11.h"

namespace rukt::fltk {

Screen::Screen() {
  OpenEventLog();
  // First, or Fl::visual would open the display the usual way. And start no thread before
  // the input method is open: in a process with two threads every getc takes a lock, and
  // the input method reads the whole compose table with getc.
  OpenDisplay();
  SetDpi(ReadDesktopDpi());
  Fl::visual(FL_RGB);
  Fl::scheme("none");
  Fl::background(0xC0, 0xC0, 0xC0);
  Fl::background2(0xFF, 0xFF, 0xFF);
  Fl::foreground(0x00, 0x00, 0x00);
  Fl::set_color(FL_SELECTION_COLOR, FlColour(widgets::kSelection));
  SetUpFonts();
  FL_NORMAL_SIZE = Px(12);  // stock parts (the drive list, the help view's bars) use it
  Fl::scrollbar_size(Px(Fl::scrollbar_size()));
  Fl_Window::default_xclass("rukt");
  images_ = std::make_unique<ImageSet>(Dpi());
  Fl_Window::default_icon(images_->WindowIcon());
  InstallKeyHook();
  dialogs_ = std::make_unique<FltkDialogs>();
  help_ = std::make_unique<FltkHelp>();
  metrics_ = std::make_unique<FltkTextMetrics>();
  runs_ = std::make_unique<FltkRunDisplay>();
}

Screen::~Screen() {
  help_.reset();
  RemoveKeyHook();
  Fl_Window::default_icon(nullptr);
}

void Screen::Run(widgets::Form& form) {
  if (form.IsClosed()) return;
  MainWindow window(form, *images_);
  window.CentreOnScreen();
  window.show();
  window.SyncFocus();
  while (!window.IsClosed() && window.shown()) Fl::wait();
  window.hide();
  help_->Hide();
}

}  // namespace rukt::fltk
