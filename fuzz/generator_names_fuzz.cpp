// The page writer on arbitrary file names (any bytes, invalid UTF-8 too): every page is
// well-formed HTML for the elements it uses, no name leaks markup into text or attributes,
// every href and src is percent-encoded and decodes back to the bytes of the file it names.
// The pages are built in memory for any name, then written by a real run over a temporary
// folder holding the names the file system takes.
//
// Input: two option bytes, then names separated by NUL bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "generator/generator.h"
#include "generator/html.h"
#include "generator/image.h"
#include "generator/listing.h"
#include "generator/options.h"
#include "generator/thumbnails.h"
#include "protocol/pages.h"
#include "scratch.h"

namespace {

using namespace rukt::generator;
using rukt::protocol::NumberedPageName;
using rukt::protocol::StarPageName;

// Names past this count are ignored by Decode, which stops splitting there; the rest of the input
// has no effect.
constexpr std::size_t kMaxNames = 48;
// Lower than kMaxNames because each of these names becomes a real file or folder, and the
// generator runs over them.
constexpr std::size_t kMaxDiskNames = 12;

void Check(bool condition) {
  if (!condition) std::abort();
}

// Strict: no overlong forms, surrogates or code points past U+10FFFF.
bool IsValidUTF8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length. A stray continuation byte (0x80 to 0xBF) or a lead
    // of 0xF8 and up gives 0 and is refused on the next line, together with a sequence cut off by
    // the end of the text.
    std::size_t n = c < 0x80             ? 1
                    : (c & 0xE0) == 0xC0 ? 2
                    : (c & 0xF0) == 0xE0 ? 3
                    : (c & 0xF8) == 0xF0 ? 4
                                         : 0;
    if (n == 0 || i + n > s.size()) return false;
    // 0x7F >> n keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For C3 A9 that is 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t code = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      code = (code << 6) | (t & 0x3F);
    }
    // Indexed by sequence length: the smallest code point that needs that many bytes. C0 80
    // decodes to 0, which is below 0x80, so it is refused as overlong.
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kMinimum[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

// Shown as it is: valid UTF-8 without controls, noncharacters or the bidirectional
// embeddings, overrides and isolates.
bool IsPlainText(std::string_view s) {
  if (!IsValidUTF8(s)) return false;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // IsValidUTF8 has already passed, so a lead byte that is not one of the first three kinds must
    // start four bytes, and the continuation bytes can be read without a bounds check.
    std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    char32_t code = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) code = (code << 6) | (s[i + k] & 0x3F);
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return false;
    // The mask drops the lowest bit and the plane number, so the test catches the last two code
    // points of each plane: 0x1FFFF & 0xFFFE is 0xFFFE, just as for U+FFFE.
    if ((code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE) return false;
    if ((code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069)) return false;
    i += n;
  }
  return true;
}

// A name a numbered page series may take: three or more digits before ".HTM".
bool IsNumberedPageName(std::string_view name) {
  // Seven bytes is three digits plus ".HTM". The test on the size also keeps the digit count below
  // meaningful for short names.
  if (!name.ends_with(".HTM") || name.size() < 7) return false;
  std::string_view digits = name.substr(0, name.size() - 4);
  std::size_t count = 0;
  // Counts back from the end, so whatever stands before the digits is accepted: "TOUR012.HTM" and
  // "x1234.HTM" both pass, "a12.HTM" does not.
  while (count < digits.size() && digits[digits.size() - 1 - count] >= '0' &&
         digits[digits.size() - 1 - count] <= '9') {
    ++count;
  }
  return count >= 3;
}

