// The one set of causes the system's failures are said with on the channel.
#include "generator/causes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

namespace rukt::generator {
namespace {

TEST(Causes, ErrnoValuesMapToTheirCauseAndTheRestToOther) {
  struct Case {
    int err;
    SystemCause cause;
  };
  const Case cases[] = {
      {EACCES, SystemCause::kPermission},
      {EPERM, SystemCause::kPermission},
      {EROFS, SystemCause::kReadOnly},
      {ENOSPC, SystemCause::kNoSpace},
      {ENOENT, SystemCause::kNotFound},
      {EISDIR, SystemCause::kIsFolder},
      {ENOTDIR, SystemCause::kNotFolder},
      {ENAMETOOLONG, SystemCause::kNameTooLong},
      {EBUSY, SystemCause::kInUse},
      {EMFILE, SystemCause::kTooManyOpen},
      {ENFILE, SystemCause::kTooManyOpen},
      {EXDEV, SystemCause::kOther},
      {0, SystemCause::kOther},
  };
  for (const Case& c : cases) EXPECT_EQ(CauseOfErrno(c.err), c.cause) << c.err;
  EXPECT_EQ(CauseOf(std::make_error_code(std::errc::permission_denied)), SystemCause::kPermission);
}

TEST(Causes, EachHasItsOwnJapaneseAndOtherNamesItsNumber) {
  std::set<std::string> texts;
  for (int i = 0; i <= static_cast<int>(SystemCause::kOther); ++i) {
    std::string text = CauseText(static_cast<SystemCause>(i), 18);
    EXPECT_TRUE(texts.insert(text).second) << text;
    for (char c : text) EXPECT_FALSE(c >= 'A' && c <= 'z') << text;  // no English
  }
  EXPECT_EQ(CauseText(SystemCause::kOther, 18), "エラー番号 18");
}

TEST(Causes, TheMessageNamesWhatFailedWhereAndWhy) {
  SystemError error{"cannot replace /p/Index.HTM: Permission denied", "/p/Index.HTM",
                    SystemCause::kPermission, EACCES};
  EXPECT_EQ(JapaneseMessage("ページを書き込めません", error),
            "ページを書き込めません: /p/Index.HTM（権限がありません）");
  error.path.clear();
  EXPECT_EQ(JapaneseMessage("作業フォルダーがわかりません", error),
            "作業フォルダーがわかりません（権限がありません）");
}

}  // namespace
}  // namespace rukt::generator
