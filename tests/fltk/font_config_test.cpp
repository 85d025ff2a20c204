#include "fltk/font_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace rukt::fltk {
namespace {

constexpr const char* kFamily = "IPAPGothic";

// What decides how a face is drawn once matched.
std::string Rendering(FcConfig* config, const char* request) {
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(request));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return "no match";
  FcObjectSet* keep = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_ANTIALIAS, FC_HINTING, FC_HINT_STYLE,
                                       FC_AUTOHINT, FC_RGBA, FC_LCD_FILTER, FC_EMBOLDEN,
                                       FC_MATRIX, FC_EMBEDDED_BITMAP, FC_PIXEL_SIZE, nullptr);
  FcPattern* filtered = FcPatternFilter(match, keep);
  FcChar8* text = FcNameUnparse(filtered);
  std::string rendering = reinterpret_cast<char*>(text);
  FcStrFree(text);
  FcPatternDestroy(filtered);
  FcObjectSetDestroy(keep);
  FcPatternDestroy(match);
  return rendering;
}

TEST(QuickFontConfig, DrawsTheWindowsFacesAsTheWholeConfiguration) {
  FcConfig* full = FcInitLoadConfigAndFonts();
  ASSERT_NE(full, nullptr);
  if (!FamilyInstalled(full, kFamily)) {
    FcConfigDestroy(full);
    GTEST_SKIP() << kFamily << " is not installed";
  }
  FcConfig* quick = CreateQuickConfig(SystemQuickConfigPlaces(), kFamily);
  ASSERT_NE(quick, nullptr);
  // The labels, Label5's synthetic bold italic, and a bold face.
  for (const char* request : {"IPAPGothic:pixelsize=12", "IPAPGothic:pixelsize=15:bold:italic",
                              "IPAPGothic:pixelsize=12:bold"}) {
    SCOPED_TRACE(request);
    std::string expected = Rendering(full, request);
    EXPECT_NE(expected.find("ipagp"), std::string::npos) << expected;
    EXPECT_EQ(Rendering(quick, request), expected);
  }
  FcConfigDestroy(quick);
  FcConfigDestroy(full);
}

class QuickFontConfigPlaces : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("rukt_font_config_" + std::to_string(getpid()));
    std::filesystem::create_directories(root_ / "conf.d");
    std::filesystem::create_directories(root_ / "fonts");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  void AddConf(const std::string& name) {
    std::ofstream(root_ / "conf.d" / name) << "<fontconfig/>\n";
  }
  std::filesystem::path root_;
};

TEST_F(QuickFontConfigPlaces, TakesOnlyTheRenderingFilesInOrder) {
  for (const char* name : {"90-synthetic.conf", "45-latin.conf", "11-lcdfilter-default.conf",
                           "10-yes-antialias.conf", "10-hinting-slight.conf", "10-notes.txt",
                           "65-nonlatin.conf"}) {
    AddConf(name);
  }
  std::string missing = (root_ / "absent").string();
  std::string text = QuickConfigText(
      {{(root_ / "fonts").string(), missing}, (root_ / "conf.d").string(), "/etc/fonts/local.conf"});
  std::string conf_d = (root_ / "conf.d/").string();
  std::size_t hinting = text.find(conf_d + "10-hinting-slight.conf");
  std::size_t antialias = text.find(conf_d + "10-yes-antialias.conf");
  std::size_t lcd = text.find(conf_d + "11-lcdfilter-default.conf");
  std::size_t synthetic = text.find(conf_d + "90-synthetic.conf");
  ASSERT_NE(hinting, std::string::npos) << text;
  ASSERT_NE(synthetic, std::string::npos) << text;
  EXPECT_LT(hinting, antialias);
  EXPECT_LT(antialias, lcd);
  EXPECT_LT(lcd, synthetic);
  for (const char* left_out : {"45-latin", "65-nonlatin", "10-notes.txt"}) {
    EXPECT_EQ(text.find(left_out), std::string::npos) << left_out;
  }
  EXPECT_NE(text.find("<dir>" + (root_ / "fonts").string() + "</dir>"), std::string::npos);
  EXPECT_EQ(text.find(missing), std::string::npos);
  EXPECT_NE(text.find("prefix=\"xdg\">fontconfig/fonts.conf"), std::string::npos);
}

TEST_F(QuickFontConfigPlaces, RefusesWhenTheFamilyIsNotThere) {
  // An empty font folder: the whole configuration must be read instead.
  EXPECT_EQ(CreateQuickConfig({{(root_ / "fonts").string()}, (root_ / "conf.d").string(), ""},
                              kFamily),
            nullptr);
}

}  // namespace
}  // namespace rukt::fltk
