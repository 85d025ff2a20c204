#pragma once
// The window program's own command line: the options are read before the window exists and
// never reach the folder list. Only the first word may be an option; the folder comes first
// or after --menu, and every word after the folder is left to the window, which ignores it.

#include <string>
#include <vector>

namespace rukt::app {

struct LaunchOptions {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  // --menu: started from the desktop menu, so the list opens on the user's pictures.
  bool menu = false;
  std::vector<std::string> arguments;  // the folder first, then the words after it
  std::string error;                   // for kUsageError: one line, with the usage line
};

// --help and --version count only alone; a first word "--" ends the options, so a folder
// whose name starts with "--" can still be given.
LaunchOptions ParseLaunchOptions(const std::vector<std::string>& words);

std::string LaunchHelpText();
std::string LaunchVersionText();

}  // namespace rukt::app
