#pragma once
// The help service: our own non-modal help window showing the help file's text, wrapped
// to its width by the rules of Japanese text.

#include <string>
#include <string_view>

#include "widgets/services.h"

namespace rukt::win32 {

class Fonts;

class Win32Help : public widgets::HelpService {
 public:
  explicit Win32Help(const Fonts& fonts);
  ~Win32Help() override;
  // kContents opens or raises the window with the file (a missing file is said inside
  // it); kMacro changes nothing. Both are taken.
  bool Help(const platform::Path& help_file, widgets::HelpCommand command,
            const std::string& data) override;
  void Hide() override;

 private:
  const Fonts& fonts_;
  void* window_ = nullptr;  // HWND, kept out of the header
  void* text_ = nullptr;
  void* close_ = nullptr;
  void* pane_ = nullptr;  // the text pane's state, kept out of the header
};

// Our help's HTML (UTF-8) as plain text with Windows line ends: headings and paragraphs
// stand apart, <br> breaks a line, tags go, the common entities become their characters.
// The text pane holds this as its window text.
std::wstring HelpText(std::string_view html_utf8);

// The text shown for a help file that cannot be read.
std::wstring MissingHelpText(const std::wstring& file);

}  // namespace rukt::win32
