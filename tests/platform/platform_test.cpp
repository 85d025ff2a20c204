#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/command_line.h"
#include "platform/fake_platform.h"
#include "platform/paths.h"

namespace rukt::platform {
namespace {

TEST(CommandLineSplit, WindowsRuntimeRule) {
  struct Case {
    std::string text;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"Index /P100 /M /R /L /S2 /C ", {"Index", "/P100", "/M", "/R", "/L", "/S2", "/C"}},
      {"  a\tb\x01"
       "c",
       {"a", "b", "c"}},
      {"\"My Pics\" x", {"My Pics", "x"}},
      {"\"C:\\\"", {"C:\\"}},  // a backslash before the quote is plain
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
      {"$(rm -rf x) `id` ;ls", {"$(rm", "-rf", "x)", "`id`", ";ls"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.text), c.words) << c.text;
}

TEST(Pattern, WildcardsAndCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"RUK.EXE", "ruk.exe", true},
      {"Index.HTM", "index.htm", true},
      {"Index.HTM", "Index.HTML", false},
      {"*.HTM", "a.htm", true},
      {"TOUR???.HTM", "tour000.htm", true},
      {"T*0.HTM", "TOUR000.HTM", true},
      {"a?c",
       "a\x83\x5C"
       "c",
       true},  // ? is one whole character
      {"*", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchPattern(c.pattern, c.name), c.match) << c.pattern;
}

TEST(Paths, DelimitersAreWholeCharacters) {
  const std::string soft = "\x83\x5C";  // ソ, whose trail byte is "\\"
  EXPECT_EQ(FindDelimiter("a\\" + soft + "\\b", '\\'), 1u);
  EXPECT_EQ(FindDelimiter(soft + "\\b", '\\'), 2u);
  EXPECT_EQ(FindDelimiter(soft, '\\'), std::string::npos);
  EXPECT_EQ(FindLastDelimiter("C:\\x\\" + soft, '\\'), 4u);
  EXPECT_EQ(JoinPath("C:\\x\\" + soft, "y", '\\'), "C:\\x\\" + soft + "\\y");
  EXPECT_EQ(JoinPath("C:\\", "y", '\\'), "C:\\y");
  EXPECT_EQ(JoinPath("/", "y", '/'), "/y");
  EXPECT_EQ(JoinPath("", "y", '/'), "y");
  EXPECT_TRUE(IsRoot("C:\\", '\\'));
  EXPECT_TRUE(IsRoot("/", '/'));
  EXPECT_FALSE(IsRoot("C:\\" + soft, '\\'));
  EXPECT_FALSE(IsRoot("/a", '/'));
}

// The fake in both forms of paths, so that tests written against it hold on either system.
class FakeForms : public ::testing::TestWithParam<std::pair<char, const char*>> {};

TEST_P(FakeForms, BehavesLikeTheRealOneWhereTestsRelyOnIt) {
  FakePlatform fake(GetParam().first, GetParam().second);
  auto n = [&](const char* path) { return fake.Native(path); };
  fake.AddFolder(n("/data/Pics"));
  fake.AddFile(n("/data/Pics/index.htm"));
  EXPECT_EQ(fake.SetCurrentDir(n("/DATA/pics")), kOk);
  EXPECT_EQ(fake.GetCurrentDir(), n("/data/Pics"));
  EXPECT_TRUE(fake.PathExists("Index.HTM"));
  EXPECT_TRUE(fake.ProbeOpen());
  EXPECT_FALSE(fake.PathExists(n("/data/Pics/TOUR000.HTM")));
  EXPECT_EQ(fake.SetCurrentDir(n("/nope")), kFileNotFound);
  EXPECT_EQ(fake.SetCurrentDir(n("/nope/x")), kPathNotFound);
  EXPECT_EQ(fake.SetCurrentDir(n("..")), kOk);
  EXPECT_EQ(fake.GetCurrentDir(), n("/data"));
  EXPECT_EQ(fake.SetCurrentDir(n("/")), kOk);
  EXPECT_EQ(fake.GetCurrentDir(), n("/"));
  EXPECT_EQ(fake.Subfolders(n("/")), std::vector<std::string>{"data"});
  fake.DenyEnter(n("/data"));
  EXPECT_EQ(fake.SetCurrentDir(n("/data")), kAccessDenied);
  // A folder named with a trail byte 0x5C is one folder, not two.
  const std::string soft = "\x83\x5C";  // ソ
  fake.AddFolder(n("/x/") + soft);
  EXPECT_EQ(fake.SetCurrentDir(n("/x/") + soft), kOk);
  EXPECT_EQ(fake.GetCurrentDir(), n("/x/") + soft);
  EXPECT_EQ(fake.Subfolders(n("/x")), std::vector<std::string>{soft});
}

INSTANTIATE_TEST_SUITE_P(BothSystems, FakeForms,
                         ::testing::Values(std::pair<char, const char*>{'/', "/"},
                                           std::pair<char, const char*>{'\\', "C:\\"}));

}  // namespace
}  // namespace rukt::platform
