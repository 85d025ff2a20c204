#include <io.h>
#include <windows.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "generator/system.h"
#include "platform/command_line.h"

namespace rukt::generator {

std::optional<unsigned> AffinityCpus() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) || process == 0) {
    return std::nullopt;
  }
  return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
}

// A job object's CPU rate is no count of CPUs; none is taken as a limit.
std::optional<unsigned> QuotaCpus() { return std::nullopt; }

std::optional<std::uint64_t> PhysicalMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!::GlobalMemoryStatusEx(&status)) return std::nullopt;
  return status.ullTotalPhys;
}

namespace {

std::string Utf8OfWide(std::wstring_view wide) {
  std::string utf8;
  if (wide.empty()) return utf8;
  int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                   0, nullptr, nullptr);
  utf8.resize(static_cast<std::size_t>(size));
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
  return utf8;
}

}  // namespace

std::tm LocalTime(std::int64_t seconds) {
  std::tm local{};
  auto when = static_cast<__time64_t>(seconds);
  ::_localtime64_s(&local, &when);
  return local;
}

std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
  // The runtime's own argv is in the ANSI code page, which cannot hold every name.
  std::vector<std::string> words = platform::SplitCommandLine(Utf8OfWide(::GetCommandLineW()));
  if (!words.empty()) words.erase(words.begin());  // the program's own name
  return words;
}

std::optional<std::string> ExactParameterText() {
  std::wstring name(platform::kParameterTextVariable,
                    platform::kParameterTextVariable + std::strlen(platform::kParameterTextVariable));
  const wchar_t* text = ::_wgetenv(name.c_str());
  if (!text) return std::nullopt;
  return Utf8OfWide(text);
}

bool ErrorsGoToTerminal() { return ::_isatty(::_fileno(stderr)) != 0; }

}  // namespace rukt::generator
