#include "platform/windows_platform.h"

#include <windows.h>

#include <climits>
#include <utility>

#include "platform/command_line.h"
#include "platform/windows_system.h"
#include "text/cp932.h"

namespace rukt::platform {

int LastError() {
  DWORD error = GetLastError();
  return error == 0 ? 1117 : static_cast<int>(error);  // a failure always has a code
}

std::optional<std::wstring> WideFromCp932(std::string_view cp932) {
  auto utf8 = text::ToUTF8(cp932);
  if (!utf8 || utf8->size() > INT_MAX) return std::nullopt;
  std::wstring wide;
  if (utf8->empty()) return wide;
  const int size = static_cast<int>(utf8->size());
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8->data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  wide.resize(static_cast<std::size_t>(length));
  MultiByteToWideChar(CP_UTF8, 0, utf8->data(), size, wide.data(), length);
  return wide;
}

std::string Cp932FromWide(std::wstring_view wide, char replacement) {
  if (wide.empty() || wide.size() > INT_MAX / 4) return {};
  const int size = static_cast<int>(wide.size());
  // A lone surrogate (NTFS allows one in a name) becomes U+FFFD and then "?".
  int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return text::FromFileName(utf8, nullptr, replacement);
}

std::vector<std::string> ArgumentsOfCommandLine(std::wstring_view command_line) {
  if (command_line.empty() || command_line.size() > INT_MAX / 4) return {};
  const int size = static_cast<int>(command_line.size());
  int length =
      WideCharToMultiByte(CP_UTF8, 0, command_line.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, command_line.data(), size, utf8.data(), length, nullptr, nullptr);
  // Neither a blank nor a quote is ever a CP932 trail byte, so the bytes split as the
  // characters would.
  std::vector<std::string> words =
      SplitCommandLine(text::FromFileName(utf8, nullptr, text::kNoCharacter));
  if (!words.empty()) words.erase(words.begin());
  return words;
}

std::string FolderOfProgram(std::wstring_view program_path) {
  std::wstring_view folder = program_path.substr(0, program_path.find_last_of(L'\\'));
  return Cp932FromWide(folder, text::kNoCharacter);
}

std::string ProgramFolder() {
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

SystemPlatform::SystemPlatform() : SystemPlatform(ArgumentsOfCommandLine(GetCommandLineW())) {}

SystemPlatform::SystemPlatform(std::vector<std::string> arguments)
    : arguments_(std::move(arguments)) {
  // The folder list moves the working directory; a relative folder read again from inside
  // itself names another folder, or none. So it is read once, against the start folder.
  if (!arguments_.empty()) arguments_.front() = AbsoluteFolder(arguments_.front());
}

SystemPlatform::~SystemPlatform() { CloseProbe(); }

char SystemPlatform::Delimiter() const { return '\\'; }

std::vector<std::string> SystemPlatform::Arguments() { return arguments_; }

}  // namespace rukt::platform
