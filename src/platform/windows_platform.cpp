#include "platform/windows_platform.h"

#include <windows.h>

#include <utility>

#include "platform/command_line.h"
#include "platform/windows_system.h"

namespace rukt::platform {

int LastError() {
  DWORD error = GetLastError();
  return error == 0 ? 1117 : static_cast<int>(error);  // a failure always has a code
}

std::vector<Path> ArgumentsOfCommandLine(std::wstring_view command_line) {
  std::vector<Path> words;
  for (std::wstring& word : SplitCommandLine(command_line)) words.emplace_back(std::move(word));
  if (!words.empty()) words.erase(words.begin());
  return words;
}

Path FolderOfProgram(std::wstring_view program_path) {
  return Path(std::wstring(program_path.substr(0, program_path.find_last_of(L'\\'))));
}

Path ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      return FolderOfProgram(path);
    }
    path.resize(path.size() * 2);
  }
}

void SetQuietErrorMode() {
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

SystemPlatform::SystemPlatform() : SystemPlatform(ArgumentsOfCommandLine(GetCommandLineW())) {}

SystemPlatform::SystemPlatform(std::vector<Path> arguments) : arguments_(std::move(arguments)) {
  // The folder list moves the working directory; a relative folder read again from inside
  // itself names another folder, or none. So it is read once, against the start folder.
  if (!arguments_.empty()) arguments_.front() = AbsoluteFolder(arguments_.front());
}

SystemPlatform::~SystemPlatform() { CloseProbe(); }

char SystemPlatform::Delimiter() const { return '\\'; }

}  // namespace rukt::platform