// Returns -1 for a character that is no hex digit; DecodeLink turns that into an abort. Both
// letter cases are accepted.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Only unreserved characters, "/" and %XX after an optional file:// scheme; returns the
// decoded bytes after the scheme.
std::string DecodeLink(std::string_view url, bool* absolute) {
  *absolute = url.starts_with("file://");
  if (*absolute) url.remove_prefix(7);
  std::string out;
  for (std::size_t i = 0; i < url.size(); ++i) {
    char c = url[i];
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += c;
      continue;
    }
    // A character outside the plain set must be a "%" with two more characters behind it, so a raw
    // space, quote or non-ASCII byte in a link aborts here.
    Check(c == '%' && i + 2 < url.size());
    int high = HexValue(url[i + 1]);
    int low = HexValue(url[i + 2]);
    Check(high >= 0 && low >= 0);
    // The result is a raw byte, not a character: "%E3" gives 14 * 16 + 3 = 227, one byte of what
    // may be a longer sequence or invalid UTF-8. File names are compared as bytes later, so no
    // validity is asked for here.
    out += static_cast<char>(high * 16 + low);
    // Skips the two digits; the loop's own step passes the "%".
    i += 2;
  }
  return out;
}

// Entities as the page writer makes them; any other "&" is a leak.
std::string DecodeText(std::string_view text) {
  static const std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    // Markup characters must arrive as entities. This matters most for attribute values, which
    // ParsePage cuts at the closing quote and not at "<" or ">".
    Check(c != '<' && c != '>' && c != '"');
    if (c != '&') {
      out += c;
      ++i;
      continue;
    }
    bool known = false;
    for (auto [entity, value] : kEntities) {
      if (text.substr(i, entity.size()) == entity) {
        out += value;
        i += entity.size();
        known = true;
        break;
      }
    }
    Check(known);
  }
  // Checked after decoding, so a name with invalid UTF-8 must have been made presentable before it
  // was written. Links pass because their odd bytes are still in %XX form at this point.
  Check(IsValidUTF8(out));
  // A newline is let through for the layout between tags; ParsePage refuses it separately in
  // attribute values. A tab or another control aborts.
  for (char c : out) Check(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F));
  return out;
}

struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;  // entity-decoded
  std::string text;     // entity-decoded text directly inside, for leaf elements
  bool in_nav = false;  // inside a navigation bar
};

bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Checks the page's shape and returns its elements in document order.
std::vector<Element> ParsePage(std::string_view html) {
  static const std::set<std::string, std::less<>> kElements = {
      "html", "head", "meta", "title",  "style", "body",       "h1",   "nav",    "a",  "span",
      "main", "p",    "div",  "figure", "img",   "figcaption", "link", "header", "br", "script"};
  static const std::set<std::string, std::less<>> kVoid = {"meta", "img", "br", "link"};
  constexpr std::string_view kDoctype = "<!DOCTYPE html>\n";
  Check(html.starts_with(kDoctype));
  std::size_t pos = kDoctype.size();
  std::vector<Element> elements;
  // The stack of elements not yet closed. It holds indexes and not pointers, because elements
  // grows during the parse and may move its contents.
  std::vector<std::size_t> open;  // indexes into elements
  bool seen_root = false;
  while (pos < html.size()) {
    std::size_t lt = html.find('<', pos);
    std::string_view text = html.substr(pos, lt == std::string_view::npos ? lt : lt - pos);
    std::string decoded = DecodeText(text);
    // Text goes to the innermost open element. Outside the root nothing but newlines may stand, so
    // stray text before or after the html element aborts.
    if (!open.empty()) {
      elements[open.back()].text += decoded;
    } else {
      Check(text.find_first_not_of("\n") == std::string_view::npos);
    }
    if (lt == std::string_view::npos) break;
    pos = lt + 1;
    bool closing = pos < html.size() && html[pos] == '/';
    if (closing) ++pos;
    std::size_t name_end = pos;
    while (name_end < html.size() && IsLetterOrDigit(html[name_end])) ++name_end;
    std::string name(html.substr(pos, name_end - pos));
    Check(kElements.contains(name));
    pos = name_end;
    if (closing) {
      Check(pos < html.size() && html[pos] == '>');
      ++pos;
      // End tags must close exactly the innermost element. Void elements are not pushed, so an end
      // tag for one, such as "</br>", aborts too.
      Check(!open.empty() && elements[open.back()].name == name);
      open.pop_back();
      continue;
    }
    // The first element must be html, and once it is closed a second element at the top level is
    // refused.
    Check(!open.empty() || (!seen_root && name == "html"));
    seen_root = true;
    Element element;
    element.name = name;
    for (;;) {
      Check(pos < html.size());
      if (html[pos] == '>') {
        ++pos;
        break;
      }
      Check(html[pos] == ' ');
      ++pos;
      std::size_t key_end = pos;
      while (key_end < html.size() && IsLetterOrDigit(html[key_end])) ++key_end;
      std::string key(html.substr(pos, key_end - pos));
      // An empty key covers a doubled space or a "/>" ending as well; a repeated attribute is
      // refused because the map could hold just one of the values.
      Check(!key.empty() && !element.attributes.contains(key));
      pos = key_end;
      Check(html.substr(pos, 2) == "=\"");
      pos += 2;
      std::size_t quote = html.find('"', pos);
      Check(quote != std::string_view::npos);
      std::string value = DecodeText(html.substr(pos, quote - pos));
      Check(value.find('\n') == std::string::npos);
      element.attributes[key] = std::move(value);
      pos = quote + 1;
    }
    // Looks at the ancestors alone, before the element itself joins the stack, so the nav element
    // is not marked but everything nested in it is, at whatever depth.
    for (std::size_t index : open) element.in_nav |= elements[index].name == "nav";
    elements.push_back(std::move(element));
    // The local name is used from here on because element has been moved from. A script's content
    // is skipped unparsed, end tag included (9 characters), so script is never pushed on the
    // stack.
    if (name == "script") {
      // Our own few lines: nothing from a name ever goes there.
      std::size_t end = html.find("</script>", pos);
      Check(end != std::string_view::npos);
      Check(html.substr(pos, end - pos).find('<') == std::string_view::npos);
      pos = end + 9;
      continue;
    }
    if (name == "style") {
      // Our own style sheet: no markup, and nothing from a name ever goes there.
      std::size_t end = html.find("</style>", pos);
      Check(end != std::string_view::npos);
      Check(html.substr(pos, end - pos).find_first_of("<>\"&") == std::string_view::npos);
      pos = end + 8;
      continue;
    }
    // Void elements have no end tag; pushing one would make the next end tag fail to match.
    if (!kVoid.contains(name)) open.push_back(elements.size() - 1);
  }
  Check(open.empty() && seen_root);
  return elements;
}

