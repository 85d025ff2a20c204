#include "help/document.h"

#include <algorithm>
#include <cctype>

namespace rukt::help {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\r' || c == 0x3000; }

// Characters set without blanks between words: kana, ideographs, full-width and half-width
// forms, and the Japanese punctuation.
bool IsJapanese(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF) || c == 0x2026 ||
         c == 0x2025;
}

// May not begin a line.
bool IsClosing(char32_t c) {
  static constexpr std::u32string_view kClosing =
      U"、。，．・：；？！）」』】〕〉》｝］ー…‥ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ"
      U"｡｣､･ｧｨｩｪｫｯｬｭｮｰ)]},.:;?!";
  return kClosing.find(c) != std::u32string_view::npos;
}

// May not end a line.
bool IsOpening(char32_t c) {
  static constexpr std::u32string_view kOpening = U"（「『【〔〈《｛［｢([{";
  return kOpening.find(c) != std::u32string_view::npos;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The text of an entity at `html[i]` ('&'), and its length; none for an unknown one.
std::u32string Entity(std::string_view html, std::size_t i, std::size_t* length) {
  std::size_t end = html.find(';', i);
  if (end == std::string_view::npos || end - i > 10) return {};
  std::string name = Lower(html.substr(i + 1, end - i - 1));
  *length = end - i + 1;
  if (name == "amp") return U"&";
  if (name == "lt") return U"<";
  if (name == "gt") return U">";
  if (name == "quot") return U"\"";
  if (name == "apos") return U"'";
  if (name == "nbsp") return U"\u00A0";
  if (name.size() > 1 && name[0] == '#') {
    char32_t value = 0;
    bool hex = name[1] == 'x';
    for (std::size_t k = hex ? 2 : 1; k < name.size(); ++k) {
      int digit = std::isdigit(static_cast<unsigned char>(name[k]))
                      ? name[k] - '0'
                      : (hex && name[k] >= 'a' && name[k] <= 'f' ? name[k] - 'a' + 10 : -1);
      if (digit < 0 || value > 0x10FFFF) return {};
      value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) value = kReplacement;
    return std::u32string(1, value);
  }
  return {};
}

class Reader {
 public:
  std::vector<Block> Finish() {
    EndBlock();
    return std::move(blocks_);
  }

  void StartBlock(int heading) {
    EndBlock();
    current_.heading = heading;
  }

  void EndBlock() {
    DropTrailingBlanks();
    if (!current_.text.empty()) blocks_.push_back(std::move(current_));
    current_ = Block{};
    pending_blank_ = false;
    pending_line_end_ = false;
  }

  void LineBreak() {
    DropTrailingBlanks();
    if (!current_.text.empty()) current_.text.push_back({U'\n', bold_});
    pending_blank_ = false;
    pending_line_end_ = false;
  }

  void Blank(bool line_end) {
    if (!pending_blank_) blank_bold_ = bold_;
    pending_blank_ = true;
    pending_line_end_ = pending_line_end_ || line_end;
  }

  void Char(char32_t c) {
    if (pending_blank_ && !current_.text.empty() && current_.text.back().c != U'\n') {
      // A line end in the file between Japanese text, or after a Japanese mark such as 、,
      // is no gap, as it is not in a browser.
      char32_t before = current_.text.back().c;
      bool joined = pending_line_end_ && IsJapanese(before) && (IsJapanese(c) || IsClosing(before));
      if (!joined) current_.text.push_back({U' ', blank_bold_});
    }
    pending_blank_ = false;
    pending_line_end_ = false;
    current_.text.push_back({c, bold_});
  }

  void SetBold(bool bold) { bold_ = bold; }

 private:
  void DropTrailingBlanks() {
    while (!current_.text.empty() &&
           (current_.text.back().c == U' ' || current_.text.back().c == U'\n'))
      current_.text.pop_back();
  }

  std::vector<Block> blocks_;
  Block current_;
  bool bold_ = false;
  bool pending_blank_ = false;
  bool blank_bold_ = false;
  bool pending_line_end_ = false;
};

}  // namespace

