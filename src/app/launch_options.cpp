#include "app/launch_options.h"

namespace rukt::app {
namespace {

constexpr const char* kUsage = "Usage: rukt [--menu] [FOLDER]\n       rukt --help | --version\n";

}  // namespace

LaunchOptions ParseLaunchOptions(const std::vector<std::string>& words) {
  LaunchOptions options;
  bool options_ended = false;
  for (const std::string& word : words) {
    if (options_ended || !word.starts_with("--")) {
      options.arguments.push_back(word);
      continue;
    }
    if (word == "--") {
      options_ended = true;
    } else if (word == "--help") {
      options.action = LaunchOptions::Action::kHelp;
      return options;
    } else if (word == "--version") {
      options.action = LaunchOptions::Action::kVersion;
      return options;
    } else if (word == "--menu") {
      options.menu = true;
    } else {
      options.action = LaunchOptions::Action::kUsageError;
      options.error = "rukt: unknown option " + word + "\n" + kUsage;
      return options;
    }
  }
  return options;
}

std::string LaunchHelpText() {
  return std::string(kUsage) +
         R"(
RUK Tolvane: the window that sets the options of the page generator ruk.exe and starts it.

FOLDER     make the pages for this folder; the folder list then only looks around
--menu     open the folder list on your pictures folder (the desktop menu's entry)
--help     show this text
--version  show the version

The start folder, the working folder the program is started in, holds ruk.exe and the
settings file RUKT.CFG.
)";
}

std::string LaunchVersionText() { return "RUK Tolvane Ver. 1.03J (rukt 1.3.0)\n"; }

}  // namespace rukt::app