// Which form of link a page must use. Target fails on a link of the other form, even when it names
// the right file.
struct LinkCheck {
  std::string folder;  // absolute links start with this (with a trailing "/")
  bool relative = true;
};

// The bytes a link names, relative to the target folder.
std::string Target(const LinkCheck& check, std::string_view url) {
  bool absolute = false;
  std::string decoded = DecodeLink(url, &absolute);
  Check(absolute != check.relative);
  if (!absolute) return decoded;
  Check(decoded.starts_with(check.folder));
  return decoded.substr(check.folder.size());
}

// One parsed page and the files it should present. The pointers in shown lead into the caller's
// file list, which must outlive the page and must not be reordered or resized meanwhile.
struct Page {
  std::string name;
  std::vector<Element> elements;
  std::vector<const ListedFile*> shown;
};

// ---- Pages built in memory -------------------------------------------------------------

struct Input {
  Options options;
  std::vector<std::string> names;
  // The whole second input byte. Its low bits also set options in Decode; the checks read 0x20,
  // 0x40 and 0x80 from here.
  std::uint8_t flags = 0;
};

// Builds and parses the pages without touching the disk, and fills series with the page names the
// navigation may use. For a single star page series stays empty, which tells CheckInMemory that no
// navigation link is allowed. It may reorder files, so callers must not keep pointers to entries
// across the call.
std::vector<Page> BuildPages(const PageContext& context, std::vector<ListedFile>& files,
                             std::vector<std::string>* series) {
  const Options& options = *context.options;
  std::vector<Page> pages;
  if (options.form == LinkForm::kRing) {
    // An empty list still gives one series name, because a tour without files is one page with a
    // null file.
    for (std::size_t i = 0; i < std::max<std::size_t>(1, files.size()); ++i) {
      series->push_back(NumberedPageName("TOUR", i));
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
      pages.push_back({(*series)[i],
                       ParsePage(TourPage(context, &files[i], Navigation{*series, i})),
                       {&files[i]}});
    }
    if (files.empty()) {
      pages.push_back({"TOUR000.HTM", ParsePage(TourPage(context, nullptr, {*series, 0})), {}});
    }
    return pages;
  }
  // Must come before the pages take pointers and spans into files, since sorting afterwards would
  // leave them on other entries.
  OrderForIndex(options, &files);
  if (options.rows_per_page == 0) {
    Page page{StarPageName(options.name), ParsePage(StarPage(context, files, nullptr)), {}};
    for (const ListedFile& file : files) page.shown.push_back(&file);
    pages.push_back(std::move(page));
    return pages;
  }
  std::vector<std::size_t> starts = IndexPageStarts(options, files);
  // The full series is named before the first page is built, since each page's navigation is given
  // all of it.
  for (std::size_t i = 0; i < starts.size(); ++i) series->push_back(NumberedPageName("Inde", i));
  for (std::size_t i = 0; i < starts.size(); ++i) {
    std::size_t begin = starts[i];
    // Each page runs up to the start of the next, and the last to the end of the list: starts {0,
    // 3} with five files gives files 0 to 2 and 3 to 4.
    std::size_t end = i + 1 < starts.size() ? starts[i + 1] : files.size();
    std::span<const ListedFile> part(files.data() + begin, end - begin);
    Navigation navigation{*series, i};
    Page page{(*series)[i], ParsePage(StarPage(context, part, &navigation)), {}};
    for (const ListedFile& file : part) page.shown.push_back(&file);
    pages.push_back(std::move(page));
  }
  return pages;
}

