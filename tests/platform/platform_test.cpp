#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/command_line.h"
#include "platform/fake_platform.h"
#include "platform/path_testing.h"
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
       "a\xEC\x82\xAC"
       "c",
       true},  // ? is one whole character, 사
      {"a??c",
       "a\xF0\x9F\x8C\xB8"
       "c",
       false},  // 🌸 is one, too
      {"a?c",
       "a\xFF"
       "c",
       true},                                 // as is a byte that starts none
      {"CAF\xC3\x89", "caf\xC3\xA9", false},  // only ASCII letters fold
      {"*", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchPattern(c.pattern, c.name), c.match) << c.pattern;
}

TEST(Paths, JoinAndCompareAsTheSystemsNames) {
  EXPECT_EQ("C:\\x"_p.Join("y"_p, '\\'), "C:\\x\\y");
  EXPECT_EQ("C:\\"_p.Join("y"_p, '\\'), "C:\\y");
  EXPECT_EQ("/"_p.Join("y"_p, '/'), "/y");
  EXPECT_EQ(""_p.Join("y"_p, '/'), "y");
  EXPECT_EQ("/a"_p.Join(Path(), '/'), "/a/");
  EXPECT_TRUE("C:\\"_p.EndsWith('\\'));
  EXPECT_FALSE("/a"_p.EndsWith('/'));
  EXPECT_TRUE("/Data/PICS"_p.EqualsIgnoreCase("/data/pics"_p));
  EXPECT_FALSE("/caf\xC3\xA9"_p.EqualsIgnoreCase("/CAF\xC3\x89"_p));
  EXPECT_EQ("/S "_p + "/a b"_p, "/S /a b");
}

TEST(Paths, ProgramNamesComeFromCP932ByTheGeneratorsRule) {
  EXPECT_EQ(Path::FromCp932("RUKT.CFG"), "RUKT.CFG");
  EXPECT_EQ(Path::FromCp932("\x8e\xca\x90\x5e.HTM"), "\xE5\x86\x99\xE7\x9C\x9F.HTM");  // 写真
  EXPECT_EQ(Path::FromCp932("ab\x8e"), "ab_");  // a lead byte cut off
}

TEST(Paths, ShownTextIsValidUtf8) {
  struct Case {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"Caf\xC3\xA9 \xF0\x9F\x8C\xB8", "Caf\xC3\xA9 \xF0\x9F\x8C\xB8"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC3", "\xEF\xBF\xBD"},                                                  // cut off
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                                  // overlong "/"
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},                  // a surrogate
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(ValidUtf8(c.bytes), c.shown) << c.bytes;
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
  EXPECT_EQ(ShownAll(fake.Subfolders(Path::FromUtf8(n("/")))), std::vector<std::string>{"data"});
  fake.DenyEnter(n("/data"));
  EXPECT_EQ(fake.SetCurrentDir(n("/data")), kAccessDenied);
  // A name CP932 cannot hold is a folder like any other.
  const std::string name = "\xC3\x9Cn\xC3\xAF 写真 🌸 사진";
  fake.AddFolder(n("/x/") + name);
  EXPECT_EQ(fake.SetCurrentDir(n("/x/") + name), kOk);
  EXPECT_EQ(fake.GetCurrentDir(), n("/x/") + name);
  EXPECT_EQ(ShownAll(fake.Subfolders(Path::FromUtf8(n("/x")))), std::vector<std::string>{name});
}

INSTANTIATE_TEST_SUITE_P(BothSystems, FakeForms,
                         ::testing::Values(std::pair<char, const char*>{'/', "/"},
                                           std::pair<char, const char*>{'\\', "C:\\"}));

}  // namespace
}  // namespace rukt::platform
