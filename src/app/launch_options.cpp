#include "app/launch_options.h"

#include <cstddef>

namespace rukt::app {
namespace {

constexpr const char* kUsage = "Usage: rukt [--menu] [FOLDER]\n       rukt --help | --version\n";

}  // namespace

LaunchOptions ParseLaunchOptions(const std::vector<std::string>& words) {
  LaunchOptions options;
  auto usage_error = [&options](const std::string& line) {
    options.action = LaunchOptions::Action::kUsageError;
    options.error = "rukt: " + line + "\n" + kUsage;
    return options;
  };
  std::size_t folder = 0;
  if (!words.empty() && words.front().starts_with("--")) {
    const std::string& first = words.front();
    if (first == "--help" || first == "--version") {
      if (words.size() > 1) return usage_error(first + " stands alone");
      options.action =
          first == "--help" ? LaunchOptions::Action::kHelp : LaunchOptions::Action::kVersion;
      return options;
    }
    if (first == "--menu") {
      options.menu = true;
    } else if (first != "--") {
      return usage_error("unknown option " + first);
    }
    folder = 1;
  }
  if (folder < words.size()) options.arguments.assign(words.begin() + folder, words.end());
  return options;
}

std::string LaunchHelpText() {
  return std::string(kUsage) +
         R"(
RUK Tolvane: the window that sets the options of the page generator ruk.exe and starts it.

FOLDER     make the pages for this folder; the folder list then only looks around
--menu     open the folder list where the last run ran, else on your pictures folder
           (the desktop menu's entry)
--help     show this text
--version  show the version

The start folder, the working folder the program is started in, holds ruk.exe and the
settings file RUKT.CFG.
)";
}

std::string LaunchVersionText() { return "RUK Tolvane Ver. 1.03J (rukt 1.3.0)\n"; }

}  // namespace rukt::app