// Invents the properties of each file from its name, so the same input gives the same pages, then
// compares the links and alt texts of each page with what its files call for. No file needs to
// exist, so names with "/" or of great length are covered too.
void CheckInMemory(const Input& input) {
  const Options& options = input.options;
  const bool thumbnails = options.thumb_size > 0 && options.form == LinkForm::kStar;
  std::vector<ListedFile> files;
  for (const std::string& name : input.names) {
    ListedFile file;
    // Names that are not images are split by length: odd ones become folders and even ones plain
    // files, so both ways of linking come up.
    file.entry.name = name;
    file.entry.kind = IsImageName(name)   ? EntryKind::kImage
                      : (name.size() & 1) ? EntryKind::kFolder
                                          : EntryKind::kFile;
    // Sizes run from 1 byte to 2^39; a three-byte name gives 8.
    file.entry.size = std::uintmax_t{1} << (name.size() % 40);
    // Far past and future too: dates outside what localtime can say must not break the page.
    file.entry.mtime_ns = static_cast<std::int64_t>((name.size() * 0x9E3779B97F4A7C15ull) >>
                                                    (input.flags & 0x40 ? 0 : 34));
    if (file.entry.kind == EntryKind::kImage) {
      file.pixels = Size{static_cast<int>(name.size()) + 1, 7};
      // Some images could not be read and have no thumbnail.
      if (thumbnails && name.size() % 5 != 0) {
        ThumbnailSettings settings{options.thumb_size, options.bound_both};
        file.thumbnail = ThumbnailStem(name, settings) + ".jpg";
        file.thumbnail_size = ThumbnailSize(*file.pixels, settings);
      }
    }
    files.push_back(std::move(file));
  }
  PageContext context;
  context.options = &options;
  // The first name doubles as the title, so hostile bytes reach that place as well; the fallback
  // contains the five characters DecodeText knows as entities.
  context.title = input.names.empty() ? std::string("<&\"'>") : input.names[0];
  LinkCheck check;
  // Tour pages link relatively whatever the options say.
  check.relative = options.relative || options.form == LinkForm::kRing;
  std::string folder = "/" + context.title + "/sub dir%";
  // This also sets a prefix for a tour without the relative option, while check.relative is true
  // there: a tour page that used the prefix would fail in Target.
  if (!options.relative) {
    context.link_prefix = FolderURL(folder);
    check.folder = folder + "/";
  }
  std::vector<std::string> series;
  std::vector<Page> pages = BuildPages(context, files, &series);
  for (std::size_t number = 0; number < pages.size(); ++number) {
    const Page& page = pages[number];
    // Multisets, because how often a file is linked counts too, and the input may hold the same
    // name twice.
    std::multiset<std::string> linked;
    std::set<std::string> navigated;
    std::multiset<std::string> alts;
    for (const Element& element : page.elements) {
      // Handled apart because DecodeLink would abort on the ":" and "," of this data link.
      if (element.name == "link" && element.attributes.at("rel") == "icon") {
        Check(element.attributes.at("href") == "data:,");
        continue;
      }
      for (const char* key : {"href", "src"}) {
        auto it = element.attributes.find(key);
        if (it == element.attributes.end()) continue;
        if (element.in_nav || element.name == "link") {
          navigated.insert(Target(check, it->second));
        } else {
          linked.insert(Target(check, it->second));
        }
      }
      if (element.name == "img") {
        auto alt = element.attributes.find("alt");
        Check(alt != element.attributes.end());
        alts.insert(alt->second);
      }
    }
    // The bars link only to pages of the series, and always to the neighbours; the other
    // links name exactly the files shown and their thumbnails.
    std::set<std::string> neighbours;
    std::size_t count = series.size();
    // The tour is a ring: with three pages, page 0 has (0 + 3 - 1) % 3 = 2 before it and 1 after
    // it. Adding count first keeps the unsigned subtraction from wrapping.
    if (options.form == LinkForm::kRing && count > 1 && !page.shown.empty()) {
      neighbours = {series[(number + count - 1) % count], series[(number + 1) % count]};
    } else if (options.form == LinkForm::kStar && count > 0) {
      // A star page must reach the first and last page besides its neighbours, without wrapping
      // round. In a series of one page, that page must name itself.
      neighbours = {series.front(), series.back()};
      if (number > 0) neighbours.insert(series[number - 1]);
      if (number + 1 < count) neighbours.insert(series[number + 1]);
    }
    for (const std::string& link : navigated) {
      Check(std::find(series.begin(), series.end(), link) != series.end());
    }
    // Both are sorted sets, as std::includes needs. Further navigation links are fine as long as
    // the loop above found them in the series.
    Check(std::includes(navigated.begin(), navigated.end(), neighbours.begin(), neighbours.end()));
    std::multiset<std::string> expected;
    std::multiset<std::string> expected_alts;
    for (const ListedFile* file : page.shown) {
      const Entry& entry = file->entry;
      // The trailing "/" marks a folder link; a missing one makes the multisets differ.
      expected.insert(entry.kind == EntryKind::kFolder ? entry.name + "/" : entry.name);
      bool has_img = false;
      if (!file->thumbnail.empty()) {
        expected.insert(std::string(kThumbnailFolder) + "/" + file->thumbnail);
        has_img = true;
      } else if (options.form == LinkForm::kRing && entry.kind == EntryKind::kImage) {
        // A tour page names its image twice, once as a link and once as the picture's source, so
        // the name is expected a second time.
        expected.insert(entry.name);
        has_img = true;
      }
      // An alt text must equal the name just when the name can be shown unchanged; for other names
      // this check asks nothing.
      if (has_img && IsPlainText(entry.name)) expected_alts.insert(entry.name);
    }
    Check(linked == expected);
    for (const std::string& alt : expected_alts) Check(alts.count(alt) >= expected_alts.count(alt));
  }
}

