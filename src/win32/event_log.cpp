#include "win32/event_log.h"

#include <windows.h>
// After windows.h, which it needs.
#include <share.h>

#include <cstdio>
#include <string>

#include "ui/event_log.h"

namespace rukt::win32 {

void OpenEventLog() {
  // The name in UTF-16, however long: the size asked for first.
  DWORD size = GetEnvironmentVariableW(L"RUKT_EVENT_LOG", nullptr, 0);
  if (size <= 1) return;
  std::wstring path(size, L'\0');
  DWORD length = GetEnvironmentVariableW(L"RUKT_EVENT_LOG", path.data(), size);
  if (length == 0 || length >= size) return;
  path.resize(length);
  // The checks read it while we write.
  std::FILE* file = _wfsopen(path.c_str(), L"ab", _SH_DENYNO);
  if (!file) return;
  static ui::FileSink sink(file);
  ui::SetEventSink(&sink);
}

}  // namespace rukt::win32
