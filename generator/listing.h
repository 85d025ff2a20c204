#pragma once
// Which entries of the target folder the pages list, and in which order. Reads names, the
// status of those whose kind, size or time is needed, and (for *.HTM files) the first bytes
// that carry the generator mark; never decodes images.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/files.h"
#include "generator/order.h"

namespace rukt::generator {

// Every page this program writes carries this text near its start.
inline constexpr std::string_view kGeneratorMark = R"(<meta name="generator" content="ruk.exe)";
inline constexpr std::string_view kThumbnailFolder = "ruk_thumbs";

enum class EntryKind { kImage, kFile, kFolder };

struct Entry {
  std::string name;  // file-system bytes, usually UTF-8
  EntryKind kind = EntryKind::kFile;
  std::uintmax_t size = 0;
  std::int64_t mtime_ns = 0;  // since 1970
};

struct ListingRules {
  std::string type_code;  // as given after NAME; empty for the standard set
  // The page the run replaces whatever it holds: never listed. May be empty.
  std::function<bool(std::string_view)> is_page_name;
  // Names of the other pages of the run's series. May be empty. An entry of such a name
  // that carries our mark is a page of ours: it is not listed. Any other is the user's and
  // is listed like any file.
  std::function<bool(std::string_view)> is_series_name;
  // Which entries get their size and time (a look at each, beyond the folder's own list):
  // the images, and the other files and folders. The others have 0 for both.
  bool stamp_images = true;
  bool stamp_others = true;
  // The entries sort by this first, then by name. May be empty.
  std::function<int(const Entry&)> group;
};

// Our own pages are read this far at most; none this program writes comes near it.
inline constexpr std::uint64_t kMaxOwnPageBytes = std::uint64_t{1} << 30;

// A page of ours under a series name, with what it holds in brief: a page that would come
// out the same need not be written again.
struct OwnPage {
  std::string name;
  std::size_t size = 0;
  // ContentDigest of the whole file; none for a file larger than kMaxOwnPageBytes, which
  // no page of a run is taken to be the same as.
  std::optional<std::uint64_t> digest;
};

// The entries that `is_series_name` picked out, by whether they are pages of ours.
struct SeriesFound {
  std::vector<OwnPage> own;
  std::vector<std::string> foreign;
  // Hidden files of the names WriteFileAt writes under first: what a killed run left, if
  // they carry our mark.
  std::vector<std::string> temporary;
};

std::uint64_t ContentDigest(std::string_view bytes);

// ContentDigest of bytes that come in pieces; the pieces may be of any size.
class ContentDigester {
 public:
  void Add(std::string_view bytes);
  std::uint64_t Value() const;

 private:
  void Mix(std::uint64_t word);
  std::uint64_t state_ = 0x243F6A8885A308D3ull;
  std::uint64_t length_ = 0;
  std::uint64_t tail_ = 0;  // the bytes of a word not yet whole, the first lowest
};

enum class OwnPageRead { kRead, kNotOurs, kTooLarge, kUnreadable };

// The most a page of ours costs in memory while it is read.
inline constexpr std::size_t kOwnPagePiece = std::size_t{1} << 20;

// Reads the open file `fd` from its start when its head carries our mark, handing its bytes
// to `take` in pieces of at most kOwnPagePiece. Of a file larger than `limit` only the head
// is read (kTooLarge); a file that grows past it while being read is kTooLarge as well.
OwnPageRead ReadOwnPage(int fd, std::uint64_t limit,
                        const std::function<void(std::string_view)>& take);

// Extension test exactly as the listing does it: ".JPG" matches "jpg", ".jpeg" not "jpe".
bool HasExtension(std::string_view name, std::string_view extension);

bool IsImageName(std::string_view name);

// True when the file starts like one of our pages.
bool IsOwnPage(const Folder& folder, const std::string& name);
bool IsOwnPage(const std::filesystem::path& path);
// The same for a file open at its start.
bool IsOwnPageFile(int fd);

// The listed entries in order. On failure to read the folder, returns false with `error`.
// `series`, when given, gets the names `rules.is_series_name` picked out.
bool ListFolder(const Folder& folder, const ListingRules& rules, std::vector<Entry>* entries,
                SystemError* error, SeriesFound* series = nullptr);
bool ListFolder(const std::filesystem::path& folder, const ListingRules& rules,
                std::vector<Entry>* entries, SystemError* error);

}  // namespace rukt::generator