// ---- A real run over a folder ---------------------------------------------------------

bool SameLetters(std::string_view a, std::string_view b) {
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return fold(x) == fold(y); });
}

// Refuses names that could not be a single entry in the scratch folder. The 200 bytes stay below
// the usual 255-byte limit; the NUL needs no test because it separates the names in the input.
bool FitsFileSystem(std::string_view name) {
  return !name.empty() && name.size() <= 200 && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos;
}

// Fills a scratch folder with the names, runs the generator on it, then reads back what is there:
// messages, pages, link targets and leftovers must agree with the exit code. If no scratch folder
// can be made it returns without a verdict.
void CheckOnDisk(const Input& input) {
  std::vector<std::string> names;
  for (const std::string& name : input.names) {
    if (FitsFileSystem(name) && names.size() < kMaxDiskNames) names.push_back(name);
  }
  std::optional<std::filesystem::path> scratch = MakeScratchFolder();
  if (!scratch) return;
  const std::filesystem::path& folder = *scratch;
  static const std::string kPixel = EncodePng(Image{2, 2, 3, std::vector<std::uint8_t>(12, 200)});
  // Holds just what was really created. Names the file system refused and repeated names do not
  // add to it, so the later checks can rely on each entry existing.
  std::set<std::string> made;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::filesystem::path path = folder / names[i];
    // A folder in the place of a page would rightly stop the run.
    bool as_folder =
        (input.flags & 0x80) && names[i].size() % 3 == 0 && !names[i].ends_with(".HTM");
    if (as_folder) {
      if (::mkdir(path.c_str(), 0755) == 0) made.insert(names[i]);
      continue;
    }
    // O_EXCL makes a repeated name fail instead of truncating the file made earlier.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) continue;
    // Images at odd positions get real PNG data whatever their extension; the others stay empty,
    // so the run meets readable and unreadable images.
    if (IsImageName(names[i]) && (i & 1)) {
      Check(::write(fd, kPixel.data(), kPixel.size()) == static_cast<ssize_t>(kPixel.size()));
    }
    ::close(fd);
    made.insert(names[i]);
  }

  Options options = input.options;
  // The page file name, with its four bytes of ".HTM", must fit as well. An empty name passes,
  // since ".HTM" alone is a usable file name.
  if (!FitsFileSystem(options.name + ".HTM") || options.name.find('\\') != std::string::npos) {
    options.name = "Index";
  }
  // Type code "ALL" also switches on the completeness check at the end, where the files made must
  // be found among the links.
  if (input.flags & 0x20) options.type_code = "ALL";
  std::ostringstream errors;
  int exit_code = Run(options, folder, errors, false);
  // A file made here under a page name of the series, other than the first, stops the run.
  bool name_taken = std::any_of(made.begin(), made.end(), [](const std::string& name) {
    return IsNumberedPageName(name) && !name.ends_with("000.HTM");
  });
  // A run that could not write is accepted just when a file made above occupies a numbered page
  // name; without one it counts as a failure.
  Check(exit_code == kExitDone || exit_code == kExitSkipped || exit_code == kExitBadArguments ||
        (exit_code == kExitNotWritten && name_taken));
  // One line per message, whatever bytes the names hold.
  std::string messages = errors.str();
  for (std::size_t start = 0; start < messages.size();) {
    std::size_t end = messages.find('\n', start);
    // The last message must end in a newline too.
    Check(end != std::string::npos);
    std::string_view line(messages.data() + start, end - start);
    Check(line.starts_with("ruk.exe: "));
    for (char c : line) Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    start = end + 1;
  }

  LinkCheck check;
  check.relative = options.relative || options.form == LinkForm::kRing;
  check.folder = folder.string() + "/";
  std::set<std::string> targets;
  std::set<std::string> pages;
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    std::string name = item.path().filename().string();
    // This run's pages, the files made for it, or else a temporary file left behind.
    std::string series = options.form == LinkForm::kRing ? "TOUR" : "Inde";
    // The series length plus 7 is three digits and ".HTM": "TOUR000.HTM" has 4 + 7 = 11 bytes.
    bool page = options.form == LinkForm::kStar && options.rows_per_page == 0
                    ? name == StarPageName(options.name)
                    : name.size() == series.size() + 7 && name.starts_with(series) &&
                          name.ends_with(".HTM");
    std::string html;
    if (page && item.is_regular_file()) {
      std::ifstream in(item.path(), std::ios::binary);
      html.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The name alone does not prove a page, since an input name can look the same; the generator's
    // mark does. What lacks the mark must be a file made above or the thumbnail folder, so a stray
    // temporary file aborts.
    if (html.find(kGeneratorMark) == std::string::npos) {
      Check(made.contains(name) || name == kThumbnailFolder);
      continue;
    }
    pages.insert(name);
    for (const Element& element : ParsePage(html)) {
      if (element.name == "link" && element.attributes.at("rel") == "icon") continue;
      for (const char* key : {"href", "src"}) {
        auto it = element.attributes.find(key);
        if (it == element.attributes.end()) continue;
        std::string target = Target(check, it->second);
        struct stat st;
        // The slash is removed because lstat on a plain file with a trailing "/" would fail; the
        // next check then compares the slash with the real kind of the entry. It also lets targets
        // match the bare names in made.
        std::string path = target.ends_with('/') ? target.substr(0, target.size() - 1) : target;
        Check(::lstat((folder / path).c_str(), &st) == 0);
        Check(target.ends_with('/') == S_ISDIR(st.st_mode));
        targets.insert(path);
      }
    }
  }
  bool nothing_written = exit_code == kExitBadArguments || exit_code == kExitNotWritten;
  // A run that reports bad arguments or a failed write must leave no page behind, while a run that
  // skipped files must still have written some.
  Check(nothing_written ? pages.empty() : !pages.empty());
  if (!nothing_written && options.type_code == "ALL") {
    for (const std::string& name : made) {
      // Files the page need not link: hidden ones, pages, the thumbnail folder and two program
      // files in either letter case. The ring form is exempt as a whole.
      bool left_out = name[0] == '.' || name.ends_with(".HTM") || name == kThumbnailFolder ||
                      SameLetters(name, "RUKT.CFG") || SameLetters(name, "ruk.exe") ||
                      options.form == LinkForm::kRing;
      Check(left_out || targets.contains(name));
    }
  }
  // The error_code form keeps a failed removal from throwing. A failed Check aborts before this
  // point and leaves the folder in place.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// Turns the raw bytes into options and names. Missing option bytes count as 0, so empty input is
