#pragma once
// The help service: our own non-modal help window showing the help file's text, wrapped.

#include <memory>
#include <string>

#include "widgets/services.h"

namespace rukt::fltk {

class HelpView;
class ShownWindow;

class FltkHelp : public widgets::HelpService {
 public:
  FltkHelp();
  ~FltkHelp() override;
  // kContents opens or raises the window with the file (a missing file is said inside
  // it); kMacro changes nothing. Both are taken.
  bool Help(const platform::Path& help_file, widgets::HelpCommand command,
            const std::string& data) override;
  void Hide() override;

 private:
  std::unique_ptr<ShownWindow> window_;
  HelpView* view_ = nullptr;  // owned by the window
};

}  // namespace rukt::fltk
