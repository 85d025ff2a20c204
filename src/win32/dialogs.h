#pragma once
// The message and question boxes as our own modal windows, laid out and painted as the Linux
// ones: MessageBoxW labels its buttons in the system's language, greys the close box of a
// Yes/No box and cannot tell Esc from the close box.

#include <string>
#include <string_view>

#include "widgets/services.h"

namespace rukt::win32 {

class Fonts;

class Win32Dialogs : public widgets::Dialogs {
 public:
  explicit Win32Dialogs(const Fonts& fonts) : fonts_(fonts) {}
  void Message(std::string_view text, std::string_view caption, widgets::DialogIcon icon) override;
  widgets::Answer Ask(std::string_view text, std::string_view caption,
                      widgets::DialogIcon icon) override;
  void NamesMessage(std::string_view utf8, std::string_view caption,
                    widgets::DialogIcon icon) override;

 private:
  const Fonts& fonts_;
};

}  // namespace rukt::win32
