#include "generator/listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "generator/files.h"
#include "support.h"

namespace rukt::generator {
namespace {

using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;
using testing::WriteSparseFile;

constexpr std::string_view kMarkedHead =
    "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"generator\" content=\"ruk.exe 1.3.0\">\n";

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

// Pages of ours are only ever named *.HTM, so no other name is opened to look for the mark.
TEST_F(ListingTest, OnlyNamesOfTheRunsPagesAreReadForTheMark) {
  WriteBytes(folder_ / "kept.htm", kMarkedHead);
  WriteBytes(folder_ / "kept.HTML", kMarkedHead);
  WriteBytes(folder_ / "Other.HTM", kMarkedHead);
  auto names = List("");
  EXPECT_EQ(std::count(names.begin(), names.end(), "kept.htm"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "kept.HTML"), 1);
  EXPECT_EQ(std::count(names.begin(), names.end(), "Other.HTM"), 0);
}

// Sizes and times are looked up only for the entries asked for; kinds never depend on it.
TEST_F(ListingTest, SizesOnlyWhereAskedAndOneSortByGroupThenName) {
  WriteBytes(folder_ / "c.txt", "three");
  WriteBytes(folder_ / "d.JPG", "four");
  struct Case {
    bool images;
    bool others;
    std::uintmax_t image_size;
    std::uintmax_t file_size;
  } cases[] = {{true, true, 4, 5}, {true, false, 4, 0}, {false, true, 0, 5}, {false, false, 0, 0}};
  for (const Case& c : cases) {
    ListingRules rules;
    rules.type_code = "ALL";
    rules.stamp_images = c.images;
    rules.stamp_others = c.others;
    // Images first, then folders, then the rest: not an order names alone would give.
    rules.group = [](const Entry& e) {
      return e.kind == EntryKind::kImage ? 0 : e.kind == EntryKind::kFolder ? 1 : 2;
    };
    std::vector<Entry> entries;
    SystemError error;
    ASSERT_TRUE(ListFolder(folder_.path(), rules, &entries, &error)) << error.text;
    std::vector<std::string> names;
    for (const Entry& e : entries) names.push_back(e.name);
    std::vector<std::string> expected = {"d.JPG",  "e.jpeg", "f.gif", "g.png", "sub",   "a.htm",
                                         "b.HTML", "c.txt",  "h.doc", "i.jpe", "j.webp"};
#ifdef RUKT_HAVE_WEBP
    expected.erase(std::find(expected.begin(), expected.end(), "j.webp"));
    expected.insert(expected.begin() + 4, "j.webp");
#endif
    EXPECT_EQ(names, expected);
    auto find = [&](const std::string& name) {
      return *std::find_if(entries.begin(), entries.end(),
                           [&](const Entry& e) { return e.name == name; });
    };
    EXPECT_EQ(find("d.JPG").size, c.image_size);
    EXPECT_EQ(find("c.txt").size, c.file_size);
    EXPECT_EQ(find("sub").kind, EntryKind::kFolder);
    EXPECT_EQ(find("c.txt").mtime_ns != 0, c.others);
  }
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

TEST(ContentDigest, TheSameWhateverPiecesTheBytesComeIn) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += static_cast<char>('a' + (i * 7) % 26);
  const std::uint64_t whole = ContentDigest(text);
  for (std::size_t piece = 1; piece <= 17; ++piece) {
    ContentDigester digester;
    for (std::size_t at = 0; at < text.size(); at += piece) digester.Add(text.substr(at, piece));
    EXPECT_EQ(digester.Value(), whole) << "pieces of " << piece;
  }
  // Any one byte changed, or one more byte, changes it.
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::string changed = text;
    changed[at] = static_cast<char>(changed[at] ^ 1);
    EXPECT_NE(ContentDigest(changed), whole) << at;
  }
  EXPECT_NE(ContentDigest(text + '\0'), whole);
  EXPECT_NE(ContentDigest(""), ContentDigest(std::string(1, '\0')));
}

// A page is read a piece at a time, and of a file past the limit only its head.
TEST(OwnPages, AreReadInPiecesUpToTheLimit) {
  TempFolder folder;
  const std::uint64_t limit = std::uint64_t{8} << 20;
  struct Case {
    const char* what;
    std::string head;
    std::uint64_t size;
    OwnPageRead read;
  } cases[] = {
      {"a small page", std::string(kMarkedHead) + "<p>x</p>", 0, OwnPageRead::kRead},
      {"several pieces", std::string(kMarkedHead), 3 * kOwnPagePiece + 5, OwnPageRead::kRead},
      {"pieces to the limit", std::string(kMarkedHead), limit, OwnPageRead::kRead},
      {"past the limit", std::string(kMarkedHead), limit + 1, OwnPageRead::kTooLarge},
      {"of 64 GiB", std::string(kMarkedHead), std::uint64_t{64} << 30, OwnPageRead::kTooLarge},
      {"no mark", "<p>mine</p>", 3 * kOwnPagePiece, OwnPageRead::kNotOurs},
      {"the mark too far in", std::string(1100, ' ') + std::string(kMarkedHead), 0,
       OwnPageRead::kNotOurs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::path path = folder / "page.htm";
    WriteSparseFile(path, c.head, std::max<std::uint64_t>(c.size, c.head.size()));
    std::string error;
    UniqueFd fd = OpenRegular(path, &error);
    ASSERT_TRUE(fd) << error;
    std::uint64_t taken = 0;
    std::size_t largest = 0;
    ContentDigester digester;
    OwnPageRead read = ReadOwnPage(fd.get(), limit, [&](std::string_view piece) {
      taken += piece.size();
      largest = std::max(largest, piece.size());
      digester.Add(piece);
    });
    EXPECT_EQ(read, c.read);
    EXPECT_LE(largest, kOwnPagePiece);
    if (c.read == OwnPageRead::kRead) {
      EXPECT_EQ(taken, std::filesystem::file_size(path));
      EXPECT_EQ(digester.Value(), ContentDigest(ReadBytes(path)));
    } else {
      EXPECT_EQ(taken, 0u);
    }
  }
}

// Under a name of the series a file with our mark is ours, however large; only those the
// run can read whole are known well enough to be left as they are.
TEST(OwnPages, SeriesPagesOfAnySizeAreOursWithADigestWhenSmallEnough) {
  TempFolder folder;
  const std::string small = std::string(kMarkedHead) + "<p>x</p>\n";
  WriteBytes(folder / "TOUR001.HTM", small);
  WriteSparseFile(folder / "TOUR002.HTM", kMarkedHead, 3 * kOwnPagePiece);
  WriteSparseFile(folder / "TOUR003.HTM", kMarkedHead, std::uint64_t{64} << 30);
  WriteSparseFile(folder / "TOUR004.HTM", "<p>mine</p>", std::uint64_t{64} << 30);
  ListingRules rules;
  rules.is_series_name = [](std::string_view name) { return name.starts_with("TOUR"); };
  SystemError error;
  auto opened = Folder::Open(folder.path(), &error);
  ASSERT_TRUE(opened) << error.text;
  std::vector<Entry> entries;
  SeriesFound series;
  ASSERT_TRUE(ListFolder(*opened, rules, &entries, &error, &series)) << error.text;
  std::sort(series.own.begin(), series.own.end(),
            [](const OwnPage& a, const OwnPage& b) { return a.name < b.name; });
  ASSERT_EQ(series.own.size(), 3u);
  EXPECT_EQ(series.own[0].name, "TOUR001.HTM");
  EXPECT_EQ(series.own[0].size, small.size());
  EXPECT_EQ(series.own[0].digest, ContentDigest(small));
  EXPECT_EQ(series.own[1].size, 3 * kOwnPagePiece);
  EXPECT_EQ(series.own[1].digest, ContentDigest(ReadBytes(folder / "TOUR002.HTM")));
  EXPECT_EQ(series.own[2].name, "TOUR003.HTM");
  EXPECT_EQ(series.own[2].size, std::uint64_t{64} << 30);
  EXPECT_FALSE(series.own[2].digest);
  EXPECT_EQ(series.foreign, std::vector<std::string>{"TOUR004.HTM"});
}

}  // namespace
}  // namespace rukt::generator
