#include "run/composition.h"

#include "protocol/pages.h"
#include "text/cp932.h"

namespace rukt::run {

platform::Path PagePath(const platform::Path& target_folder, const platform::Path& page_name,
                        char delimiter) {
  // A bare page name stays bare: it is looked for in the working directory.
  if (target_folder.empty()) return page_name;
  return target_folder.Join(page_name, delimiter);
}

Composition Compose(const settings::GeneratorSettings& s, const platform::Path& target_folder,
                    char delimiter) {
  std::string line = s.OutputName.Get() + " ";
  std::string type_code = s.FileTypeCode.Get();
  line += type_code;
  if (!type_code.empty()) line += " ";
  if (s.StarLinks == 0) {
    line = "/t ";
  } else {
    if (s.SplitFiles == 1) line += "/D" + s.RowsPerFile.Get() + " ";
    if (s.Thumbnails == 1) line += "/P" + s.ThumbSize.Get() + " ";
    if (s.ScaleBoth == 1) line += "/M ";
    if (s.AbsoluteRefs == 0) line += "/R ";
    if (s.LineBreaks == 1) line += "/L ";
    if (s.Titles == 1) line += "/Q ";
    std::string per_row = std::to_string(s.ThumbsPerRow());
    if (s.Thumbnails == 1) line += "/S" + per_row + " ";
  }
  if (s.DateMode == 'j') line += "/A1 ";
  if (s.DateMode == 'u') line += "/A2 ";
  if (s.Centering == 1) line += "/C ";
  if (s.ImageInfo == 1) line += "/I ";

  Composition result;
  result.ParameterLine = line;
  std::string name = s.OutputName.Get();
  // The pages are named by the generator's rules, and looked for and opened here by the
  // file's name: a split name cut through a double-byte character ends in "_" there as here.
  auto page = [&](const std::string& file_name) {
    return PagePath(target_folder, platform::Path::FromUtf8(file_name), delimiter);
  };
  result.ProbePage[0] = page(protocol::StarPageName(text::ToFileName(name)));
  result.ProbePage[1] = page(protocol::NumberedPageName(protocol::kTourPrefix, 0));
  result.ProbePage[2] = page(protocol::NumberedPageName(protocol::SplitPrefix(name), 0));
  if (s.StarLinks == 0)
    result.PrimaryPage = result.ProbePage[1];
  else if (s.SplitFiles == 1)
    result.PrimaryPage = result.ProbePage[2];
  else
    result.PrimaryPage = result.ProbePage[0];
  return result;
}

}  // namespace rukt::run
