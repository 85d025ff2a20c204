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

// The caption's values, each in its own span: the date, and with /I the pixel and file
// size (of images only, unless `any_size`). Empty when none is asked for.
std::string Details(const Options& options, const ListedFile& file, bool any_size) {
  std::string out;
  if (options.date != DateForm::kNone) {
    std::string date = file.captured ? FormatDate(*file.captured, options.date)
                                     : FormatDate(file.entry.mtime_ns, options.date);
    out += " <span class=\"date\">" + date + "</span>";
  }
  bool image = file.entry.kind == EntryKind::kImage;
  if (options.image_info && (image || (any_size && file.entry.kind == EntryKind::kFile))) {
    out += " <span class=\"info\">";
    if (image && file.pixels) {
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

std::string Position(const Navigation& navigation) {
  return std::to_string(navigation.index + 1) + " / " + std::to_string(navigation.pages.size());
}

const std::string* Previous(const Navigation& navigation, bool ring) {
  std::size_t count = navigation.pages.size();
  if (count < 2 || (!ring && navigation.index == 0)) return nullptr;
  return &navigation.pages[(navigation.index + count - 1) % count];
}

const std::string* Next(const Navigation& navigation, bool ring) {
  std::size_t count = navigation.pages.size();
  if (count < 2 || (!ring && navigation.index + 1 == count)) return nullptr;
  return &navigation.pages[(navigation.index + 1) % count];
}

struct HeadParts {
  std::string title;        // escaped
  std::string description;  // escaped
  const std::string* previous = nullptr;
  const std::string* next = nullptr;
  std::string css;  // the page kind's own rules
  std::string body_class;
};

constexpr std::string_view kCommonCSS =
    "body{font-family:sans-serif;margin:1em;line-height:1.5;color:#1a1a1a;background:#fff;"
    "overflow-wrap:anywhere}\n"
    "a{color:#0645ad}\n"
    "h1{font-size:1.4em;margin:0 0 .5em}\n"
    "img{max-width:100%;height:auto}\n"
    "figure{margin:0}\n"
    "figcaption{font-size:.9em;margin-top:.25em}\n"
    "figcaption span{display:block}\n"
    ".date,.info{color:#555;font-size:.9em;white-space:nowrap}\n"
    "nav{margin:1em 0;display:flex;flex-wrap:wrap;align-items:center;gap:.25em .5em}\n"
    "nav a,nav span{display:inline-block;min-width:24px;min-height:24px;padding:.15em .5em;"
    "box-sizing:border-box;text-align:center}\n"
    "nav .current{font-weight:bold;background:#e8eef8;border-radius:4px}\n"
    "nav .off{color:#6b6b6b}\n"
    ".center{text-align:center}\n.center nav{justify-content:center}\n";

std::string Head(const PageContext& context, const HeadParts& parts) {
  const Options& options = *context.options;
  std::string out;
  out += "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n";
  out += std::string(kGeneratorMark) + " 1.3.0\">\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  out += "<meta name=\"description\" content=\"" + parts.description + "\">\n";
  out += "<title>" + parts.title + "</title>\n";
  // No icon of our own, and none asked of the server either.
  out += "<link rel=\"icon\" href=\"data:,\">\n";
  if (parts.previous) {
    out += "<link rel=\"prev\" href=\"" + Link(context, *parts.previous) + "\">\n";
  }
  if (parts.next) out += "<link rel=\"next\" href=\"" + Link(context, *parts.next) + "\">\n";
  out += "<style>\n";
  out += kCommonCSS;
  out += parts.css;
  out += "</style>\n</head>\n";
  std::string body_class = parts.body_class;
  if (options.center) body_class += body_class.empty() ? "center" : " center";
  out += body_class.empty() ? "<body>\n" : "<body class=\"" + body_class + "\">\n";
  return out;
}

// The bar of a split index: first, previous, the page numbers around this one, next, last.
// The numbers are a window, so that a long series does not grow with the square of its
// length. The bars above and below the list have names of their own, so that a screen
// reader's list of landmarks tells them apart.
std::string PageBar(const PageContext& context, const Navigation& navigation,
                    std::string_view label) {
  constexpr std::size_t kAround = 2;
  const std::size_t count = navigation.pages.size();
  const std::size_t here = navigation.index;
  auto link = [&](std::size_t page, std::string_view css_class, std::string_view text,
                  std::string_view rel) {
    std::string out = "<a class=\"" + std::string(css_class) + "\"";
    if (!rel.empty()) out += Attribute("rel", rel);
    out += " href=\"" + Link(context, navigation.pages[page]) + "\">";
    out += text;
    out += "</a>";
    return out;
  };
  std::string out = "<nav class=\"pages\"" + Attribute("aria-label", label) + ">";
  out += link(0, "first", "最初", "");
  out += here > 0 ? link(here - 1, "prev", "前へ", "prev") : "<span class=\"prev off\">前へ</span>";
  std::size_t low = here > kAround ? here - kAround : 0;
  std::size_t high = std::min(count - 1, here + kAround);
  if (count <= 2 * kAround + 5) low = 0, high = count - 1;
  auto number = [&](std::size_t page) {
    if (page == here) {
      return "<span class=\"page current\" aria-current=\"page\">" + std::to_string(page + 1) +
             "</span>";
    }
    return link(page, "page", std::to_string(page + 1), "");
  };
  if (low > 0) out += number(0);
  if (low > 1) out += "<span class=\"gap\">\xE2\x80\xA6</span>";
  for (std::size_t page = low; page <= high; ++page) out += number(page);
  if (high + 2 < count) out += "<span class=\"gap\">\xE2\x80\xA6</span>";
  if (high + 1 < count) out += number(count - 1);
  out += here + 1 < count ? link(here + 1, "next", "次へ", "next")
                          : "<span class=\"next off\">次へ</span>";
  out += link(count - 1, "last", "最後", "");
  out += "</nav>\n";
  return out;
}

struct GridCell {
  int wide = 1;    // the column's width where /S columns fit
  int narrow = 1;  // the least a column may shrink to before the grid wraps
};

// The thumbnails' cell: wide enough for the widest thumbnail on the page (up to twice the
// thumbnail size, beyond which the picture is scaled down) and for a caption's values. On a
// narrow screen pictures may shrink by a third, so that a phone still shows two in a row.
GridCell GridCellOf(const Options& options, std::span<const ListedFile* const> images) {
  int widest = 0;
  for (const ListedFile* file : images) widest = std::max(widest, file->thumbnail_size.width);
  if (widest == 0) widest = options.thumb_size;
  widest = std::min(widest, 2 * std::max(options.thumb_size, 1));
  int caption = options.image_info ? 160 : options.date != DateForm::kNone ? 96 : 0;
  GridCell cell;
  cell.wide = std::max({widest, caption, 1});
  cell.narrow = std::max({widest * 2 / 3, caption, 1});
  return cell;
}

// /S columns where they fit; on a narrower screen as many cells as fit.
std::string GridCSS(const Options& options, const GridCell& cell) {
  constexpr int kGap = 16;
  constexpr int kPageMargins = 2 * 16 + 16;  // the body's margins and a scroll bar
  std::string columns = std::to_string(options.per_row);
  std::int64_t fits =
      std::int64_t{options.per_row} * (cell.wide + kGap) - kGap + kPageMargins;  // no overflow
  std::string out = ".grid{display:grid;grid-template-columns:repeat(" + columns + ",minmax(0," +
                    std::to_string(cell.wide) + "px));gap:1em;margin:1em 0;align-items:start}\n";
  out += "@media (max-width:" + std::to_string(fits) +
         "px){.grid{grid-template-columns:repeat(auto-fill,minmax(min(" +
         std::to_string(cell.narrow) + "px,100%),1fr))}}\n";
  out += ".center .grid{justify-content:center;justify-items:center}\n";
  out += ".nothumb a{display:flex;align-items:center;justify-content:center;min-height:" +
         std::to_string(std::max(options.thumb_size / 2, 24)) +
         "px;border:1px dashed #999;padding:.25em}\n";
  return out;
}

// `lazy` for all but the grid's first row, which is on screen as the page opens.
std::string Thumbnail(const PageContext& context, const ListedFile& file, bool lazy) {
  const Options& options = *context.options;
  std::string name = EscapeHTML(file.entry.name);
  std::string caption = Details(options, file, false);
  if (file.thumbnail.empty()) {
    // The image could not be read: it keeps its place, by name.
    std::string out = "<figure class=\"nothumb\"><a href=\"" + FileLink(context, file.entry) +
                      "\">" + name + "</a>";
    if (!caption.empty()) out += "<figcaption>" + caption + "</figcaption>";
    return out + "</figure>\n";
  }
  auto thumbnail_link = [&](const std::string& thumbnail) {
    return Link(context, std::string(kThumbnailFolder) + "/" + thumbnail);
  };
  std::string out = "<figure><a href=\"" + FileLink(context, file.entry) + "\"><img";
  out += Attribute("src", thumbnail_link(file.thumbnail));
  if (!file.thumbnail_2x.empty()) {
    out += Attribute("srcset", thumbnail_link(file.thumbnail) + " 1x, " +
                                   thumbnail_link(file.thumbnail_2x) + " 2x");
  }
  out += Attribute("width", std::to_string(file.thumbnail_size.width));
  out += Attribute("height", std::to_string(file.thumbnail_size.height));
  out += Attribute("alt", name);
  if (lazy) out += Attribute("loading", "lazy");
  out += "></a>";
  if (options.titles) caption = "<span class=\"title\">" + name + "</span>" + caption;
  if (!caption.empty()) out += "<figcaption>" + caption + "</figcaption>";
  out += "</figure>\n";
  return out;
}

std::string TextEntry(const PageContext& context, const ListedFile& file, bool any_size) {
  return "<a href=\"" + FileLink(context, file.entry) + "\">" + DisplayName(file.entry) + "</a>" +
         Details(*context.options, file, any_size);
}

// A list of entries by name: one a line with /L, else running on like words.
std::string EntryList(const PageContext& context, std::string_view css_class,
                      std::span<const ListedFile* const> files) {
  if (files.empty()) return "";
  std::string out = "<p class=\"" + std::string(css_class) + "\">\n";
  for (const ListedFile* file : files) {
    out += "<span class=\"entry\">" + TextEntry(context, *file, false) + "</span>";
    out += context.options->line_breaks ? "<br>\n" : "\n";
  }
  out += "</p>\n";
  return out;
}

constexpr std::string_view kIndexCSS =
    ".folders a::before{content:'';display:inline-block;width:1em;height:.75em;"
    "margin-right:.35em;vertical-align:-.05em;background:#f2c14e;border:1px solid #a07a1c;"
    "border-radius:1px 3px 2px 2px}\n"
    ".entry{margin-right:1em}\n"
    ".entry a{display:inline-block;min-height:24px}\n";

// Arrow keys follow the page's own prev and next links; without the script the links do.
constexpr std::string_view kArrowKeys =
    "<script>\n"
    "document.addEventListener(\"keydown\",function(e){\n"
    "if(e.altKey||e.ctrlKey||e.metaKey||e.shiftKey||e.defaultPrevented)return;\n"
    "var rel=e.key==\"ArrowLeft\"?\"prev\":e.key==\"ArrowRight\"?\"next\":\"\";\n"
    "var link=rel&&document.querySelector('link[rel=\"'+rel+'\"]');\n"
    "if(link)location.href=link.href;\n"
    "});\n"
    "</script>\n";

constexpr std::string_view kTourCSS =
    ".tour header{display:flex;flex-wrap:wrap;align-items:baseline;justify-content:space-between;"
    "gap:0 1em}\n"
    ".tour nav{margin:.5em 0}\n"
    ".tour main{text-align:center}\n"
    ".tour img{max-height:80vh;width:auto}\n"
    ".tour figcaption{margin-top:.5em}\n"
    ".tour figcaption span{display:inline;margin:0 .5em}\n"
    ".tour .file{font-size:1.2em;margin:2em 0 .5em}\n";

// The width the tour's rules give the image: its own, at most the window's width less the
// body's margins of 1em, and 80 % of the window's height at the image's shape. Said in media
// conditions, which every browser and validator reads (min() is newer): the window's shape
// tells which limit applies, up to the margins' 32 px. It is never less than the width
// shown, to which the rules then narrow the image.
std::string ViewingSizes(Size size) {
  const std::string width = std::to_string(size.width);
  const std::string height = std::to_string(std::max(size.height, 1));
  const std::string shape = std::to_string(4 * std::int64_t{size.width}) + "/" +
                            std::to_string(5 * std::int64_t{std::max(size.height, 1)});
  return "(max-aspect-ratio: " + shape + ") and (max-width: " + std::to_string(size.width + 32) +
         "px) calc(100vw - 2em), (min-aspect-ratio: " + shape +
         ") and (max-height: " + std::to_string(std::int64_t{std::max(size.height, 1)} * 5 / 4) +
         "px) calc(80vh * " + width + " / " + height + "), " + width + "px";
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

bool InImageGrid(const Options& options, const ListedFile& file) {
  return options.thumb_size > 0 && file.entry.kind == EntryKind::kImage;
}

int IndexGroup(const Options& options, const Entry& entry) {
  if (entry.kind == EntryKind::kFolder) return 0;
  return options.thumb_size > 0 && entry.kind == EntryKind::kImage ? 2 : 1;
}

void OrderForIndex(const Options& options, std::vector<ListedFile>* files) {
  std::stable_sort(files->begin(), files->end(), [&](const ListedFile& a, const ListedFile& b) {
    return IndexGroup(options, a.entry) < IndexGroup(options, b.entry);
  });
}

std::vector<std::size_t> IndexPageStarts(const Options& options,
                                         std::span<const ListedFile> ordered) {
  std::vector<std::size_t> starts = {0};
  if (options.rows_per_page <= 0) return starts;
  const std::size_t per_page =
      static_cast<std::size_t>(options.rows_per_page) * static_cast<std::size_t>(options.per_row);
  std::size_t first_paged = 0;  // the entries before it all stand on the first page
  if (options.thumb_size > 0) {
    while (first_paged < ordered.size() && !InImageGrid(options, ordered[first_paged])) {
      ++first_paged;
    }
  }
  for (std::size_t start = first_paged + per_page; start < ordered.size(); start += per_page) {
    starts.push_back(start);
  }
  return starts;
}

std::string StarPage(const PageContext& context, std::span<const ListedFile> files,
                     const Navigation* navigation) {
  const Options& options = *context.options;
  std::vector<const ListedFile*> groups[3];
  for (const ListedFile& file : files) groups[IndexGroup(options, file.entry)].push_back(&file);

  HeadParts head;
  std::string title = EscapeHTML(context.title);
  head.title = title;
  if (navigation && navigation->pages.size() > 1) {
    head.title += " (" + Position(*navigation) + ")";
    head.previous = Previous(*navigation, false);
    head.next = Next(*navigation, false);
  }
  head.description = title + " のファイル一覧";
  head.css = kIndexCSS;
  if (!groups[2].empty()) head.css += GridCSS(options, GridCellOf(options, groups[2]));
  std::string out = Head(context, head);
  out += "<h1>" + title + "</h1>\n";
  if (navigation) out += PageBar(context, *navigation, "ページ送り（上）");
  out += "<main>\n";
  if (files.empty()) out += "<p class=\"empty\">ファイルがありません。</p>\n";
  out += EntryList(context, "folders", groups[0]);
  out += EntryList(context, "files", groups[1]);
  if (!groups[2].empty()) {
    out += "<div class=\"grid\">\n";
    for (std::size_t i = 0; i < groups[2].size(); ++i) {
      bool first_row = i < static_cast<std::size_t>(std::max(options.per_row, 1));
      out += Thumbnail(context, *groups[2][i], !first_row);
    }
    out += "</div>\n";
  }
  out += "</main>\n";
  if (navigation) out += PageBar(context, *navigation, "ページ送り（下）");
  if (head.previous || head.next) out += kArrowKeys;
  out += "</body>\n</html>\n";
  return out;
}

std::string TourPage(const PageContext& given_context, const ListedFile* file,
                     const Navigation& navigation) {
  PageContext context = given_context;
  context.link_prefix.clear();
  const Options& options = *context.options;
  HeadParts head;
  head.css = kTourCSS;
  head.body_class = "tour";
  if (!file) {
    head.title = EscapeHTML(context.title);
    head.description = head.title;
    std::string out = Head(context, head);
    out += "<h1>" + head.title + "</h1>\n";
    out += "<main>\n<p class=\"empty\">ファイルがありません。</p>\n</main>\n";
    out += "</body>\n</html>\n";
    return out;
  }
  std::string name = EscapeHTML(file->entry.name);
  head.title = name;
  head.description = name + " (" + Position(navigation) + ") - " + EscapeHTML(context.title);
  head.previous = Previous(navigation, true);
  head.next = Next(navigation, true);
  std::string out = Head(context, head);
  out += "<header>\n<h1>" + name + "</h1>\n<nav class=\"tour\" aria-label=\"ページ\">";
  if (head.previous) {
    out += "<a class=\"prev\" rel=\"prev\" href=\"" + Link(context, *head.previous) +
           "\">\xE2\x86\x90 前へ</a>";
  }
  out += "<span class=\"pos\">" + Position(navigation) + "</span>";
  if (head.next) {
    out += "<a class=\"next\" rel=\"next\" href=\"" + Link(context, *head.next) +
           "\">次へ \xE2\x86\x92</a>";
  }
  out += "</nav>\n</header>\n<main>\n";
  std::string details = Details(options, *file, true);
  if (file->entry.kind == EntryKind::kImage) {
    out += "<figure><a href=\"" + FileLink(context, file->entry) + "\"><img";
    if (!file->viewing.empty()) {
      auto viewing_link = [&](const std::string& viewing) {
        return Link(context, std::string(kThumbnailFolder) + "/" + viewing);
      };
      const Size size = file->viewing_size;
      out += Attribute("src", viewing_link(file->viewing));
      if (!file->viewing_small.empty()) {
        out += Attribute("srcset", viewing_link(file->viewing_small) + " " +
                                       std::to_string(file->viewing_small_size.width) + "w, " +
                                       viewing_link(file->viewing) + " " +
                                       std::to_string(size.width) + "w");
        out += Attribute("sizes", ViewingSizes(size));
      }
      out += Attribute("width", std::to_string(size.width));
      out += Attribute("height", std::to_string(size.height));
    } else {
      out += Attribute("src", FileLink(context, file->entry));
      if (file->pixels) {
        out += Attribute("width", std::to_string(file->pixels->width));
        out += Attribute("height", std::to_string(file->pixels->height));
      }
    }
    out += Attribute("alt", name);
    out += Attribute("fetchpriority", "high");
    out += "></a>";
    if (!details.empty()) out += "<figcaption>" + details + "</figcaption>";
    out += "</figure>\n";
  } else {
    out += "<p class=\"file\"><a href=\"" + FileLink(context, file->entry) + "\">" +
           DisplayName(file->entry) + "</a></p>\n";
    if (!details.empty()) out += "<p class=\"details\">" + details + "</p>\n";
  }
  out += "</main>\n";
  if (head.previous || head.next) out += kArrowKeys;
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace rukt::generator
