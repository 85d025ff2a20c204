#include <windows.h>

#include "support.h"

namespace rukt::generator::testing {
namespace {

std::wstring Wide(std::string_view utf8) { return PathOfUtf8(utf8).wstring(); }

HANDLE Inheritable(const std::filesystem::path& path, bool write) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(path.wstring().c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// The command line is made as the front end makes it: each argument in double quotes when
// it holds a blank, nothing escaped.
Finished StartProgram(const std::filesystem::path& program, const std::filesystem::path& folder,
                      const std::vector<std::string>& args) {
  TempFolder streams;
  WriteBytes(streams / "in", "");
  std::wstring line = L"\"" + program.wstring() + L"\"";
  for (const std::string& arg : args) {
    bool blank = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
    line += blank ? L" \"" + Wide(arg) + L"\"" : L" " + Wide(arg);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = Inheritable(streams / "in", false);
  startup.hStdOutput = Inheritable(streams / "out", true);
  startup.hStdError = Inheritable(streams / "err", true);
  PROCESS_INFORMATION process{};
  std::wstring application = program.wstring();
  std::wstring directory = folder.wstring();
  BOOL started = ::CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE,
                                  CREATE_NO_WINDOW, nullptr, directory.c_str(), &startup, &process);
  EXPECT_TRUE(started) << ::GetLastError();
  for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    ::CloseHandle(handle);
  }
  Finished finished;
  if (started) {
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (::GetExitCodeProcess(process.hProcess, &code)) finished.exit_code = static_cast<int>(code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
  }
  finished.out = ReadBytes(streams / "out");
  finished.err = ReadBytes(streams / "err");
  return finished;
}

void SetModificationTime(const std::filesystem::path& path, std::int64_t seconds) {
  HANDLE file = ::CreateFileW(path.wstring().c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  auto ticks = static_cast<std::uint64_t>(seconds * 10'000'000 + 116'444'736'000'000'000);
  FILETIME when{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  BOOL set = ::SetFileTime(file, nullptr, &when, &when);
  ::CloseHandle(file);
  ASSERT_TRUE(set) << path;
}

bool SystemTakesName(std::string_view name) {
  if (name.empty() || !IsValidUTF8(name)) return false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 ||
        std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) {
      return false;
    }
  }
  return true;
}

}  // namespace rukt::generator::testing
