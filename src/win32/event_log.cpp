#include "win32/event_log.h"

#include <windows.h>
// After windows.h, which it needs.
#include <share.h>

#include <cstdio>
#include <string>

namespace rukt::win32 {

namespace {

std::FILE* LogFile() {
  // Opened once and kept for the life of the process. Other processes read it while we
  // write, so it is opened for shared reading.
  static std::FILE* file = []() -> std::FILE* {
    wchar_t path[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"RUKT_EVENT_LOG", path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    return _wfsopen(path, L"ab", _SH_DENYNO);
  }();
  return file;
}

}  // namespace

void LogEvent(std::string_view line) {
  std::FILE* file = LogFile();
  if (!file) return;
  std::fwrite(line.data(), 1, line.size(), file);
  std::fputc('\n', file);
  std::fflush(file);
}

std::string OneLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

}  // namespace rukt::win32
