// rukt: the window program. The working directory at start is the start folder; the first
// argument, when given, is the folder to work on. The launcher may name the folder the list
// opens on in RUKT_FIRST_FOLDER; started with --menu, the list opens where the last run ran
// instead, when that folder is still there.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/launch_options.h"
#include "fltk/screen.h"
#include "platform/posix_platform.h"
#include "ui/unit1.h"

int main(int argc, char** argv) {
  using namespace rukt;
  app::LaunchOptions options =
      app::ParseLaunchOptions(std::vector<std::string>(argv + 1, argv + argc));
  switch (options.action) {
    case app::LaunchOptions::Action::kHelp:
      std::fputs(app::LaunchHelpText().c_str(), stdout);
      return 0;
    case app::LaunchOptions::Action::kVersion:
      std::fputs(app::LaunchVersionText().c_str(), stdout);
      return 0;
    case app::LaunchOptions::Action::kUsageError:
      std::fputs(options.error.c_str(), stderr);
      return 2;
    case app::LaunchOptions::Action::kRun:
      break;
  }
  std::vector<platform::Path> arguments;
  for (const std::string& argument : options.arguments) arguments.emplace_back(argument);
  platform::PosixPlatform platform(std::move(arguments));
  fltk::Screen screen;
  app::Application application = app::InitApplication();
  {
    ui::TForm1 form(ui::FormServices{platform, screen.GetDialogs(), screen.GetHelp(),
                                     screen.GetMetrics(), screen.GetRunDisplay(), application.Title,
                                     application.HelpFile});
    platform::Path first = options.menu ? platform.LastFolder() : platform::Path();
    if (const char* named = std::getenv("RUKT_FIRST_FOLDER"); first.empty() && named && *named)
      first = platform::Path(named);
    form.SetFirstFolder(std::move(first));
    form.RunCreate();
    screen.Run(form);
  }
  // The window itself always ends with code 0.
  return 0;
}
