#pragma once
// The message boxes. A question is our own modal window: MessageBoxW labels its buttons in
// the system's language, greys the close box of a Yes/No box and cannot tell Esc from the
// close box. A plain message is MessageBoxW with OK.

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
  void ShowMessage(const std::wstring& text, std::string_view caption, widgets::DialogIcon icon);
  const Fonts& fonts_;
};

}  // namespace rukt::win32
