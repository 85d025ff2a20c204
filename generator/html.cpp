#include "generator/html.h"

#include <algorithm>
#include <ctime>

#include "generator/system.h"

namespace rukt::generator {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at `pos`, or 0; `code_point` gets what it encodes.
std::size_t ValidSequence(std::string_view s, std::size_t pos, char32_t* code_point) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(pos);
  *code_point = lead;
  if (lead < 0x80) return 1;
  std::size_t length;
  char32_t code;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (pos + length > s.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(pos + i) & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  *code_point = code;
  return length;
}

// Code points a page must not carry as they are: controls and noncharacters, which HTML
// does not allow in text, and the bidirectional embeddings, overrides and isolates, which
// are only closed by their own terminator and so can turn the rest of the line around.
bool IsNeutralised(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return true;
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string Attribute(std::string_view name, std::string_view value) {
  std::string out;  // appended piece by piece: GCC 12 warns falsely on literal + string
  out.reserve(name.size() + value.size() + 4);
  out += ' ';
  out += name;
  out += "=\"";
  out += value;
  out += '"';
  return out;
}

std::string Link(const PageContext& context, std::string_view relative_path) {
  return context.link_prefix + PercentEncode(relative_path, true);
}

std::string FileLink(const PageContext& context, const Entry& entry) {
  std::string link = context.link_prefix + PercentEncode(entry.name, false);
  if (entry.kind == EntryKind::kFolder) link += '/';
  return link;
}

std::string FormatDate(const CaptureDate& date, DateForm form) {
  char text[32];
  if (form == DateForm::kYearFirst) {
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", date.year, date.month, date.day);
  } else {
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.month, date.day, date.year);
  }
  return text;
}

std::string FormatDate(std::int64_t mtime_ns, DateForm form) {
  std::int64_t seconds = mtime_ns / 1'000'000'000 - (mtime_ns % 1'000'000'000 < 0 ? 1 : 0);
  std::tm local = LocalTime(seconds);
  return FormatDate(CaptureDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}, form);
}

std::string FormatBytes(std::uintmax_t bytes) {
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%ju B", bytes);
  } else if (bytes < 1024 * 1024) {
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024 * 1024));
  }
  return text;
}

// Date and image information, each in its own span; empty when neither is asked for.
std::string Details(const Options& options, const ListedFile& file) {
  std::string out;
  if (options.date != DateForm::kNone) {
    std::string date = file.captured ? FormatDate(*file.captured, options.date)
                                     : FormatDate(file.entry.mtime_ns, options.date);
    out += " <span class=\"date\">" + date + "</span>";
  }
  if (options.image_info && file.entry.kind == EntryKind::kImage) {
    out += " <span class=\"info\">";
    if (file.pixels) {
      out += std::to_string(file.pixels->width) + "\xC3\x97" + std::to_string(file.pixels->height) +
             ", ";
    }
    out += FormatBytes(file.entry.size) + "</span>";
  }
  return out;
}

std::string DisplayName(const Entry& entry) {
  return EscapeHTML(entry.name) + (entry.kind == EntryKind::kFolder ? "/" : "");
}

std::string Head(const PageContext& context, std::string_view title, std::string_view extra_css) {
  const Options& options = *context.options;
  std::string columns = std::to_string(options.per_row);
  std::string narrow_columns = std::to_string(std::min(options.per_row, 2));
  std::string out;
  out += "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += std::string(kGeneratorMark) + " 1.3.0\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<title>" + std::string(title) + "</title>\n<style>\n";
  out +=
      "body{font-family:sans-serif;margin:1em;line-height:1.5;overflow-wrap:anywhere}\n"
      "img{max-width:100%;height:auto}\n"
      "figure{margin:0}\n"
      "figcaption{font-size:.9em}\n"
      "nav{margin:1em 0}\nnav a,nav span{margin-right:1em}\n"
      ".date,.info{color:#555;font-size:.9em}\n"
      ".center{text-align:center}\n.center .grid{justify-items:center}\n";
  out += ".grid{display:grid;grid-template-columns:repeat(" + columns +
         ",minmax(0,1fr));gap:1em;margin:1em 0}\n";
  out += "@media (max-width:480px){.grid{grid-template-columns:repeat(" + narrow_columns +
         ",minmax(0,1fr))}}\n";
  out += extra_css;
  out += "</style>\n</head>\n";
  out += options.center ? "<body class=\"center\">\n" : "<body>\n";
  return out;
}

std::string NavigationBar(const PageContext& context, const Navigation& navigation,
                          bool with_first) {
  std::string out = "<nav>";
  if (with_first && !navigation.first.empty()) {
    out += "<a class=\"first\" href=\"" + Link(context, navigation.first) + "\">最初</a>";
  }
  if (!navigation.previous.empty()) {
    out += "<a class=\"prev\" rel=\"prev\" href=\"" + Link(context, navigation.previous) +
           "\">前へ</a>";
  }
  out += "<span class=\"pos\">" + std::to_string(navigation.index + 1) + "/" +
         std::to_string(navigation.count) + "</span>";
  if (!navigation.next.empty()) {
    out +=
        "<a class=\"next\" rel=\"next\" href=\"" + Link(context, navigation.next) + "\">次へ</a>";
  }
  out += "</nav>\n";
  return out;
}

