#include "fltk/compose_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace rukt::fltk {
namespace {

TEST(ComposeCache, FolderFollowsTheUsersCacheHomeAndLeavesTheirOwnChoiceAlone) {
  struct Case {
    const char* what;
    ComposeCacheEnvironment environment;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"cache home", {nullptr, "/c", "/h", false}, "/c/rukt/compose"},
      {"home only", {nullptr, nullptr, "/h", false}, "/h/.cache/rukt/compose"},
      {"relative cache home is ignored", {nullptr, "c", "/h", false}, "/h/.cache/rukt/compose"},
      {"empty XCOMPOSECACHE is unset", {"", "/c", "/h", false}, "/c/rukt/compose"},
      {"the user's own folder", {"/mine", "/c", "/h", false}, std::nullopt},
      {"no home at all", {nullptr, nullptr, nullptr, false}, std::nullopt},
      {"relative home", {nullptr, nullptr, "h", false}, std::nullopt},
      {"root, for whom libX11 keeps none", {nullptr, "/c", "/h", true}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ComposeCacheFolder(c.environment), c.expected);
  }
}

TEST(ComposeCache, FolderIsMadePrivateAndAFileInTheWayIsRefused) {
  namespace fs = std::filesystem;
  testing::TempDir temp;
  std::string folder = temp.Path() + "/cache/rukt/compose";
  ASSERT_TRUE(MakeComposeCacheFolder(folder));
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  // Again, as on every later start.
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_write | fs::perms::others_write);
  ASSERT_TRUE(MakeComposeCacheFolder(folder));
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

  temp.Write("file", "x");
  std::string blocked = temp.Path() + "/file";
  EXPECT_FALSE(MakeComposeCacheFolder(blocked));
  EXPECT_FALSE(MakeComposeCacheFolder(blocked + "/compose"));
}

}  // namespace
}  // namespace rukt::fltk
