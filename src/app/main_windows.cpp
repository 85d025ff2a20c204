// rukt.exe: the window program. The working directory at start is the start folder; the
// first argument, when given, is the folder to work on. The help file lies beside the program.
// The Start-menu entry passes --menu: the folder list then opens on the user's pictures.

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/application.h"
#include "app/launch_options.h"
#include "platform/windows_platform.h"
#include "text/cp932.h"
#include "text/wide.h"
#include "ui/unit1.h"
#include "win32/screen.h"

namespace {

// As the arguments: a character CP932 cannot hold makes a name that stands for no folder.
std::string FolderInside(const std::wstring& path) {
  return rukt::text::Cp932FromWide(path, rukt::text::kNoCharacter);
}

std::string PicturesFolder() {
  PWSTR path = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &path)))
    folder = FolderInside(path);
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
  app::LaunchOptions options =
      app::ParseLaunchOptions(platform::ArgumentsOfCommandLine(GetCommandLineW()));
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
  platform::WindowsPlatform platform(options.arguments);
  win32::Screen screen;
  app::Application application = app::InitApplication();
  application.HelpFile = platform::ProgramFolder() + "\\Rukt.hlp";
  {
    ui::TForm1 form(ui::FormServices{platform, screen.GetDialogs(), screen.GetHelp(),
                                     screen.GetMetrics(), screen.GetRunDisplay(), application.Title,
                                     application.HelpFile});
    std::string first;
    if (options.menu) {
      first = PicturesFolder();
    } else if (const wchar_t* named = _wgetenv(L"RUKT_FIRST_FOLDER"); named && *named) {
      first = FolderInside(named);
    }
    form.SetFirstFolder(first);
    form.RunCreate();
    screen.Run(form);
  }
  // The process always ends with code 0.
  return 0;
}
