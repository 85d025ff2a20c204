#include "widgets/dialog_layout.h"

#include <algorithm>

#include "platform/path.h"
#include "text/cp932.h"

namespace rukt::widgets {

namespace {

std::size_t CharLength(std::string_view text, std::size_t pos) {
  return text::CharLength(text, pos);
}

void WrapParagraph(std::string_view line, int max_width, const WidthFunction& width,
                   std::vector<std::string>& out, bool utf8) {
  auto length_at = [utf8](std::string_view text, std::size_t pos) {
    return utf8 ? platform::Utf8CharLength(text, pos) : CharLength(text, pos);
  };
  while (!line.empty()) {
    if (width(line) <= max_width) {
      out.emplace_back(line);
      return;
    }
    // The longest head that fits, at least one character.
    std::size_t fit = length_at(line, 0);
    std::size_t last_blank = std::string_view::npos;
    for (std::size_t pos = fit; pos < line.size();) {
      std::size_t next = pos + length_at(line, pos);
      if (width(line.substr(0, next)) > max_width) break;
      if (line[pos] == ' ') last_blank = pos;
      fit = next;
      pos = next;
    }
    if (fit < line.size() && line[fit] == ' ') last_blank = fit;
    std::size_t cut = last_blank != std::string_view::npos && last_blank > 0 ? last_blank : fit;
    std::string_view head = line.substr(0, cut);
    while (head.size() > 1 && head.back() == ' ') head.remove_suffix(1);
    out.emplace_back(head);
    line.remove_prefix(cut);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  }
}

}  // namespace

DialogKeyResult DialogKey(const KeyEvent& key, const std::vector<char>& keys, int focused,
                          int escape_index) {
  const int count = static_cast<int>(keys.size());
  if (count == 0) return {};
  switch (key.key) {
    case Key::kEscape:
      return {.finish = escape_index};
    case Key::kEnter:
    case Key::kSpace:
      return {.finish = focused};
    case Key::kTab:
    case Key::kRight:
    case Key::kDown:
      return {.focus = (focused + 1) % count};
    case Key::kShiftTab:
    case Key::kLeft:
    case Key::kUp:
      return {.focus = (focused + count - 1) % count};
    case Key::kChar: {
      char c = key.ch >= 'A' && key.ch <= 'Z' ? static_cast<char>(key.ch - 'A' + 'a') : key.ch;
      auto found = std::find(keys.begin(), keys.end(), c);
      if (c != 0 && found != keys.end()) return {.finish = static_cast<int>(found - keys.begin())};
      return {};
    }
    default:
      return {};
  }
}

Accelerator ParseAccelerator(std::string_view caption) {
  Accelerator result;
  for (std::size_t pos = 0; pos < caption.size();) {
    if (caption[pos] == '&' && pos + 1 < caption.size()) {
      if (caption[pos + 1] == '&') {
        result.text += '&';
        pos += 2;
        continue;
      }
      ++pos;
      if (result.underline == std::string::npos) {
        result.underline = result.text.size();
        result.underline_length = CharLength(caption, pos);
        auto c = static_cast<unsigned char>(caption[pos]);
        if (c < 0x80) result.key = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      }
    }
    std::size_t length = CharLength(caption, pos);
    result.text.append(caption.substr(pos, length));
    pos += length;
  }
  return result;
}

std::vector<std::string> WrapText(std::string_view text, int max_width, const WidthFunction& width,
                                  bool utf8) {
  std::vector<std::string> lines;
  while (true) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) {
      lines.emplace_back();
    } else {
      WrapParagraph(line, max_width, width, lines, utf8);
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

DialogLayout LayoutDialog(std::string_view text, bool has_icon,
                          const std::vector<int>& button_text_widths, int caption_width,
                          int max_text_width, int line_height, const WidthFunction& width,
                          bool utf8) {
  DialogLayout layout;
  layout.line_height = line_height;
  layout.utf8 = utf8;
  layout.lines = WrapText(text, max_text_width, width, utf8);
  int text_width = 0;
  for (const std::string& line : layout.lines) text_width = std::max(text_width, width(line));
  int text_height = static_cast<int>(layout.lines.size()) * line_height;

  int top = kDialogMargin;
  layout.text_x = kDialogMargin;
  layout.text_y = top;
  int content_bottom = top + text_height;
  if (has_icon) {
    layout.icon = {kDialogMargin, top, kDialogIconSize, kDialogIconSize};
    layout.text_x = kDialogMargin + kDialogIconSize + kDialogMargin;
    if (text_height < kDialogIconSize) layout.text_y = top + (kDialogIconSize - text_height) / 2;
    content_bottom = std::max(content_bottom, top + kDialogIconSize);
  }

  int row_width = 0;
  std::vector<int> widths;
  for (int text_w : button_text_widths) {
    widths.push_back(std::max(kDialogButtonMinWidth, text_w + 16));
    row_width += widths.back();
  }
  if (!widths.empty()) row_width += kDialogButtonGap * static_cast<int>(widths.size() - 1);

  layout.width = std::max({layout.text_x + text_width + kDialogMargin,
                           row_width + 2 * kDialogMargin, caption_width + 80});
  int button_top = content_bottom + 14;
  int x = (layout.width - row_width) / 2;
  for (int w : widths) {
    layout.buttons.push_back({x, button_top, w, kDialogButtonHeight});
    x += w + kDialogButtonGap;
  }
  layout.height = button_top + kDialogButtonHeight + kDialogMargin;
  return layout;
}

}  // namespace rukt::widgets
