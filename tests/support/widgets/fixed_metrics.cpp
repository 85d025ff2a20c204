#include "widgets/fixed_metrics.h"

namespace rukt::widgets {

void FixedMetrics::SetPixelsPerByte(FontRole role, int pixels) {
  switch (role) {
    case FontRole::kNormal:
      normal_ = pixels;
      break;
    case FontRole::kPath:
      path_ = pixels;
      break;
    case FontRole::kTitle:
    case FontRole::kHelpHeading:
    case FontRole::kHelpSubheading:
      title_ = pixels;
      break;
    case FontRole::kHelp:
    case FontRole::kHelpBold:
      normal_ = pixels;
      break;
  }
}

int FixedMetrics::PixelsPerByte(FontRole role) const {
  switch (role) {
    case FontRole::kPath:
      return path_;
    case FontRole::kTitle:
    case FontRole::kHelpHeading:
    case FontRole::kHelpSubheading:
      return title_;
    case FontRole::kNormal:
    case FontRole::kHelp:
    case FontRole::kHelpBold:
      break;
  }
  return normal_;
}

int FixedMetrics::TextWidth(std::string_view cp932, FontRole role) const {
  return static_cast<int>(cp932.size()) * PixelsPerByte(role);
}

int FixedMetrics::NameWidth(std::string_view utf8, FontRole role) const {
  return static_cast<int>(utf8.size()) * PixelsPerByte(role);
}

}  // namespace rukt::widgets
