#pragma once
// Text metrics for tests: every byte is the same number of pixels wide, per font; the help's
// headings measure as the title font, its text as the window's.

#include <string_view>

#include "widgets/services.h"

namespace rukt::widgets {

class FixedMetrics : public TextMetrics {
 public:
  FixedMetrics() = default;
  FixedMetrics(int normal, int path, int title) : normal_(normal), path_(path), title_(title) {}

  void SetPixelsPerByte(FontRole role, int pixels);
  int PixelsPerByte(FontRole role) const;

  int TextWidth(std::string_view cp932, FontRole role) const override;
  int NameWidth(std::string_view utf8, FontRole role) const override;

 private:
  int normal_ = 6;
  int path_ = 6;
  int title_ = 8;
};

}  // namespace rukt::widgets
