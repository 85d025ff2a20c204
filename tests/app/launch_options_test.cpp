#include "app/launch_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rukt::app {
namespace {

using Action = LaunchOptions::Action;

TEST(LaunchOptions, OptionsNeverReachTheFolderArgument) {
  struct Case {
    std::vector<std::string> words;
    Action action;
    bool menu;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {{}, Action::kRun, false, {}},
      {{"/pics", "more"}, Action::kRun, false, {"/pics", "more"}},
      {{"--menu"}, Action::kRun, true, {}},
      {{"--menu", "/pics"}, Action::kRun, true, {"/pics"}},
      {{"--", "--menu"}, Action::kRun, false, {"--menu"}},
      {{"-x"}, Action::kRun, false, {"-x"}},  // one dash: a folder's name
      // After the folder every word is the window's, which ignores it.
      {{"/pics", "--x"}, Action::kRun, false, {"/pics", "--x"}},
      {{"/pics", "--help"}, Action::kRun, false, {"/pics", "--help"}},
      {{"/pics", "--version", "--menu"}, Action::kRun, false, {"/pics", "--version", "--menu"}},
      {{"--menu", "/pics", "--bogus"}, Action::kRun, true, {"/pics", "--bogus"}},
      // The word after --menu is the folder, whatever it looks like.
      {{"--menu", "--bogus"}, Action::kRun, true, {"--bogus"}},
      {{"--menu", "--help"}, Action::kRun, true, {"--help"}},
      {{"--", "/pics", "--x"}, Action::kRun, false, {"/pics", "--x"}},
      {{"--help"}, Action::kHelp, false, {}},
      {{"--version"}, Action::kVersion, false, {}},
      // Only alone: with more words they are refused, as an unknown first option is.
      {{"--help", "/pics"}, Action::kUsageError, false, {}},
      {{"--version", "--bogus"}, Action::kUsageError, false, {}},
      {{"--bogus", "/pics"}, Action::kUsageError, false, {}},
      {{"--HELP"}, Action::kUsageError, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    LaunchOptions options = ParseLaunchOptions(c.words);
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.menu, c.menu);
    EXPECT_EQ(options.arguments, c.arguments);
  }
}

TEST(LaunchOptions, AnUnknownOptionIsNamedWithTheUsage) {
  LaunchOptions options = ParseLaunchOptions({"--folder=/x"});
  EXPECT_EQ(options.error.rfind("rukt: unknown option --folder=/x\nUsage: rukt", 0), 0u)
      << options.error;
  EXPECT_EQ(
      ParseLaunchOptions({"--help", "/x"}).error.rfind("rukt: --help stands alone\nUsage:", 0), 0u);
  EXPECT_EQ(LaunchHelpText().rfind("Usage: rukt [--menu] [FOLDER]", 0), 0u);
}

}  // namespace
}  // namespace rukt::app
