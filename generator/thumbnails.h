#pragma once
// What the pages show of the listed images, kept in the thumbnail folder: thumbnails at
// the shown size and at twice it, and viewing images for the tour pages. Each file records
// the source version it was made from, as digests under the user's ThumbnailKey, and is
// made again only when the source changed (another file, size or time) or the key is
// another's; the size options are part of the thumbnails' names. Also
// the pixel sizes and capture dates the pages show. The work runs on every usable CPU, one
// file per job, within one memory budget for the decodes. None of the files carries the
// source's metadata.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/files.h"
#include "generator/image.h"
#include "generator/thumbnail_key.h"

namespace rukt::generator {

struct ThumbnailSettings {
  int size = 0;
  bool bound_both = false;  // false: `size` is the height
};

// The shown size of a thumbnail for an image shown at `image` size; never larger.
Size ThumbnailSize(Size image, const ThumbnailSettings& settings);

// The size of the copy at twice the thumbnail's, for high-density screens; never larger
// than the image. nullopt when that would be less than half as large again as the
// thumbnail itself: too little sharper to be worth a second file.
std::optional<Size> DoubleThumbnailSize(Size image, const ThumbnailSettings& settings);

// Tour pages show images fitted into this square, never enlarged, and offer a copy fitted
// into the smaller one to narrow screens.
inline constexpr int kViewingBox = 1600;
inline constexpr int kSmallViewingBox = 800;
Size ViewingSize(Size image);
// nullopt when the image already fits the smaller square: the one copy serves every screen.
std::optional<Size> SmallViewingSize(Size image);

// File names in the thumbnail folder, without the extension (".jpg" or ".png"). The size
// options are part of the thumbnails' names, so runs with other options keep their own;
// the viewing image's name depends on the source alone, so every run shares it.
std::string ThumbnailStem(std::string_view source_name, const ThumbnailSettings& settings);
std::string DoubleThumbnailStem(std::string_view source_name, const ThumbnailSettings& settings);
std::string ViewingStem(std::string_view source_name);
std::string SmallViewingStem(std::string_view source_name);

// For a name of the forms above (with its extension): the source it was made for, or ""
// when the source's name was too long to be part of it. nullopt for any other name.
std::optional<std::string> ProductSource(std::string_view file_name);

// True when the file, open at its start, carries the source record of a file made here.
bool IsOwnThumbnail(int fd);

struct ImageJob {
  std::string source_name;  // inside the target folder
  std::int64_t mtime_ns = 0;
};

struct ImageFacts {
  std::optional<Size> pixels;  // the source's shown size, when asked for and known
  std::string thumbnail;       // name inside the thumbnail folder; empty when there is none
  std::string thumbnail_2x;    // the same at twice the size; empty when there is none
  Size thumbnail_size;         // the shown size of both
  std::string viewing;         // the viewing image in the thumbnail folder; empty: the original
  Size viewing_size;           // also the original's when the page shows it (an animation)
  std::string viewing_small;   // the smaller viewing copy; empty when there is none
  Size viewing_small_size;
  std::optional<CaptureDate> captured;  // when asked for and the image records one
  std::string error;  // set when the image could not be read; it then has no thumbnail
};

using ProgressFunction = std::function<void(std::size_t done, std::size_t total)>;

struct GatherRequest {
  std::filesystem::path folder;  // for messages; the work goes through `held`
  const Folder* held = nullptr;  // the target folder held open; null: `folder` is opened
  std::optional<ThumbnailSettings> thumbnails;  // nullopt: no thumbnails
  bool want_pixels = false;
  bool viewing_images = false;  // tour pages show a viewing image instead of the original
  bool want_capture_date = false;
  ProgressFunction progress;          // may be empty; called from the worker threads, one at a time
  MemoryBudget* budget = nullptr;     // null: the process-wide DecodeBudget()
  std::function<bool()> stop;         // may be empty; true leaves the jobs not yet begun undone
  const ThumbnailKey* key = nullptr;  // of the source records; null: the user's
};

// The CPUs this process may run on: its affinity mask, lowered by a cgroup CPU quota
// where one is set. At least 1.
unsigned UsableCpus();
// The CPUs a cgroup v2 "cpu.max" text allows ("150000 100000" is 2), nullopt for "max"
// or text that is not a quota.
std::optional<unsigned> CpusFromCpuMax(std::string_view text);

// One ImageFacts per job, in order. Returns false (with `error`) only when the thumbnail
// folder cannot be made; the facts then carry no thumbnails.
bool GatherImages(const GatherRequest& request, const std::vector<ImageJob>& jobs,
                  std::vector<ImageFacts>* facts, SystemError* error);

// The names in the thumbnail folder that a page links to.
std::vector<std::string> ThumbnailReferences(std::string_view html);

// The same for a page read in pieces of any size: a link may be cut anywhere. Links longer
// than any name of ours are passed over, so that what it holds stays small.
class ThumbnailReferenceReader {
 public:
  void Add(std::string_view piece);
  // After the last piece.
  std::vector<std::string> Finish();

 private:
  void Scan(bool last);
  std::string pending_;  // the text not yet searched to its end
  std::vector<std::string> names_;
};

struct PageText {
  std::string_view name;
  std::string_view html;
};

// After the pages are written: removes from the thumbnail folder the files GatherImages
// made (known by their names and the source record inside) whose source is gone or that no
// page of ours in `folder` links to: neither one of `written`, this run's pages, nor any
// other page with our mark, which may belong to another page set. Files named in `in_use`
// stay. Nothing else in the thumbnail folder is touched, and nothing at all when a page of
// ours cannot be read (or is larger than kMaxOwnPageBytes), when memory runs short, or when
// the thumbnail folder is a link (a symbolic link, a junction): the folder it leads to may
// serve the pages of other folders too.
void TidyThumbnails(const Folder& folder, const std::vector<PageText>& written,
                    const std::vector<std::string>& in_use);

}  // namespace rukt::generator
