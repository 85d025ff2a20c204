#include "widgets/help_pane.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace rukt::widgets {

namespace {

constexpr int kMargin = 10;

FontRole RoleOf(int heading, bool bold) {
  if (heading == 1) return FontRole::kHelpHeading;
  if (heading == 2) return FontRole::kHelpSubheading;
  return bold ? FontRole::kHelpBold : FontRole::kHelp;
}

// The Japanese gothic's line, one pixel over its em, and a little lead under it.
int LineHeight(int heading) {
  if (heading == 1) return 18 + 1 + 4;
  if (heading == 2) return 15 + 1 + 4;
  return 13 + 1 + 3;
}

}  // namespace

std::vector<help::Block> LoadHelp(const platform::Path& file) {
  constexpr std::uintmax_t kMaxBytes = 1 << 20;
  const std::filesystem::path native(file.Native());
  std::error_code error;
  if (std::filesystem::is_regular_file(native, error) &&
      std::filesystem::file_size(native, error) <= kMaxBytes && !error) {
    std::ifstream in(native, std::ios::binary);
    std::string contents{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.is_open() && !in.bad()) return help::ParseHelp(contents);
  }
  return help::MissingHelp(file.Shown());
}

void HelpPane::SetBlocks(std::vector<help::Block> blocks) {
  blocks_ = std::move(blocks);
  placed_.clear();
  laid_out_width_ = -1;
  height_ = 0;
  top_ = 0;
}

int HelpPane::CharWidth(const TextMetrics& metrics, char32_t c, FontRole role) {
  auto [it, added] = widths_.try_emplace({c, role}, 0);
  if (added) it->second = metrics.NameWidth(help::ToUtf8(std::u32string(1, c)), role);
  return it->second;
}

void HelpPane::Layout(const TextMetrics& metrics, int field_width) {
  int width = std::max(1, field_width - 2 * kMargin);
  if (width == laid_out_width_) return;
  laid_out_width_ = width;
  placed_.clear();
  int y = kMargin;
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    const help::Block& block = blocks_[b];
    int line_height = LineHeight(block.heading);
    if (block.heading != 0 && b > 0) y += line_height / 2;  // a heading stands apart
    auto char_width = [&](char32_t c, bool bold) {
      return CharWidth(metrics, c, RoleOf(block.heading, bold));
    };
    for (const help::Line& line : help::Wrap(block, width, char_width)) {
      placed_.push_back({b, line, y});
      y += line_height;
    }
    y += line_height / 2;
  }
  height_ = y + kMargin;
}

int HelpPane::MaxScroll(int field_height) const { return std::max(0, height_ - field_height); }

bool HelpPane::ScrollTo(int top, int field_height) {
  int clamped = std::clamp(top, 0, MaxScroll(field_height));
  if (clamped == top_) return false;
  top_ = clamped;
  return true;
}

void HelpPane::Paint(Canvas& canvas, const Rect& field) const {
  canvas.FillRect(field, kWindow);
  canvas.PushClip(field);
  for (const Placed& placed : placed_) {
    const help::Block& block = blocks_[placed.block];
    int top = field.top + placed.y - top_;
    if (top + LineHeight(block.heading) < field.top || top > field.top + field.height) continue;
    // The text sits on the baseline two pixels above the line's foot.
    int text_top = top + (block.heading != 0 ? 2 : 1);
    Colour colour = block.heading != 0 ? kNavy : kWindowText;
    int pen = field.left + kMargin;
    for (std::size_t i = placed.line.begin; i < placed.line.end;) {
      // One run of characters in one font at a time.
      bool bold = block.text[i].bold;
      FontRole role = RoleOf(block.heading, bold);
      std::u32string run;
      int run_width = 0;
      for (; i < placed.line.end && block.text[i].bold == bold; ++i) {
        run += block.text[i].c;
        run_width += widths_.at({block.text[i].c, role});
      }
      canvas.Name(help::ToUtf8(run), pen, text_top, role, colour);
      pen += run_width;
    }
  }
  canvas.PopClip();
}

std::vector<std::string> HelpPane::Lines() const {
  std::vector<std::string> lines;
  for (const Placed& placed : placed_) {
    const help::Block& block = blocks_[placed.block];
    std::u32string text;
    for (std::size_t i = placed.line.begin; i < placed.line.end; ++i) text += block.text[i].c;
    lines.push_back(help::ToUtf8(text));
  }
  return lines;
}

}  // namespace rukt::widgets
