// A generator stand-in for the Windows watched launch: opens the named pipe RUKT_CHANNEL
// names and speaks on it. Its first argument says what to do:
//   report  progress, the parameter text and the cancel event's state (none, named, or set
//           already) as messages, end 0
//   exit N  "end N", then exits with N
//   wait    progress, then waits for the RUKT_CANCEL event and ends as cancelled (5)
//   kill    progress, then ends as a killed process does
//   late    once a file "go" is in its folder, a skipped file and "end 1", then exits with 1
//   silent  never opens the channel, and exits with 0
// Started by the window, whose parameter line says none of this, it takes the variable
// RUKT_STUB instead:
//   fail    a message in Japanese and a cause, end 2
//   slow    "progress 0 4" once a file "go" appears in its folder, "progress 4 4" and end 0
//           once a file "finish" appears
//   wait    as above; not cancelled, it writes Index.HTM
#include <windows.h>

#include <string>

#include "text/wide.h"

namespace {

HANDLE channel = INVALID_HANDLE_VALUE;

std::wstring Variable(const wchar_t* name) {
  wchar_t value[1024];
  DWORD length = GetEnvironmentVariableW(name, value, 1024);
  return length > 0 && length < 1024 ? std::wstring(value, length) : L"(none)";
}

void Say(const std::string& line) {
  std::string whole = line + "\n";
  DWORD written = 0;
  if (!WriteFile(channel, whole.data(), static_cast<DWORD>(whole.size()), &written, nullptr))
    ExitProcess(9);
}

}  // namespace

// Waits up to ten seconds for a file of that name in the working folder.
bool WaitForFile(const wchar_t* name) {
  for (int i = 0; i < 200; ++i) {
    if (GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES) return true;
    Sleep(50);
  }
  return false;
}

int wmain(int argc, wchar_t** argv) {
  const std::wstring stub = Variable(L"RUKT_STUB");
  const std::wstring mode = stub != L"(none)" ? stub : argc > 1 ? argv[1] : L"";
  if (mode == L"silent") return 0;
  channel = CreateFileW(Variable(L"RUKT_CHANNEL").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                        0, nullptr);
  if (channel == INVALID_HANDLE_VALUE) return 8;
  if (mode == L"fail") {
    Say("progress 0 0");
    Say("message \xE3\x82\xB5\xE3\x82\xA4\xE3\x82\xBA abc");  // サイズ abc
    Say("cause not-a-number\tsize\tabc\t1\t4096");
    Say("end 2");
    return 2;
  }
  if (mode == L"late") {
    WaitForFile(L"go");
    Say("skipped a.jpg\tbroken");
    Say("end 1");
    return 1;
  }
  if (mode == L"slow") {
    WaitForFile(L"go");
    Say("progress 0 4");
    WaitForFile(L"finish");
    Say("progress 4 4");
    Say("end 0");
    return 0;
  }
  if (mode == L"report") {
    Say("progress 0 1");
    Say("message parameters=" + rukt::text::Utf8FromWide(Variable(L"RUKT_PARAMETERS")));
    // A cancel event that is set before anyone asked is someone else's.
    HANDLE cancel = OpenEventW(SYNCHRONIZE, FALSE, Variable(L"RUKT_CANCEL").c_str());
    const bool set = cancel && WaitForSingleObject(cancel, 0) == WAIT_OBJECT_0;
    Say("message cancel=" + std::string(!cancel ? "none" : set ? "set" : "named"));
    Say("end 0");
    return 0;
  }
  if (mode == L"exit" && argc > 2) {
    Say("end " + rukt::text::Utf8FromWide(argv[2]));
    return _wtoi(argv[2]);
  }
  if (mode == L"wait") {
    HANDLE cancel = OpenEventW(SYNCHRONIZE, FALSE, Variable(L"RUKT_CANCEL").c_str());
    if (!cancel) return 7;
    Say("progress 0 1");
    const bool cancelled = WaitForSingleObject(cancel, 10000) == WAIT_OBJECT_0;
    if (!cancelled) {
      HANDLE page = CreateFileW(L"Index.HTM", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      if (page != INVALID_HANDLE_VALUE) CloseHandle(page);
    }
    Say(cancelled ? "end 5" : "end 0");
    return cancelled ? 5 : 0;
  }
  if (mode == L"kill") {
    Say("progress 0 1");
    TerminateProcess(GetCurrentProcess(), 0xC000013A);
  }
  return 8;
}
