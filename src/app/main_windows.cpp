// rukt.exe: the window program. The working directory at start is the start folder; the
// first argument, when given, is the folder to work on. The help file lies beside the program.
// The Start-menu entry passes --menu: the folder list then opens where the last run ran, or
// on the user's pictures when that folder is gone.

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/launch_options.h"
#include "platform/windows_platform.h"
#include "text/wide.h"
#include "ui/unit1.h"
#include "win32/screen.h"

namespace {

rukt::platform::Path PicturesFolder() {
  PWSTR path = nullptr;
  rukt::platform::Path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &path)))
    folder = rukt::platform::Path(path);
  CoTaskMemFree(path);
  return folder;
}

// A program without a console writes to the one it was started from, if any, or to where
// its output was sent.
void Print(const std::string& text, DWORD which) {
  AttachConsole(ATTACH_PARENT_PROCESS);
  HANDLE out = GetStdHandle(which);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  std::wstring wide = rukt::text::WideForShowing(text);
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(out, &mode)) {
    WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}

}  // namespace

int main() {
  using namespace rukt;
  platform::SetQuietErrorMode();
  const std::vector<platform::Path> words = platform::ArgumentsOfCommandLine(GetCommandLineW());
  std::vector<std::string> shown;
  for (const platform::Path& word : words) shown.push_back(word.Shown());
  app::LaunchOptions options = app::ParseLaunchOptions(shown);
  switch (options.action) {
    case app::LaunchOptions::Action::kHelp:
      Print(app::LaunchHelpText(), STD_OUTPUT_HANDLE);
      return 0;
    case app::LaunchOptions::Action::kVersion:
      Print(app::LaunchVersionText(), STD_OUTPUT_HANDLE);
      return 0;
    case app::LaunchOptions::Action::kUsageError:
      Print(options.error, STD_ERROR_HANDLE);
      return 2;
    case app::LaunchOptions::Action::kRun:
      break;
  }
  // The folder and what follows it, as the system gave them.
  platform::WindowsPlatform platform(std::vector<platform::Path>(
      words.end() - static_cast<std::ptrdiff_t>(options.arguments.size()), words.end()));
  win32::Screen screen;
  app::Application application = app::InitApplication();
  application.HelpFile = platform::ProgramFolder().Join(platform::Path(L"Rukt.hlp"), '\\');
  {
    ui::TForm1 form(ui::FormServices{platform, screen.GetDialogs(), screen.GetHelp(),
                                     screen.GetMetrics(), screen.GetRunDisplay(), application.Title,
                                     application.HelpFile});
    platform::Path first;
    if (options.menu) {
      first = platform.LastFolder();
      if (first.empty()) first = PicturesFolder();
    } else if (const wchar_t* named = _wgetenv(L"RUKT_FIRST_FOLDER"); named && *named) {
      first = platform::Path(named);
    }
    form.SetFirstFolder(first);
    form.RunCreate();
    screen.Run(form);
  }
  // The process always ends with code 0.
  return 0;
}
