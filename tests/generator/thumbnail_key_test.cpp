#include "generator/thumbnail_key.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "generator/files.h"
#include "generator/image.h"
#include "generator/thumbnails.h"
#include "support.h"

namespace rukt::generator {
namespace {

using testing::JpegBytes;
using testing::QuadrantImage;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

// The reference vector of SipHash-2-4: key 00..0f, message 00..0e.
TEST(ThumbnailKey, DigestIsSipHash) {
  const ThumbnailKey key{0x0706050403020100ull, 0x0f0e0d0c0b0a0908ull};
  std::string message;
  for (char c = 0; c < 15; ++c) message += c;
  EXPECT_EQ(KeyedDigest(key, message), 0xa129ca6149be45e5ull);
  EXPECT_EQ(KeyedDigest(key, ""), 0x726fdb47dd0e0e31ull);
}

TEST(ThumbnailKey, MadeOnceKeptAndReplacedWhenItIsNoKey) {
  TempFolder home;
  const std::filesystem::path folder = home / "state" / "rukt";
  std::string warning;
  ThumbnailKey first = LoadThumbnailKey(folder, &warning);
  EXPECT_EQ(warning, "");
  const std::filesystem::path file = folder / std::string(kThumbnailKeyName);
  EXPECT_EQ(ReadBytes(file).size(), 33u);
#ifndef _WIN32
  EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
#endif
  EXPECT_EQ(LoadThumbnailKey(folder, &warning), first);
  EXPECT_NE(first, ThumbnailKey{});
  // Another user, or the same after the file went: another key.
  TempFolder other;
  EXPECT_NE(LoadThumbnailKey(other / "rukt", &warning), first);
  WriteBytes(file, "not a key\n");
  ThumbnailKey fresh = LoadThumbnailKey(folder, &warning);
  EXPECT_NE(fresh, first);
  EXPECT_EQ(LoadThumbnailKey(folder, &warning), fresh);
  // No place for it: a key for this run, and a word on why.
  WriteBytes(home / "blocked", "a file where the folder would be");
  LoadThumbnailKey(home / "blocked" / "rukt", &warning);
  EXPECT_NE(warning, "");
  LoadThumbnailKey(std::nullopt, &warning);
  EXPECT_NE(warning, "");
}

// A thumbnail names no device, file number, size nor time; a run under another key makes
// it again, once.
TEST(ThumbnailKey, ThumbnailsRecordOnlyDigestsAndAnotherKeyMakesThemAgainOnce) {
  TempFolder folder;
  WriteBytes(folder / "p.jpg", JpegBytes(QuadrantImage(120, 80)));
  const ThumbnailKey mine{1, 2};
  const ThumbnailKey theirs{3, 4};
  auto gather = [&](const ThumbnailKey& key) {
    GatherRequest request;
    request.folder = folder.path();
    request.thumbnails = ThumbnailSettings{20, false};
    request.key = &key;
    std::vector<ImageFacts> facts;
    SystemError error;
    EXPECT_TRUE(GatherImages(request, {{"p.jpg", 0}}, &facts, &error)) << error.text;
    EXPECT_EQ(facts.at(0).thumbnail, "p.jpg.20.jpg");
  };
  const std::filesystem::path thumbnail = folder / "ruk_thumbs" / "p.jpg.20.jpg";
  auto made = [&] {
    SystemError error;
    auto held = Folder::Open(folder / "ruk_thumbs", &error);
    return StatAt(*held, "p.jpg.20.jpg")->stamp.file_id;
  };
  gather(mine);
  const std::string bytes = ReadBytes(thumbnail);
  std::string comment = ReadComment({reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     std::min<std::size_t>(bytes.size(), 4096)});
  ASSERT_TRUE(comment.starts_with("ruk source ")) << comment;
  SystemError error;
  auto source_folder = Folder::Open(folder.path(), &error);
  const FileStamp source = StatAt(*source_folder, "p.jpg")->stamp;
  char hex[17];
  for (std::uint64_t fact : {source.volume, source.file_id}) {
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(fact));
    EXPECT_EQ(comment.find(hex), std::string::npos) << comment;
  }
  EXPECT_EQ(comment.find(std::to_string(source.size)), std::string::npos) << comment;
  EXPECT_EQ(comment.find(std::to_string(source.mtime_ns / 1'000'000'000)), std::string::npos)
      << comment;

  const auto first = made();
  gather(mine);
  EXPECT_EQ(made(), first);  // current: kept
  gather(theirs);
  const auto second = made();
  EXPECT_NE(second, first);  // another's: made again
  gather(theirs);
  EXPECT_EQ(made(), second);  // and then kept
}

}  // namespace
}  // namespace rukt::generator
