#pragma once
// The HTML text of index and tour pages. Pure: builds strings from what the listing and
// the thumbnails found, writes nothing.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "generator/image.h"
#include "generator/listing.h"
#include "generator/options.h"

namespace rukt::generator {

// Text for element content and attribute values: markup characters escaped; invalid
// UTF-8, control characters, noncharacters and bidirectional embeddings, overrides and
// isolates shown as U+FFFD, so the page stays valid and reads in order whatever the name.
std::string EscapeHTML(std::string_view bytes);

// Every byte outside A-Z a-z 0-9 - . _ ~ (and "/" when `keep_slash`) as %XX, so the link
// names exactly the file's bytes.
std::string PercentEncode(std::string_view bytes, bool keep_slash);

// "file:///a/b/" for /a/b and "file:///C:/a/b/" for C:\a\b, the prefix of absolute links.
std::string FolderURL(std::string_view absolute_folder);

struct ListedFile {
  Entry entry;
  std::optional<Size> pixels;
  std::string thumbnail;     // name inside the thumbnail folder, empty when none
  std::string thumbnail_2x;  // twice the pixels, shown at the same size; empty when none
  Size thumbnail_size;
  std::string viewing;  // inside the thumbnail folder; empty: the page shows the original
  Size viewing_size;
  std::optional<CaptureDate> captured;  // shown as the image's date instead of the file's
};

struct PageContext {
  const Options* options = nullptr;
  std::string link_prefix;  // "" for relative links, else FolderURL(...)
  std::string title;        // the folder's name
};

// Where a page sits among its siblings; empty names mean no such link.
struct Navigation {
  std::size_t index = 0;
  std::size_t count = 1;
  std::string first;
  std::string previous;
  std::string next;
};

// An index page; `navigation` only for split pages.
std::string StarPage(const PageContext& context, std::span<const ListedFile> files,
                     const Navigation* navigation);

// One tour page; `file` is null for a folder with nothing to show.
std::string TourPage(const PageContext& context, const ListedFile* file,
                     const Navigation& navigation);

}  // namespace rukt::generator
