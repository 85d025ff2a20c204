#include "run/composition.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/path_testing.h"
#include "support/path_forms.h"
#include "text/cp932.h"

namespace rukt::run {
namespace {

using platform::operator""_p;

settings::GeneratorSettings Defaults() {
  auto s = settings::ZeroSettings();
  settings::FillDefaults(s);
  return s;
}

struct Case {
  const char* what;
  std::function<void(settings::GeneratorSettings&)> change;
  std::string target;
  std::string line;
  std::string primary;
};

TEST(Compose, LinesAndPrimaryPages) {
  using S = settings::GeneratorSettings;
  const Case cases[] = {
      {"defaults", [](S&) {}, "", "Index /P100 /M /R /L /S2 /C ", "Index.HTM"},
      {"ring with Japanese date",
       [](S& s) {
         s.StarLinks = 0;
         s.DateMode = 'j';
       },
       "/pics/", "/t /A1 /C ", "/pics/TOUR000.HTM"},
      {"split photos",
       [](S& s) {
         s.OutputName.Set("Photos");
         s.FileTypeCode.Set("GRA");
         s.SplitFiles = 1;
         s.RowsPerFile.Set("10");
         s.ThumbSize.Set("120");
         s.ScaleBoth = 0;
         s.AbsoluteRefs = 1;
         s.LineBreaks = 0;
         s.Titles = 1;
         s.SetThumbsPerRow(4);
         s.DateMode = 'u';
         s.Centering = 0;
         s.ImageInfo = 1;
       },
       "/pics", "Photos GRA /D10 /P120 /Q /S4 /A2 /I ", "/pics/Phot000.HTM"},
      {"no thumbnails, empty name, all files",
       [](S& s) {
         s.Thumbnails = 0;
         s.OutputName.Set("");
         s.FileTypeCode.Set("ALL");
       },
       "", " ALL /M /R /L /C ", ".HTM"},
      {"negative per row", [](S& s) { s.SetThumbsPerRow(-1); }, "", "Index /P100 /M /R /L /S-1 /C ",
       "Index.HTM"},
      {"flags holding 2 count as off",
       [](S& s) {
         s.ScaleBoth = 2;
         s.LineBreaks = 2;
         s.Thumbnails = 2;
         s.Centering = 2;
         s.SplitFiles = 2;
         s.AbsoluteRefs = 2;
         s.StarLinks = 2;
       },
       "", "Index ", "Index.HTM"},
      {"three-byte name, split",
       [](S& s) {
         s.OutputName.Set("abc");
         s.SplitFiles = 1;
       },
       "/x", "abc /D5 /P100 /M /R /L /S2 /C ", "/x/abc000.HTM"},
      {"double-byte name, split: four bytes",
       [](S& s) {
         s.OutputName.Set("\x83\x5C\x83\x74\x83\x40");  // ソファ
         s.SplitFiles = 1;
       },
       "", "\x83\x5C\x83\x74\x83\x40 /D5 /P100 /M /R /L /S2 /C ", "ソフ000.HTM"},
      {"odd cut through a double-byte character: the cut byte is the file's \"_\"",
       [](S& s) {
         s.OutputName.Set("a\x83\x5C\x83\x74");
         s.SplitFiles = 1;
       },
       "", "a\x83\x5C\x83\x74 /D5 /P100 /M /R /L /S2 /C ", "aソ_000.HTM"},
      {"folder CP932 cannot hold", [](S&) {}, "/x/사진 🌸", "Index /P100 /M /R /L /S2 /C ",
       "/x/사진 🌸/Index.HTM"},
      {"blank inside texts goes in unchanged",
       [](S& s) {
         s.OutputName.Set("a b");
         s.FileTypeCode.Set("x y");
       },
       "/", "a b x y /P100 /M /R /L /S2 /C ", "/a b.HTM"},
  };
  for (const auto& form : testing::kPathForms) {
    for (const auto& c : cases) {
      auto s = Defaults();
      c.change(s);
      Composition result =
          Compose(s, platform::Path::FromUtf8(testing::InForm(form, c.target)), form.delimiter);
      EXPECT_EQ(result.ParameterLine, c.line) << c.what << " " << form.name;
      EXPECT_EQ(result.PrimaryPage, testing::InForm(form, c.primary)) << c.what << " " << form.name;
    }
  }
}

TEST(PagePath, OneDelimiterUnlessTheFolderEndsWithOne) {
  const std::string soft = "사진";
  struct PathCase {
    std::string folder;
    char delimiter;
    std::string path;
  } cases[] = {
      {"", '\\', "Index.HTM"},
      {"C:\\", '\\', "C:\\Index.HTM"},
      {"C:\\pics", '\\', "C:\\pics\\Index.HTM"},
      {"C:\\pics\\", '\\', "C:\\pics\\Index.HTM"},
      {"C:\\" + soft, '\\', "C:\\" + soft + "\\Index.HTM"},
      {"/", '/', "/Index.HTM"},
      {"/" + soft, '/', "/" + soft + "/Index.HTM"},
      {"pics", '/', "pics/Index.HTM"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PagePath(platform::Path::FromUtf8(c.folder), "Index.HTM"_p, c.delimiter), c.path);
}

TEST(Compose, ProbePagesDoNotDependOnTheForm) {
  auto s = Defaults();
  s.OutputName.Set("Photos");
  for (std::uint8_t star : {0, 1}) {
    s.StarLinks = star;
    Composition result = Compose(s, "C:\\pics"_p, '\\');
    EXPECT_EQ(result.ProbePage[0], "C:\\pics\\Photos.HTM");
    EXPECT_EQ(result.ProbePage[1], "C:\\pics\\TOUR000.HTM");
    EXPECT_EQ(result.ProbePage[2], "C:\\pics\\Phot000.HTM");
  }
}

TEST(Compose, LongestStarLineStaysWithinItsBound) {
  auto s = Defaults();
  s.OutputName.Set("123456789");
  s.FileTypeCode.Set("abcd");
  s.SplitFiles = 1;
  s.RowsPerFile.Set("1234");
  s.ThumbSize.Set("123456");
  s.Titles = 1;
  s.SetThumbsPerRow(-32768);
  s.DateMode = 'j';
  s.ImageInfo = 1;
  EXPECT_EQ(Compose(s, platform::Path(), '/').ParameterLine.size(), 62u);
}

}  // namespace
}  // namespace rukt::run
