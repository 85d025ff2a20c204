#include "fltk/compose_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

// Only a real folder of the user's own is used: through a link the mode and libX11's file
// would go to the folder it points to, and another's folder is not ours to change.
TEST(ComposeCache, ALinkOrAnotherUsersFolderIsNotUsed) {
  namespace fs = std::filesystem;
  testing::TempDir temp;
  fs::create_directories(temp / "elsewhere");
  fs::permissions(temp / "elsewhere", fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
  const fs::perms elsewhere_mode = fs::status(temp / "elsewhere").permissions();
  fs::create_directories(temp / "cache/rukt");
  fs::create_directory_symlink(temp / "elsewhere", temp / "cache/rukt/compose");
  EXPECT_FALSE(MakeComposeCacheFolder(temp / "cache/rukt/compose"));
  EXPECT_EQ(fs::status(temp / "elsewhere").permissions(), elsewhere_mode);

  fs::create_directories(temp / "dangling/rukt");
  fs::create_directory_symlink(temp / "gone", temp / "dangling/rukt/compose");
  EXPECT_FALSE(MakeComposeCacheFolder(temp / "dangling/rukt/compose"));
  EXPECT_FALSE(fs::exists(temp / "gone"));

  if (::geteuid() != 0) return;  // only root can give a folder to another user
  fs::create_directories(temp / "theirs/rukt/compose");
  fs::permissions(temp / "theirs/rukt/compose", elsewhere_mode);
  ASSERT_EQ(::chown((temp / "theirs/rukt/compose").c_str(), 65534, 65534), 0);
  EXPECT_FALSE(MakeComposeCacheFolder(temp / "theirs/rukt/compose"));
  EXPECT_EQ(fs::status(temp / "theirs/rukt/compose").permissions(), elsewhere_mode);
}

}  // namespace
}  // namespace rukt::fltk
