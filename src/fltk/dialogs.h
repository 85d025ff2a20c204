#pragma once
// The classic message boxes as our own modal windows, centred on the screen. They work
// with or without a main window.

#include <string_view>

#include "widgets/services.h"

namespace rukt::fltk {

class FltkDialogs : public widgets::Dialogs {
 public:
  void Message(std::string_view text, std::string_view caption, widgets::DialogIcon icon) override;
  widgets::Answer Ask(std::string_view text, std::string_view caption,
                      widgets::DialogIcon icon) override;
};

// The dialog icons, 32x32 at (x, y).
void DrawDialogIcon(widgets::DialogIcon icon, int x, int y);

}  // namespace rukt::fltk
