// The page names the run looks for against the ones the generator writes.
#include <gtest/gtest.h>

#include "generator/generator.h"
#include "run/composition.h"
#include "support/system_platform.h"
#include "support/temp_dir.h"
#include "text/cp932.h"

namespace rukt::run {
namespace {

// The pages the generator writes are the ones the probes find and the result button opens,
// also where the split name's fourth byte cuts a double-byte character.
TEST(Compose, PagesAreTheFilesTheGeneratorWrites) {
  const char* const names[] = {
      "\xEF\xBE\x8C\xE5\x86\x99\xE7\x9C\x9F",   // ﾌ写真
      "1\xE6\x9C\x88\xE3\x81\xAE\xE6\x97\x85",  // 1月の旅
      "\xE3\x82\xBD\xE3\x83\x95\xE3\x82\xA1",   // ソファ
      "Photos",
      "ab",
  };
  for (const char* utf8 : names) {
    auto s = settings::ZeroSettings();
    settings::FillDefaults(s);
    s.OutputName.Set(*text::FromUTF8(utf8));
    // The name as the launch hands it to the generator.
    const std::string given = text::ToFileName(s.OutputName.Get());
    const std::string split_page = generator::NumberedPageName(*generator::SplitPrefix(given), 0);
    const std::string star_page = generator::StarPageName(given);
    testing::TempDir dir;
    dir.Write(split_page, "");
    dir.Write(star_page, "");
    auto system = rukt::testing::SystemPlatform();
    for (std::uint8_t split : {1, 0}) {
      s.SplitFiles = split;
      Composition result = Compose(s, text::FromFileName(dir.Path()), system->Delimiter());
      const std::string& probed = result.ProbePage[split ? 2 : 0];
      EXPECT_EQ(result.PrimaryPage, probed) << utf8;
      EXPECT_TRUE(system->PathExists(probed)) << utf8 << " split " << int(split);
      EXPECT_EQ(text::ToFileName(system->ResolveCase(result.PrimaryPage)),
                dir / (split ? split_page : star_page))
          << utf8;
    }
  }
}

}  // namespace
}  // namespace rukt::run
