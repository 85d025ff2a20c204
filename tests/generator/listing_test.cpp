#include "generator/listing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support.h"

namespace rukt::generator {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

TEST(NaturalOrder, NumbersByValueLettersWithoutCase) {
  std::vector<std::string> names = {"img10.jpg", "IMG11.jpg", "img2.jpg", "b.txt",    "A.txt",
                                    "img02.jpg", "x9y10",     "x9y9",     "写真.png", "z.txt"};
  std::sort(names.begin(), names.end(), NaturalLess);
  std::vector<std::string> expected = {"A.txt",     "b.txt", "img02.jpg", "img2.jpg", "img10.jpg",
                                       "IMG11.jpg", "x9y9",  "x9y10",     "z.txt",    "写真.png"};
  EXPECT_EQ(names, expected);
  EXPECT_FALSE(NaturalLess("a", "a"));
}

TEST(Extensions, CompareWholeAndWithoutCase) {
  struct Case {
    const char* name;
    const char* extension;
    bool expected;
  } cases[] = {
      {"a.JPG", "jpg", true},   {"a.jpeg", "jpe", false},   {"a.jpe", "jpeg", false},
      {"a.tar.gz", "gz", true}, {"a.tar.gz", "tar", false}, {"jpg", "jpg", false},
      {"a.Htm", "HTM", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasExtension(c.name, c.extension), c.expected) << c.name << " " << c.extension;
  }
}

class ListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name :
         {"a.htm", "b.HTML", "c.txt", "d.JPG", "e.jpeg", "f.gif", "g.png", "h.doc", "i.jpe",
          "j.webp", "RUKT.CFG", "ruk.exe", "Ruk.Exe", ".hidden.jpg"}) {
      WriteBytes(folder_ / name, "x");
    }
    WriteBytes(folder_ / "old.HTM",
               "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
               "<meta name=\"generator\" content=\"ruk.exe 1.0\">\n");
    std::filesystem::create_directory(folder_ / "sub");
    std::filesystem::create_directory(folder_ / "ruk_thumbs");
    std::filesystem::create_directory(folder_ / ".git");
  }

  std::vector<std::string> List(const std::string& type_code) {
    ListingRules rules;
    rules.type_code = type_code;
    rules.is_page_name = [](std::string_view name) { return name == "Index.HTM"; };
    std::vector<Entry> entries;
    SystemError error;
    EXPECT_TRUE(ListFolder(folder_.path(), rules, &entries, &error)) << error.text;
    std::vector<std::string> names;
    for (const Entry& e : entries) names.push_back(e.name);
    return names;
  }

  TempFolder folder_;
};

TEST_F(ListingTest, TypeCodes) {
  std::vector<std::string> images = {"d.JPG", "e.jpeg", "f.gif", "g.png"};
#ifdef RUKT_HAVE_WEBP
  images.push_back("j.webp");
#endif
  struct Case {
    std::string code;
    std::vector<std::string> expected;
  } cases[] = {
      {"", {"a.htm", "b.HTML", "c.txt", "d.JPG", "e.jpeg", "f.gif", "g.png"}},
      {"GRA", images},
      {"gra", images},
      {"DOC", {"h.doc"}},
      {"jpe", {"i.jpe"}},
      {"ALL",
       {"a.htm", "b.HTML", "c.txt", "d.JPG", "e.jpeg", "f.gif", "g.png", "h.doc", "i.jpe", "j.webp",
        "sub"}},
  };
  for (const Case& c : cases) EXPECT_EQ(List(c.code), c.expected) << "type " << c.code;
}

TEST_F(ListingTest, OwnPagesAreRecognisedByTheirMarkNotTheirName) {
  WriteBytes(folder_ / "Index.HTM", "<p>a page of the user's</p>");  // about to be replaced
  WriteBytes(folder_ / "notes.htm", "<p>no mark</p>");
  auto names = List("");
  EXPECT_EQ(std::count(names.begin(), names.end(), "old.HTM"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Index.HTM"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "notes.htm"), 1);
}

TEST_F(ListingTest, KindsSizesAndFolders) {
  ListingRules rules;
  rules.type_code = "ALL";
  std::vector<Entry> entries;
  SystemError error;
  ASSERT_TRUE(ListFolder(folder_.path(), rules, &entries, &error));
  auto find = [&](const std::string& name) {
    return *std::find_if(entries.begin(), entries.end(),
                         [&](const Entry& e) { return e.name == name; });
  };
  EXPECT_EQ(find("d.JPG").kind, EntryKind::kImage);
  EXPECT_EQ(find("c.txt").kind, EntryKind::kFile);
  EXPECT_EQ(find("c.txt").size, 1u);
  EXPECT_EQ(find("sub").kind, EntryKind::kFolder);
}

TEST(Listing, MissingFolderIsAnError) {
  std::vector<Entry> entries;
  SystemError error;
  EXPECT_FALSE(ListFolder("/nonexistent/ruk-test", ListingRules{}, &entries, &error));
  EXPECT_FALSE(error.text.empty());
  EXPECT_EQ(error.cause, SystemCause::kNotFound) << error.code;
}

}  // namespace
}  // namespace rukt::generator
