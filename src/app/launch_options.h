#pragma once
// The words of the window program's own command line that start with "--": they are read
// before the window exists and never reach the folder list. Everything else is passed on
// untouched, the first word being the folder to work on.

#include <string>
#include <vector>

namespace rukt::app {

struct LaunchOptions {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  // --menu: started from the desktop menu, so the list opens on the user's pictures.
  bool menu = false;
  std::vector<std::string> arguments;  // the rest, in order
  std::string error;                   // for kUsageError: one line, with the usage line
};

// "--" alone ends the options, so a folder whose name starts with "--" can still be given.
LaunchOptions ParseLaunchOptions(const std::vector<std::string>& words);

std::string LaunchHelpText();
std::string LaunchVersionText();

}  // namespace rukt::app
