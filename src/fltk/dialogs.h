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
  void NamesMessage(std::string_view utf8, std::string_view caption,
                    widgets::DialogIcon icon) override;
};

// The boxes' icons (widgets::DialogIconName), 32x32 at (x, y); false for another name.
bool IsBoxIcon(std::string_view name);
bool DrawBoxIcon(std::string_view name, int x, int y);

}  // namespace rukt::fltk