// valid too. Several bits serve two purposes, which ties some options together.
Input Decode(std::string_view data) {
  Input input;
  std::uint8_t a = data.size() > 0 ? static_cast<std::uint8_t>(data[0]) : 0;
  std::uint8_t b = data.size() > 1 ? static_cast<std::uint8_t>(data[1]) : 0;
  data.remove_prefix(std::min<std::size_t>(2, data.size()));
  Options& options = input.options;
  options.form = (a & 1) ? LinkForm::kRing : LinkForm::kStar;
  options.relative = a & 2;
  options.line_breaks = a & 4;
  options.titles = a & 8;
  options.center = a & 16;
  options.image_info = a & 32;
  // The top two bits give 0 to 3, and the remainder folds 3 back to 0, so the cast gets a value
  // from 0 to 2.
  options.date = static_cast<DateForm>((a >> 6) % 3);
  // Small ranges make a few names enough to fill several pages: 0 to 3 rows, where 0 means one
  // unsplit page, and 1 to 4 files per row.
  options.rows_per_page = b & 3;
  options.per_row = 1 + ((b >> 2) & 3);
  options.thumb_size = (b & 16) ? 24 : 0;
  options.bound_both = (a ^ b) & 1;
  input.flags = b;
  // Two separators in a row give an empty name, but one at the very end does not: "a", NUL, NUL,
  // "b" gives "a", "" and "b".
  for (std::size_t start = 0; start < data.size() && input.names.size() < kMaxNames;) {
    std::size_t end = data.find('\0', start);
    if (end == std::string_view::npos) end = data.size();
    input.names.emplace_back(data.substr(start, end - start));
    start = end + 1;
  }
  options.name = "Index";
  // Taking the first name as the page name also removes it from the files, so it is not listed as
  // well.
  if (!(b & 0x80) && !input.names.empty() && options.form == LinkForm::kStar) {
    options.name = input.names.front();  // page names from arbitrary bytes too
    input.names.erase(input.names.begin());
  }
  return input;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input = Decode(std::string_view(reinterpret_cast<const char*>(data), size));
  // A split index uses the numbered series, so an arbitrary page name is tried with the unsplit
  // page alone. The name Decode took from the list is not put back.
  if (input.options.rows_per_page > 0) input.options.name = "Index";
  CheckInMemory(input);
  CheckOnDisk(input);
  return 0;
}
