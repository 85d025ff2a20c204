// rukt.exe: the window program. The working directory at start is the start folder; the
// first argument, when given, is the folder to work on. The help file lies beside the program.

#include <string>

#include "app/application.h"
#include "platform/windows_platform.h"
#include "ui/unit1.h"
#include "win32/screen.h"

int main() {
  using namespace rukt;
  platform::WindowsPlatform platform;  // the process's own command line
  win32::Screen screen;
  app::Application application = app::InitApplication();
  application.HelpFile = platform::ProgramFolder() + "\\Rukt.hlp";
  {
    ui::TForm1 form(ui::FormServices{platform, screen.GetDialogs(), screen.GetHelp(),
                                     screen.GetMetrics(), application.Title, application.HelpFile});
    form.RunCreate();
    screen.Run(form);
  }
  // The process always ends with code 0.
  return 0;
}
