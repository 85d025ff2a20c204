// A child for the Windows launch test: appends its working folder and its arguments, as
// the runtime split them, in UTF-8 to the file named by RUKT_RECORD_TO, then "end".
#include <windows.h>

#include <fstream>
#include <string>

#include "text/wide.h"

int wmain(int argc, wchar_t** argv) {
  wchar_t out[MAX_PATH];
  if (GetEnvironmentVariableW(L"RUKT_RECORD_TO", out, MAX_PATH) == 0) return 3;
  wchar_t cwd[MAX_PATH];
  if (GetCurrentDirectoryW(MAX_PATH, cwd) == 0) return 4;
  std::ofstream file(out, std::ios::app | std::ios::binary);
  file << "cwd=" << rukt::text::Utf8FromWide(cwd) << "\n";
  for (int i = 1; i < argc; ++i) file << "arg=" << rukt::text::Utf8FromWide(argv[i]) << "\n";
  file << "end\n";
  file.close();
  // Started as the generator, it ends as a run that succeeded tells the window it did.
  wchar_t channel[MAX_PATH];
  if (GetEnvironmentVariableW(L"RUKT_CHANNEL", channel, MAX_PATH) > 0) {
    HANDLE pipe = CreateFileW(channel, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD written = 0;
    if (pipe != INVALID_HANDLE_VALUE) WriteFile(pipe, "end 0\n", 6, &written, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) CloseHandle(pipe);
  }
  return 0;
}
