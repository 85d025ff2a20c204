#pragma once
// The help service: our own non-modal help window showing the help file's HTML.

#include <memory>
#include <string>

#include "widgets/services.h"

class Fl_Help_View;

namespace rukt::fltk {

class ShownWindow;

class FltkHelp : public widgets::HelpService {
 public:
  FltkHelp();
  ~FltkHelp() override;
  // kContents opens or raises the window with the file (a missing file is said inside
  // it); kMacro changes nothing. Both are taken.
  bool Help(const std::string& help_file, widgets::HelpCommand command,
            const std::string& data) override;
  void Hide();

 private:
  std::unique_ptr<ShownWindow> window_;
  Fl_Help_View* view_ = nullptr;  // owned by the window
};

// The page shown for a help file that cannot be read.
std::string MissingHelpPage(const std::string& file_utf8);

}  // namespace rukt::fltk
