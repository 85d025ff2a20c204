#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string_view>
#include <system_error>
#include <vector>

#include "generator/generator.h"
#include "generator/options.h"

int main(int argc, char** argv) {
  using namespace rukt::generator;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  ParseResult parsed = ParseArguments(args);
  switch (parsed.action) {
    case ParseResult::Action::kHelp:
      std::cout << HelpText();
      return kExitDone;
    case ParseResult::Action::kVersion:
      std::cout << VersionText();
      return kExitDone;
    case ParseResult::Action::kError:
      std::cerr << "ruk.exe: " << parsed.error << " (see ruk.exe --help)\n";
      return kExitBadArguments;
    case ParseResult::Action::kRun:
      break;
  }
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::current_path(ec);
  if (ec) {
    std::cerr << "ruk.exe: cannot find the current folder: " << ec.message() << "\n";
    return kExitNotWritten;
  }
  return Run(parsed.options, folder, std::cerr, isatty(STDERR_FILENO) == 1);
}
