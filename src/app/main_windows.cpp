// rukt.exe: the window program. The working directory at start is the start folder; the
// first argument, when given, is the folder to work on. The help file lies beside the program.

#include <windows.h>

#include <string>
#include <vector>

#include "app/application.h"
#include "platform/windows_platform.h"
#include "text/cp932.h"
#include "ui/unit1.h"
#include "win32/screen.h"
#include "win32/wide.h"

namespace {

// CP932, as every text inside; a character CP932 cannot hold becomes "?".
std::string Inside(const std::wstring& text) {
  return rukt::text::FromFileName(rukt::win32::Utf8(text));
}

std::string ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return Inside(path.substr(0, path.find_last_of(L'\\')));
}

}  // namespace

int main() {
  using namespace rukt;
  platform::WindowsPlatform platform;  // the process's own command line
  win32::Screen screen;
  app::Application application = app::InitApplication();
  application.HelpFile = ProgramFolder() + "\\Rukt.hlp";
  {
    ui::TForm1 form(ui::FormServices{platform, screen.GetDialogs(), screen.GetHelp(),
                                     screen.GetMetrics(), application.Title, application.HelpFile});
    form.RunCreate();
    screen.Run(form);
  }
  // The process always ends with code 0.
  return 0;
}
