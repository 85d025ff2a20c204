#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "generator/causes.h"
#include "generator/channel.h"
#include "generator/generator.h"
#include "generator/options.h"
#include "generator/system.h"

namespace {

using namespace rukt::generator;

int Main(int argc, char** argv, Channel* channel) {
  std::vector<std::string> words = ProgramArguments(argc, argv);
  if (std::optional<std::string> exact = ExactParameterText())
    words = WordsOfParameterText(*exact, std::move(words));
  std::vector<std::string_view> args(words.begin(), words.end());
  ParseResult parsed = ParseArguments(args);
  switch (parsed.action) {
    case ParseResult::Action::kHelp:
      std::cout << HelpText();
      return kExitDone;
    case ParseResult::Action::kVersion:
      std::cout << VersionText();
      return kExitDone;
    case ParseResult::Action::kError:
      std::cerr << "ruk.exe: " << parsed.error << "\n" << UsageText();
      if (channel && parsed.refused) {
        const RefusedNumber& refused = *parsed.refused;
        channel->Cause(refused.cause, {refused.subject, refused.value, std::to_string(refused.low),
                                       std::to_string(refused.high)});
      } else if (channel) {
        channel->Message(parsed.japanese);
      }
      return kExitBadArguments;
    case ParseResult::Action::kRun:
      break;
  }
  std::error_code ec;
  // A folder the window names is used whole, through the system's long names, whatever
  // working folder the system could start us in: nothing is written anywhere else.
  std::optional<std::filesystem::path> given = GivenFolder();
  std::filesystem::path folder = !given                 ? std::filesystem::current_path(ec)
                                 : given->is_absolute() ? *given
                                                        : std::filesystem::absolute(*given, ec);
  if (ec) {
    std::cerr << "ruk.exe: cannot find the current folder: " << ec.message() << "\n";
    if (channel) {
      channel->Message(JapaneseMessage("作業フォルダーがわかりません",
                                       SystemError{ec.message(), "", CauseOf(ec), ec.value()}));
    }
    return kExitNotWritten;
  }
  RunHooks hooks;
  hooks.channel = channel;
  hooks.cancel = CancelAsked;
  return Run(parsed.options, folder, std::cerr, ErrorsGoToTerminal(), hooks);
}

}  // namespace

int main(int argc, char** argv) {
  PrepareProcess();
  WatchForCancel();
  std::optional<Channel> channel = Channel::FromEnvironment();
  int code = Main(argc, argv, channel ? &*channel : nullptr);
  std::cerr << std::flush;
  if (channel) channel->End(code);
  return code;
}