std::u32string FromUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char lead = byte(i);
    std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3
                                       : (lead & 0xF8) == 0xF0   ? 4
                                                                 : 0;
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F
                                                                                 : lead & 0x07;
    bool valid = length != 0 && i + length <= s.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (byte(i + k) & 0xC0) == 0x80;
      code = (code << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (valid && (code < kMinimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
      valid = false;
    out += valid ? code : kReplacement;
    i += valid ? length : 1;
  }
  return out;
}

std::string ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::vector<Block> ParseHelp(std::string_view html_utf8) {
  std::u32string html = FromUtf8(html_utf8);
  std::string ascii(html.size(), '\0');  // for tag and entity names
  std::transform(html.begin(), html.end(), ascii.begin(),
                 [](char32_t c) { return c < 0x80 ? static_cast<char>(c) : '\x7F'; });
  Reader reader;
  bool hidden = false;  // inside <head>, <title>, <style> or <script>
  for (std::size_t i = 0; i < html.size();) {
    char32_t c = html[i];
    if (c == U'<') {
      std::size_t end = ascii.find('>', i);
      if (end == std::string::npos) break;
      std::string tag = Lower(std::string_view(ascii).substr(i + 1, end - i - 1));
      i = end + 1;
      if (tag.starts_with("!")) continue;
      bool closing = tag.starts_with("/");
      std::string name = tag.substr(closing ? 1 : 0);
      name = name.substr(0, name.find_first_of(" \t\r\n/"));
      if (name == "head" || name == "title" || name == "style" || name == "script") {
        hidden = !closing;
      } else if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
        if (closing) {
          reader.EndBlock();
        } else {
          reader.StartBlock(name[1] <= '2' ? 1 : 2);
        }
      } else if (name == "p" || name == "div" || name == "li" || name == "ul" || name == "ol") {
        if (closing) {
          reader.EndBlock();
        } else {
          reader.StartBlock(0);
        }
      } else if (name == "br") {
        reader.LineBreak();
      } else if (name == "b" || name == "strong") {
        reader.SetBold(!closing);
      }
      continue;
    }
    if (hidden) {
      ++i;
      continue;
    }
    if (c == U'&') {
      std::size_t length = 0;
      std::u32string value = Entity(ascii, i, &length);
      if (!value.empty()) {
        for (char32_t v : value) reader.Char(v);
        i += length;
        continue;
      }
    }
    if (c == U'\n' || c == U' ' || c == U'\t' || c == U'\r') {
      reader.Blank(c == U'\n');
      ++i;
      continue;
    }
    reader.Char(c < 0x20 || (c >= 0x7F && c < 0xA0) ? kReplacement : c);
    ++i;
  }
  return reader.Finish();
}

std::vector<Block> MissingHelp(std::string_view file_utf8) {
  Block block;
  for (char32_t c : FromUtf8("ヘルプファイル ")) block.text.push_back({c});
  for (char32_t c : FromUtf8(file_utf8)) block.text.push_back({c, true});
  for (char32_t c : FromUtf8(" が見つかりません。")) block.text.push_back({c});
  return {block};
}

bool CanBreakBetween(char32_t before, char32_t after) {
  if (before == U'\n') return true;
  if (IsBlank(before) && !IsBlank(after)) return true;
  if (IsBlank(after) || IsClosing(after) || IsOpening(before)) return false;
  return IsJapanese(before) || IsJapanese(after);
}

std::vector<Line> Wrap(const Block& block, int width, const CharWidth& char_width) {
  const std::vector<Styled>& text = block.text;
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    int used = 0;
    std::size_t i = start;
    std::size_t last_break = 0;  // a later start for the next line; 0: none yet
    std::size_t end = text.size();
    bool forced = false;
    for (; i < text.size(); ++i) {
      if (text[i].c == U'\n') {
        end = i;
        forced = true;
        break;
      }
      if (i > start && CanBreakBetween(text[i - 1].c, text[i].c)) last_break = i;
      used += char_width(text[i].c, text[i].bold);
      // Blanks may hang past the edge: they end the line anyway.
      if (used > width && !IsBlank(text[i].c) && i > start) {
        end = last_break > start ? last_break : i;
        break;
      }
    }
    std::size_t next = forced ? end + 1 : end;
    std::size_t trimmed = end;
    while (trimmed > start && IsBlank(text[trimmed - 1].c)) --trimmed;
    lines.push_back({start, trimmed});
    while (!forced && next < text.size() && IsBlank(text[next].c)) ++next;
    start = next;
    if (forced && start == text.size()) lines.push_back({start, start});
  }
  return lines;
}

}  // namespace rukt::help
