// rukt: the window program. The working directory at start is the start folder; the first
// argument, when given, is the folder to work on.

#include <string>
#include <vector>

#include "app/application.h"
#include "fltk/screen.h"
#include "platform/posix_platform.h"
#include "ui/unit1.h"

int main(int argc, char** argv) {
  using namespace rukt;
  platform::PosixPlatform platform(std::vector<std::string>(argv + 1, argv + argc));
  fltk::Screen screen;
  app::Application application = app::InitApplication();
  {
    ui::TForm1 form(ui::FormServices{platform, screen.GetDialogs(), screen.GetHelp(),
                                     screen.GetMetrics(), application.Title,
                                     application.HelpFile});
    form.RunCreate();
    screen.Run(form);
  }
  // The process always ends with code 0.
  return 0;
}
