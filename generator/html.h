#pragma once
// The HTML text of index and tour pages. Pure: builds strings from what the listing and
// the thumbnails found, writes nothing.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
  std::string viewing_small;  // the copy for narrow screens; empty when there is none
  Size viewing_small_size;
  std::optional<CaptureDate> captured;  // shown as the image's date instead of the file's
};

struct PageContext {
  const Options* options = nullptr;
  std::string link_prefix;  // "" for relative links, else FolderURL(...); index pages only
  std::string title;        // the folder's name
};

// Where a page sits in its series.
struct Navigation {
  std::span<const std::string> pages;  // every page of the series, in order
  std::size_t index = 0;               // this page's place among them
};

// Whether an index shows `file` in its image grid rather than in a list by name.
bool InImageGrid(const Options& options, const ListedFile& file);

// The group of an index `entry` stands in: 0 folders, 1 the other files, 2 the image grid.
int IndexGroup(const Options& options, const Entry& entry);

// Puts `files` in the order an index shows them: folders, then the other files, then the
// image grid, each group in the order it had.
void OrderForIndex(const Options& options, std::vector<ListedFile>* files);

// Where each page of an index starts among `ordered` (as OrderForIndex leaves them); one
// page unless split. With thumbnails the split counts rows of the grid and the first page
// also holds the folders and other files; without, it counts rows of entries.
std::vector<std::size_t> IndexPageStarts(const Options& options,
                                         std::span<const ListedFile> ordered);

// An index page; `navigation` only for split pages.
std::string StarPage(const PageContext& context, std::span<const ListedFile> files,
                     const Navigation* navigation);

// One tour page, linking relatively whatever `context` says: the pages sit beside what
// they show. `file` is null for a folder with nothing to show.
std::string TourPage(const PageContext& context, const ListedFile* file,
                     const Navigation& navigation);

}  // namespace rukt::generator