std::string Thumbnail(const PageContext& context, const ListedFile& file) {
  const Options& options = *context.options;
  std::string name = EscapeHTML(file.entry.name);
  std::string out = "<figure><a href=\"" + FileLink(context, file.entry) + "\"><img";
  out += Attribute("src", Link(context, std::string(kThumbnailFolder) + "/" + file.thumbnail));
  out += Attribute("width", std::to_string(file.thumbnail_size.width));
  out += Attribute("height", std::to_string(file.thumbnail_size.height));
  out += Attribute("alt", name);
  out += Attribute("loading", "lazy");
  out += "></a>";
  std::string caption = options.titles ? "<span class=\"title\">" + name + "</span>" : "";
  caption += Details(options, file);
  if (!caption.empty()) out += "<figcaption>" + caption + "</figcaption>";
  out += "</figure>\n";
  return out;
}

std::string TextEntry(const PageContext& context, const ListedFile& file) {
  return "<a href=\"" + FileLink(context, file.entry) + "\">" + DisplayName(file.entry) + "</a>" +
         Details(*context.options, file);
}

}  // namespace

std::string EscapeHTML(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t c = 0;
    std::size_t length = ValidSequence(bytes, i, &c);
    if (length == 0 || IsNeutralised(c)) {
      out += kReplacement;
      i += length == 0 ? 1 : length;
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.append(bytes.substr(i, length));
        break;
    }
    i += length;
  }
  return out;
}

std::string PercentEncode(std::string_view bytes, bool keep_slash) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~' || (keep_slash && c == '/');
    if (plain) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string FolderURL(std::string_view absolute_folder) {
  std::string path(absolute_folder);
  // The long form of a Windows path names the same folder as the short one.
  if (path.starts_with("\\\\?\\UNC\\")) {
    path = "\\\\" + path.substr(8);
  } else if (path.starts_with("\\\\?\\")) {
    path = path.substr(4);
  }
  auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  bool drive = path.size() >= 2 && is_letter(path[0]) && path[1] == ':';
  bool server = path.starts_with("\\\\");
  std::string url;
  if (drive || server) {
    // A Windows path: C:\a is file:///C:/a/ and \\host\share is file://host/share/.
    std::replace(path.begin(), path.end(), '\\', '/');
    url = drive ? "file:///" + path.substr(0, 2) + PercentEncode(path.substr(2), true)
                : "file:" + PercentEncode(path, true);
  } else {
    url = "file://" + PercentEncode(path, true);
  }
  if (url.back() != '/') url += '/';
  return url;
}

std::string StarPage(const PageContext& context, std::span<const ListedFile> files,
                     const Navigation* navigation) {
  const Options& options = *context.options;
  std::string title = EscapeHTML(context.title);
  std::string out = Head(context, title, "");
  out += "<h1>" + title + "</h1>\n";
  if (navigation) out += NavigationBar(context, *navigation, true);
  out += "<main>\n";
  if (files.empty()) out += "<p class=\"empty\">ファイルがありません。</p>\n";
  // Runs of thumbnails become grids; everything else is text, one entry a line with /L.
  std::size_t i = 0;
  while (i < files.size()) {
    if (!files[i].thumbnail.empty()) {
      out += "<div class=\"grid\">\n";
      for (; i < files.size() && !files[i].thumbnail.empty(); ++i) {
        out += Thumbnail(context, files[i]);
      }
      out += "</div>\n";
      continue;
    }
    out += "<p class=\"files\">\n";
    for (; i < files.size() && files[i].thumbnail.empty(); ++i) {
      out += "<span class=\"entry\">" + TextEntry(context, files[i]) + "</span>";
      out += options.line_breaks ? "<br>\n" : "\n";
    }
    out += "</p>\n";
  }
  out += "</main>\n";
  if (navigation) out += NavigationBar(context, *navigation, true);
  out += "</body>\n</html>\n";
  return out;
}

std::string TourPage(const PageContext& context, const ListedFile* file,
                     const Navigation& navigation) {
  const Options& options = *context.options;
  std::string title = file ? EscapeHTML(file->entry.name) : EscapeHTML(context.title);
  std::string out =
      Head(context, title, ".tour img{max-height:85vh;width:auto}\n.tour figure{margin:0 auto}\n");
  if (!file) {
    out += "<main class=\"tour\">\n<p class=\"empty\">ファイルがありません。</p>\n</main>\n";
    out += "</body>\n</html>\n";
    return out;
  }
  out += NavigationBar(context, navigation, false);
  out += "<main class=\"tour\">\n";
  if (file->entry.kind == EntryKind::kImage) {
    std::string name = EscapeHTML(file->entry.name);
    out += "<figure><a href=\"" + FileLink(context, file->entry) + "\"><img";
    out += Attribute("src", FileLink(context, file->entry));
    if (file->pixels) {
      out += Attribute("width", std::to_string(file->pixels->width));
      out += Attribute("height", std::to_string(file->pixels->height));
    }
    out += Attribute("alt", name);
    out += "></a>";
    std::string caption = options.titles ? "<span class=\"title\">" + name + "</span>" : "";
    caption += Details(options, *file);
    if (!caption.empty()) out += "<figcaption>" + caption + "</figcaption>";
    out += "</figure>\n";
  } else {
    out +=
        "<p class=\"files\"><span class=\"entry\">" + TextEntry(context, *file) + "</span></p>\n";
  }
  out += "</main>\n";
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace rukt::generator
