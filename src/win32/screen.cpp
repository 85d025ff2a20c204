#include "win32/screen.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "win32/dialogs.h"
#include "win32/event_log.h"
#include "win32/fonts.h"
#include "win32/help.h"
#include "win32/images.h"
#include "win32/main_window.h"
#include "win32/progress.h"

namespace rukt::win32 {

Screen::Screen() {
  OpenEventLog();
  // The manifest says so as well; this holds for a copy run without it.
  SetProcessDPIAware();
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&controls);
  fonts_ = std::make_unique<Fonts>(ScreenDpi());
  images_ = std::make_unique<ImageSet>(fonts_->Dpi());
  MainWindow::RegisterWindowClass();
  dialogs_ = std::make_unique<Win32Dialogs>(*fonts_);
  help_ = std::make_unique<Win32Help>(*fonts_);
  metrics_ = std::make_unique<Win32TextMetrics>(*fonts_);
  runs_ = std::make_unique<Win32RunDisplay>(*fonts_);
}

Screen::~Screen() { DropServices(); }

void Screen::Run(widgets::Form& form) {
  if (form.IsClosed()) return;
  MainWindow window(form, *fonts_, *images_);
  window.Show();
  MSG msg;
  while (!window.IsClosed()) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) break;
    if (window.PreTranslate(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  help_->Hide();
}

}  // namespace rukt::win32
