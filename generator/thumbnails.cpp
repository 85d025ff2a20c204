#include "generator/thumbnails.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <new>
#include <sstream>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "generator/files.h"
#include "generator/listing.h"
#include "generator/system.h"
#include "generator/thumbnail_key.h"
#include "text/cp932.h"

namespace rukt::generator {
namespace {

constexpr int kJpegQuality = 85;
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kThumbnailHeadBytes = 4096;

std::string Hex64(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// `body` gets the item and the worker (below `workers`) that does it.
void ParallelFor(std::size_t count, std::size_t workers,
                 const std::function<void(std::size_t, std::size_t)>& body) {
  if (workers <= 1) {
    for (std::size_t i = 0; i < count; ++i) body(i, 0);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::vector<std::jthread> threads;
  threads.reserve(workers);
  auto work = [&](std::size_t worker) {
    for (std::size_t i = next++; i < count; i = next++) body(i, worker);
  };
  try {
    for (std::size_t t = 0; t < workers; ++t) threads.emplace_back(work, t);
  } catch (const std::system_error&) {
    // Short of memory for thread stacks: the threads already started, or this one, do it.
    if (threads.empty()) work(0);
  }
}

// What a worker keeps from one image to the next.
struct WorkerScratch {
  static constexpr std::size_t kProducts = 4;
  Scratch row;
  std::array<std::array<Scratch, 4>, kProducts> resize;
};

struct Job {
  const GatherRequest& request;
  const ImageJob& image;
  ImageFacts& facts;
  const Folder& folder;
  const Folder* thumb_folder;  // null when nothing is made
  WorkerScratch* scratch;
};

constexpr std::string_view kSourceKeyStart = "ruk source ";

// `what` and the numbers, eight bytes each, lowest first: the same bytes on every system.
std::uint64_t DigestOf(const ThumbnailKey& key, char what,
                       std::initializer_list<std::uint64_t> numbers) {
  std::string bytes(1, what);
  for (std::uint64_t number : numbers) {
    for (int i = 0; i < 8; ++i) bytes += static_cast<char>((number >> (8 * i)) & 0xFF);
  }
  return KeyedDigest(key, bytes);
}

// The start of the source record that names the file itself. The file number alone: the
// sources of a folder's thumbnails are on its volume, and a copy that another system reads
// in place is then the same file to it.
std::string SourceFileKey(const ThumbnailKey& key, const FileStamp& stamp) {
  return std::string(kSourceKeyStart) + Hex64(DigestOf(key, 'f', {stamp.file_id})) + " ";
}

// The source record of the file open at its start; empty when it has none.
std::string RecordedSource(int fd) {
  auto head = ReadPrefix(fd, kThumbnailHeadBytes);
  if (!head) return {};
  std::string comment =
      ReadComment({reinterpret_cast<const std::uint8_t*>(head->data()), head->size()});
  return comment.starts_with(kSourceKeyStart) ? comment : std::string();
}

// What a thumbnail records of the source it was made from: digests of the file, and of the
// file with its size and time, so that a file replaced by another of the same time is still
// seen. Only the user's own runs, who hold the key, can tell what they stand for.
std::string SourceKey(const ThumbnailKey& key, const FileStamp& stamp) {
  return SourceFileKey(key, stamp) +
         Hex64(DigestOf(key, 'v',
                        {stamp.file_id, stamp.size, static_cast<std::uint64_t>(stamp.mtime_ns)}));
}

enum class ProductKind { kThumbnail, kDouble, kViewing, kSmallViewing };

// One file the pages show in place of the source.
struct Product {
  ProductKind kind;
  std::string stem;
  std::string name;  // once found current or made
  Size size;
};

// The shown size of `kind` for an image shown at `shown`; nullopt when none is made.
std::optional<Size> ProductSize(ProductKind kind, Size shown, const GatherRequest& request) {
  switch (kind) {
    case ProductKind::kThumbnail:
      return ThumbnailSize(shown, *request.thumbnails);
    case ProductKind::kDouble:
      return DoubleThumbnailSize(shown, *request.thumbnails);
    case ProductKind::kViewing:
      return ViewingSize(shown);
    case ProductKind::kSmallViewing:
      return SmallViewingSize(shown);
  }
  return std::nullopt;
}

std::vector<Product> WantedProducts(const Job& job) {
  std::vector<Product> products;
  if (!job.thumb_folder) return products;
  const std::string& source = job.image.source_name;
  if (const auto& settings = job.request.thumbnails) {
    products.push_back({ProductKind::kThumbnail, ThumbnailStem(source, *settings), {}, {}});
    products.push_back({ProductKind::kDouble, DoubleThumbnailStem(source, *settings), {}, {}});
  }
  if (job.request.viewing_images) {
    products.push_back({ProductKind::kViewing, ViewingStem(source), {}, {}});
    products.push_back({ProductKind::kSmallViewing, SmallViewingStem(source), {}, {}});
  }
  return products;
}

// The existing file of `product` when it was made from this very source version.
bool FindCurrent(const Job& job, Product& product, const std::string& key) {
  // Both extensions are tried, since the format depends on the source's pixels and nothing is
  // decoded here. A file that cannot be read, or whose record differs, is passed over.
  for (const char* extension : {".jpg", ".png"}) {
    std::string name = product.stem + extension;
    std::string ignored;
    UniqueFd fd = OpenRegularAt(*job.thumb_folder, name, &ignored);
    if (!fd) continue;
    auto head = ReadPrefix(fd.get(), kThumbnailHeadBytes);
    if (!head) continue;
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(head->data()),
                                        head->size());
    if (ReadComment(bytes) != key) continue;
    auto header = ReadImageHeader(fd.get(), &ignored);
    if (!header) continue;
    product.name = name;
    // MakeProducts writes the pixels already turned upright, so the stored size is the shown size.
    product.size = header->stored;
    return true;
  }
  return false;
}

MemoryBudget& BudgetOf(const GatherRequest& request) {
  return request.budget ? *request.budget : DecodeBudget();
}

Size Turned(Size size, int orientation) {
  return SwapsAxes(orientation) ? Size{size.height, size.width} : size;
}

// Writes one made file; the other format's file goes only when it was made from this very
// source file.
bool StoreProduct(Job& job, Product& product, const std::string& bytes, bool opaque, Size size,
                  const FileStamp& stamp) {
  if (bytes.empty()) {
    job.facts.error = "cannot encode the thumbnail";
    return false;
  }
  std::string name = product.stem + (opaque ? ".jpg" : ".png");
  std::string other = product.stem + (opaque ? ".png" : ".jpg");
  SystemError write_error;
  if (!WriteFileAt(*job.thumb_folder, name, bytes, job.image.mtime_ns, &write_error)) {
    job.facts.error = write_error.text;
    return false;
  }
  RemoveOwnFileAt(*job.thumb_folder, other, [&](int other_fd) {
    return RecordedSource(other_fd).starts_with(SourceFileKey(*job.request.key, stamp));
  });
  product.name = name;
  product.size = size;
  return true;
}

// Takes the rows of a JPEG as they are decoded and makes every missing file from them at
// once: each resized as its rows come, and encoded as its own rows are ready. Only an image
// to be turned is held whole at its new size, as its rows come in another order.
class ProductRows final : public RowTaker {
 public:
  ProductRows(const GatherRequest& request, const std::vector<Product*>& missing,
              const std::string& key, WorkerScratch& scratch)
      : request_(request), key_(key), scratch_(scratch) {
    for (Product* product : missing) targets_.push_back({product});
  }

  std::uint64_t Plan(const ImageHeader& header, Size decoded) override {
    decoded_ = decoded;
    orientation_ = header.orientation;
    viewing_ = Turned(ViewingSize(header.Shown()), orientation_);
    std::uint64_t bytes = 0;
    bool viewing_made = false;
    bool small_made = false;
    for (Target& target : targets_) {
      auto size = ProductSize(target.product->kind, header.Shown(), request_);
      if (!size) continue;
      target.size = *size;
      Size stored = Turned(*size, orientation_);
      const bool small = target.product->kind == ProductKind::kSmallViewing;
      bytes += RowResizer::WorkingBytes(small ? viewing_ : decoded, stored) +
               JpegRowEncoder::WorkingBytes(*size);
      if (orientation_ != 1) {
        bytes += std::uint64_t{static_cast<unsigned>(size->width)} *
                 static_cast<unsigned>(size->height) * 6;
      }
      viewing_made |= target.product->kind == ProductKind::kViewing;
      small_made |= small;
    }
    if (small_made && !viewing_made) bytes += RowResizer::WorkingBytes(decoded, viewing_);
    return bytes;
  }

  void Begin() override {
    std::size_t slot = 0;
    auto scratch = [&] { return std::span<Scratch, 4>(scratch_.resize[slot++]); };
    Target* viewing = nullptr;
    Target* small = nullptr;
    for (Target& target : targets_) {
      if (!target.size) continue;
      if (orientation_ == 1) {
        target.encoder = std::make_unique<JpegRowEncoder>(*target.size, kJpegQuality, key_);
        target.sink = target.encoder.get();
      } else {
        target.held = std::make_unique<HeldRows>(Turned(*target.size, orientation_));
        target.sink = target.held.get();
      }
      if (target.product->kind == ProductKind::kViewing) viewing = &target;
      if (target.product->kind == ProductKind::kSmallViewing) small = &target;
    }
    for (Target& target : targets_) {
      if (!target.size || &target == viewing || &target == small) continue;
      target.resizer = std::make_unique<RowResizer>(decoded_, Turned(*target.size, orientation_),
                                                    *target.sink, scratch());
      from_decoded_.push_back(target.resizer.get());
    }
    if (!small) {
      if (viewing) {
        viewing->resizer =
            std::make_unique<RowResizer>(decoded_, viewing_, *viewing->sink, scratch());
        from_decoded_.push_back(viewing->resizer.get());
      }
      return;
    }
    // The small copy is made from the large one's rows, whether or not that is written now,
    // so that it is the same either way.
    small->resizer = std::make_unique<RowResizer>(viewing_, Turned(*small->size, orientation_),
                                                  *small->sink, scratch());
    if (viewing) both_.sinks.push_back(viewing->sink);
    both_.sinks.push_back(small->resizer.get());
    to_viewing_ = std::make_unique<RowResizer>(decoded_, viewing_, both_, scratch());
    from_decoded_.push_back(to_viewing_.get());
  }

  void AddRow(const std::uint8_t* row) override {
    for (RowSink* sink : from_decoded_) sink->AddRow(row);
  }

  // After the decode: writes each file. False (with the facts' error) when one fails.
  bool Store(Job& job, const FileStamp& stamp) {
    for (Target& target : targets_) {
      if (!target.size) continue;
      std::string bytes;
      if (target.encoder) {
        bytes = target.encoder->Finish();
        target.encoder.reset();
      } else {
        Image turned = ApplyOrientation(target.held->image, orientation_);
        target.held.reset();
        bytes = EncodeJpeg(turned, kJpegQuality, key_);
      }
      target.resizer.reset();
      if (!StoreProduct(job, *target.product, bytes, true, *target.size, stamp)) return false;
    }
    return true;
  }

 private:
  class HeldRows final : public RowSink {
   public:
    explicit HeldRows(Size size) {
      image.width = size.width;
      image.height = size.height;
      image.pixels.resize(std::size_t{static_cast<unsigned>(size.width)} *
                          static_cast<unsigned>(size.height) * 3);
    }
    void AddRow(const std::uint8_t* row) override {
      const std::size_t stride = std::size_t{static_cast<unsigned>(image.width)} * 3;
      if (rows_ < static_cast<std::size_t>(image.height))
        std::memcpy(&image.pixels[rows_++ * stride], row, stride);
    }
    Image image;

   private:
    std::size_t rows_ = 0;
  };

  struct Target {
    Product* product;
    std::optional<Size> size = std::nullopt;  // shown; none made when nullopt
    std::unique_ptr<JpegRowEncoder> encoder = nullptr;
    std::unique_ptr<HeldRows> held = nullptr;
    RowSink* sink = nullptr;  // the encoder or the held rows
    std::unique_ptr<RowResizer> resizer = nullptr;
  };

  struct Both final : RowSink {
    void AddRow(const std::uint8_t* row) override {
      for (RowSink* sink : sinks) sink->AddRow(row);
    }
    std::vector<RowSink*> sinks;
  };

  const GatherRequest& request_;
  const std::string& key_;
  WorkerScratch& scratch_;
  std::vector<Target> targets_;
  Size decoded_;
  Size viewing_;  // the large viewing copy's size as stored
  int orientation_ = 1;
  Both both_;
  std::unique_ptr<RowResizer> to_viewing_;
  std::vector<RowSink*> from_decoded_;
};

// Decodes the source once, at the size the largest of `missing` needs, and makes them all
// from it. False (with the facts' error) when the source cannot be read or a file written.
bool MakeProducts(Job& job, UniqueFd fd, const FileStamp& stamp, ImageFormat format,
                  const std::vector<Product*>& missing) {
  NeedFunction need = [&](Size stored, int orientation) {
    Size shown = Turned(stored, orientation);
    Size largest{1, 1};
    for (const Product* product : missing) {
      // The small viewing copy is made from the large one's pixels, whichever are missing.
      ProductKind kind =
          product->kind == ProductKind::kSmallViewing ? ProductKind::kViewing : product->kind;
      if (auto size = ProductSize(kind, shown, job.request)) {
        largest = {std::max(largest.width, size->width), std::max(largest.height, size->height)};
      }
    }
    return Turned(largest, orientation);
  };
  const std::string key = SourceKey(*job.request.key, stamp);
  auto note_header = [&](const ImageHeader& header) {
    if (job.request.want_pixels) job.facts.pixels = header.Shown();
    if (job.request.want_capture_date && !job.facts.captured) {
      job.facts.captured = header.captured;
    }
  };
  if (format == ImageFormat::kJpeg && missing.size() <= WorkerScratch::kProducts) {
    ProductRows rows(job.request, missing, key, *job.scratch);
    Decoded decoded;
    if (!DecodeImageRows(fd.get(), need, rows, job.scratch->row, &decoded, &job.facts.error,
                         BudgetOf(job.request))) {
      return false;
    }
    fd.Reset();
    note_header(decoded.header);
    return rows.Store(job, stamp);
  }
  Decoded decoded;
  if (!DecodeImage(fd.get(), need, &decoded, &job.facts.error, BudgetOf(job.request))) return false;
  fd.Reset();
  const Size shown = decoded.header.Shown();
  const int orientation = decoded.header.orientation;
  note_header(decoded.header);
  // One choice of format for all of an image's files, so that they look alike.
  const bool opaque = IsOpaque(decoded.image);
  // The small viewing copy comes from the large one, as it does from rows.
  std::optional<Image> viewing;
  for (Product* product : missing) {
    auto size = ProductSize(product->kind, shown, job.request);
    if (!size) continue;
    const Image* from = &decoded.image;
    if (product->kind == ProductKind::kSmallViewing) {
      if (!viewing) viewing = Resize(decoded.image, Turned(ViewingSize(shown), orientation));
      from = &*viewing;
    }
    Image made = Resize(*from, Turned(*size, orientation));
    if (orientation != 1) made = ApplyOrientation(made, orientation);
    if (opaque && made.channels == 4) made = WithoutAlpha(made);
    std::string bytes = opaque ? EncodeJpeg(made, kJpegQuality, key) : EncodePng(made, key);
    if (!StoreProduct(job, *product, bytes, opaque, {made.width, made.height}, stamp)) {
      return false;
    }
  }
  return true;
}

void RunJob(Job& job) {
  const GatherRequest& request = job.request;
  std::vector<Product> products = WantedProducts(job);
  std::vector<Product*> missing;
  if (!products.empty()) {
    auto status = StatAt(job.folder, job.image.source_name);
    bool regular = status && status->kind == FileKind::kRegular;
    std::string key = regular ? SourceKey(*request.key, status->stamp) : "";
    for (Product& product : products) {
      if (!regular || !FindCurrent(job, product, key)) missing.push_back(&product);
    }
  }
  if (missing.empty() && !request.want_pixels && !request.want_capture_date) {
    // Nothing to read: every file of the image is current.
  } else if (OnlineOnlyAt(job.folder, job.image.source_name)) {
    // Reading would download it: listed, and named as skipped with this cause.
    if (!missing.empty() || request.want_pixels) job.facts.error = std::string(kOnlineOnly);
  } else {
    FileStamp stamp;
    std::string open_error;
    UniqueFd fd = OpenRegularAt(job.folder, job.image.source_name, &open_error, &stamp);
    if (!fd) {
      // A date alone is no reason to report an image that cannot be read.
      if (!missing.empty() || request.want_pixels) job.facts.error = open_error;
      return;
    }
    // The source's header is read here alone: what the pages show of the image and which
    // of its files apply come from it.
    std::string header_error;
    auto header = ReadImageHeader(fd.get(), &header_error);
    bool known = header && header->stored.width > 0 && header->stored.height > 0;
    if (header && request.want_capture_date) job.facts.captured = header->captured;
    if (known) {
      if (request.want_pixels) job.facts.pixels = header->Shown();
      std::erase_if(missing, [&](const Product* product) {
        return !ProductSize(product->kind, header->Shown(), request);
      });
    }
    // The tour page shows an animation as it is.
    auto viewing = [](const Product* p) {
      return p->kind == ProductKind::kViewing || p->kind == ProductKind::kSmallViewing;
    };
    if (header && header->format == ImageFormat::kGif &&
        std::any_of(missing.begin(), missing.end(), viewing) && IsAnimatedGif(fd.get())) {
      std::erase_if(missing, viewing);
      if (known) job.facts.viewing_size = header->Shown();
    }
    if (!missing.empty()) {
      ImageFormat format = header ? header->format : ImageFormat::kUnknown;
      if (!MakeProducts(job, std::move(fd), stamp, format, missing)) return;
    } else if (request.want_pixels && !known) {
      // The decoders take some files whose header the quick reader does not (a GIF screen
      // of size 0, say); their word decides, as it did when the thumbnail was made.
      NeedFunction smallest = [](Size, int) { return Size{1, 1}; };
      Decoded decoded;
      if (DecodeImage(fd.get(), smallest, &decoded, &job.facts.error, BudgetOf(request))) {
        job.facts.pixels = decoded.header.Shown();
      }
    }
  }
  for (const Product& product : products) {
    if (product.name.empty()) continue;
    switch (product.kind) {
      case ProductKind::kThumbnail:
        job.facts.thumbnail = product.name;
        job.facts.thumbnail_size = product.size;
        break;
      case ProductKind::kDouble:
        job.facts.thumbnail_2x = product.name;
        break;
      case ProductKind::kViewing:
        job.facts.viewing = product.name;
        job.facts.viewing_size = product.size;
        break;
      case ProductKind::kSmallViewing:
        job.facts.viewing_small = product.name;
        job.facts.viewing_small_size = product.size;
        break;
    }
  }
  // A 2x copy goes with the thumbnail it doubles, never alone; so does the smaller viewing
  // copy with the larger.
  if (job.facts.thumbnail.empty()) job.facts.thumbnail_2x.clear();
  if (job.facts.viewing.empty()) job.facts.viewing_small.clear();
}

// A failed allocation costs the one image, never the run.
void RunJobSafely(Job& job) {
  try {
    RunJob(job);
  } catch (const std::bad_alloc&) {
    job.facts = ImageFacts{};
    job.facts.error = "not enough memory";
  } catch (const std::exception& e) {
    job.facts = ImageFacts{};
    job.facts.error = e.what();
  }
}

}  // namespace

bool IsOwnThumbnail(int fd) { return !RecordedSource(fd).empty(); }

// The affinity count replaces the hardware count, which may be 0 when unknown, while the quota can
// only lower it: 16 CPUs, 8 allowed and a quota of 2 give 2.
unsigned UsableCpus() {
  unsigned count = std::max(1u, std::thread::hardware_concurrency());
  if (auto allowed = AffinityCpus()) count = *allowed;
  if (auto quota = QuotaCpus()) count = std::min(count, *quota);
  return std::max(count, 1u);
}

// Reads a quota and the period it applies to. With no second number the period stays 100000; one
// that does not parse becomes 0 and is refused below.
std::optional<unsigned> CpusFromCpuMax(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string quota;
  long long period = 100000;
  if (!(in >> quota) || quota == "max") return std::nullopt;
  in >> period;
  long long value = 0;
  try {
    std::size_t used = 0;
    value = std::stoll(quota, &used);
    if (used != quota.size()) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (value <= 0 || period <= 0) return std::nullopt;
  // Rounds up, so a part of a CPU counts as one: a quota of 150000 gives 249999 / 100000 = 2, and
  // 50000 gives 1.
  return static_cast<unsigned>(std::max<long long>(1, (value + period - 1) / period));
}

// Fits the height, or with bound_both the longer side, to settings.size. 4000x3000 at 120 gives
// 160x120 by height (scale 0.04) and 120x90 bounded both ways (0.03). An image without area or a
// size of 0 or less returns the image size unchanged.
Size ThumbnailSize(Size image, const ThumbnailSettings& settings) {
  if (image.width <= 0 || image.height <= 0 || settings.size <= 0) return image;
  double scale = static_cast<double>(settings.size) / image.height;
  if (settings.bound_both)
    scale = std::min(scale, static_cast<double>(settings.size) / image.width);
  if (scale >= 1.0) return image;
  auto scaled = [scale](int length) {
    // A very narrow or flat image would otherwise round to nothing: 1x5000 at 120 has a width of
    // 0.024.
    return std::max(1, static_cast<int>(std::lround(length * scale)));
  };
  return {scaled(image.width), scaled(image.height)};
}

// Compares the longer sides in whole numbers. At 120 by height, a 200x150 image has a 160x120
// thumbnail and, unenlarged, a 200x150 copy: 400 is under 480, so none is made. For 240x180 both
// sides are 480 and it is.
std::optional<Size> DoubleThumbnailSize(Size image, const ThumbnailSettings& settings) {
  Size single = ThumbnailSize(image, settings);
  Size twice = ThumbnailSize(image, {settings.size * 2, settings.bound_both});
  if (std::max(twice.width, twice.height) * 2 < std::max(single.width, single.height) * 3) {
    return std::nullopt;
  }
  return twice;
}

Size ViewingSize(Size image) { return ThumbnailSize(image, {kViewingBox, true}); }

std::optional<Size> SmallViewingSize(Size image) {
  Size small = ThumbnailSize(image, {kSmallViewingBox, true});
  if (small == image) return std::nullopt;
  return small;
}

namespace {

constexpr std::string_view kDoubleSuffix = "-2x";
constexpr std::string_view kLongPrefix = "long-";

std::string ViewingSuffix(int box) { return ".v" + std::to_string(box); }

std::string ThumbnailSuffix(const ThumbnailSettings& settings) {
  std::string suffix = ".";
  suffix += std::to_string(settings.size);
  if (settings.bound_both) suffix += 'm';
  return suffix;
}

// The 4 is the extension. The suffix counts toward the limit, so one source can have both forms:
// with 246 bytes, ".120m" fits at 255 while ".120m-2x" needs 258 and takes the hashed name.
std::string ProductStem(std::string_view source_name, const std::string& suffix) {
  if (source_name.size() + suffix.size() + 4 <= kMaxNameBytes) {
    return std::string(source_name) + suffix;
  }
  // FNV-1a: long names still get stable files of their own.
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : source_name) {
    // Through unsigned char, so that bytes above 127 hash alike whether char is signed or not.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return std::string(kLongPrefix) + Hex64(hash) + suffix;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string ThumbnailStem(std::string_view source_name, const ThumbnailSettings& settings) {
  return ProductStem(source_name, ThumbnailSuffix(settings));
}

std::string DoubleThumbnailStem(std::string_view source_name, const ThumbnailSettings& settings) {
  return ProductStem(source_name, ThumbnailSuffix(settings) + std::string(kDoubleSuffix));
}

std::string ViewingStem(std::string_view source_name) {
  return ProductStem(source_name, ViewingSuffix(kViewingBox));
}

std::string SmallViewingStem(std::string_view source_name) {
  return ProductStem(source_name, ViewingSuffix(kSmallViewingBox));
}

std::optional<std::string> ProductSource(std::string_view name) {
  if (!name.ends_with(".jpg") && !name.ends_with(".png")) return std::nullopt;
  name.remove_suffix(4);
  if (name.ends_with(ViewingSuffix(kViewingBox))) {
    name.remove_suffix(ViewingSuffix(kViewingBox).size());
  } else if (name.ends_with(ViewingSuffix(kSmallViewingBox))) {
    name.remove_suffix(ViewingSuffix(kSmallViewingBox).size());
  } else {
    if (name.ends_with(kDoubleSuffix)) name.remove_suffix(kDoubleSuffix.size());
    if (name.ends_with('m')) name.remove_suffix(1);
    std::size_t digits = 0;
    while (digits < name.size() && IsDigit(name[name.size() - 1 - digits])) ++digits;
    if (digits == 0 || digits == name.size() || name[name.size() - 1 - digits] != '.') {
      return std::nullopt;
    }
    name.remove_suffix(digits + 1);
  }
  if (name.empty()) return std::nullopt;
  if (name.size() == kLongPrefix.size() + 16 && name.starts_with(kLongPrefix) &&
      std::all_of(name.begin() + kLongPrefix.size(), name.end(),
                  [](char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); })) {
    return std::string();
  }
  return std::string(name);
}

bool GatherImages(const GatherRequest& request, const std::vector<ImageJob>& jobs,
                  std::vector<ImageFacts>* facts, SystemError* error) {
  facts->assign(jobs.size(), ImageFacts{});
  GatherRequest effective = request;
  auto makes_files = [&] { return effective.thumbnails || effective.viewing_images; };
  if (makes_files() && !effective.key) effective.key = &UserThumbnailKey(nullptr);
  auto wants_anything = [&] {
    return makes_files() || effective.want_pixels || effective.want_capture_date;
  };
  if (!wants_anything()) return true;
  std::optional<Folder> opened;
  if (!request.held) {
    opened = Folder::Open(request.folder, error);
    if (!opened) return false;
  }
  const Folder& folder = request.held ? *request.held : *opened;
  std::optional<Folder> thumb_folder;
  bool folder_ok = true;
  if (makes_files() && !jobs.empty()) {
    SystemError folder_error;
    thumb_folder = folder.OpenChild(std::string(kThumbnailFolder), true, &folder_error);
    if (!thumb_folder) {
      *error = folder_error;
      folder_ok = false;
      effective.thumbnails.reset();
      effective.viewing_images = false;
    }
  }
  if (!wants_anything()) return folder_ok;

  std::mutex progress_mutex;
  std::size_t done = 0;
  const std::size_t workers =
      std::max<std::size_t>(1, std::min<std::size_t>(jobs.size(), UsableCpus()));
  std::vector<WorkerScratch> scratch(workers);
  ParallelFor(jobs.size(), workers, [&](std::size_t i, std::size_t worker) {
    if (effective.stop && effective.stop()) return;
    Job job{effective,       jobs[i], (*facts)[i], folder, thumb_folder ? &*thumb_folder : nullptr,
            &scratch[worker]};
    RunJobSafely(job);
    if (effective.progress) {
      std::lock_guard lock(progress_mutex);
      // On a worker thread an exception would end the process: a lost line costs less.
      try {
        effective.progress(++done, jobs.size());
      } catch (const std::bad_alloc&) {
      }
    }
  });
  return folder_ok;
}

namespace {

const std::string& LinkMarker() {
  static const std::string kMarker = std::string(kThumbnailFolder) + "/";
  return kMarker;
}

// A name of ours is at most kMaxNameBytes, each byte at most "%XX" in a link.
constexpr std::size_t kMaxLinkBytes = 3 * kMaxNameBytes;

// `link` as the name it stands for: percent escapes decoded.
std::string LinkedName(std::string_view link) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string name;
  for (std::size_t i = 0; i < link.size(); ++i) {
    if (link[i] == '%' && i + 2 < link.size() && hex(link[i + 1]) >= 0 && hex(link[i + 2]) >= 0) {
      name += static_cast<char>(hex(link[i + 1]) * 16 + hex(link[i + 2]));
      i += 2;
    } else {
      name += link[i];
    }
  }
  return name;
}

}  // namespace

std::vector<std::string> ThumbnailReferences(std::string_view html) {
  ThumbnailReferenceReader reader;
  reader.Add(html);
  return reader.Finish();
}

void ThumbnailReferenceReader::Add(std::string_view piece) {
  pending_ += piece;
  Scan(false);
}

std::vector<std::string> ThumbnailReferenceReader::Finish() {
  Scan(true);
  pending_.clear();
  return std::move(names_);
}

void ThumbnailReferenceReader::Scan(bool last) {
  const std::string& marker = LinkMarker();
  std::string_view text = pending_;
  // Where the text not yet done begins: an unfinished link, or a marker cut at the end.
  std::size_t keep = text.size() - std::min(text.size(), marker.size() - 1);
  for (std::size_t at = text.find(marker); at != std::string_view::npos;
       at = text.find(marker, at + 1)) {
    std::size_t begin = at + marker.size();
    std::size_t end = text.find_first_of("\"' \t\r\n<>,", begin);
    if (end == std::string_view::npos) {
      if (!last && text.size() - begin <= kMaxLinkBytes) {
        keep = std::min(keep, at);
        break;
      }
      end = text.size();
    }
    std::string_view link = text.substr(begin, end - begin);
    // A folder of that name higher up in an absolute link: its own occurrence comes next.
    if (link.empty() || link.size() > kMaxLinkBytes || link.find('/') != std::string_view::npos) {
      continue;
    }
    names_.push_back(LinkedName(link));
  }
  pending_.erase(0, keep);
}

namespace {

// The thumbnail folder's own entry in `items`: the one of that very name, else one that
// differs in letter case, which is the one Windows opens.
const FolderItem* ThumbnailFolderItem(const std::vector<FolderItem>& items) {
  const FolderItem* found = nullptr;
  for (const FolderItem& item : items) {
    if (item.name == kThumbnailFolder) return &item;
    if (text::EqualsIgnoreCase(item.name, kThumbnailFolder)) found = &item;
  }
  return found;
}

void TidyThumbnailsOf(const Folder& folder, const std::vector<PageText>& written,
                      const std::vector<std::string>& in_use) {
  std::string ignored;
  SystemError unread;
  auto thumbs = folder.OpenChild(std::string(kThumbnailFolder), false, &unread);
  if (!thumbs) return;
  std::vector<FolderItem> items;
  if (!ReadFolder(*thumbs, &items, &unread)) return;
  std::vector<std::pair<std::string, std::string>> candidates;  // name, source
  for (FolderItem& item : items) {
    if (item.hint != FolderItem::Hint::kFile && item.hint != FolderItem::Hint::kUnknown) continue;
    if (auto source = ProductSource(item.name)) candidates.emplace_back(item.name, *source);
  }
  if (candidates.empty()) return;
  std::vector<FolderItem> pages;
  if (!ReadFolder(folder, &pages, &unread)) return;
  // A linked thumbnail folder may be another folder's too, whose pages are not read here.
  const FolderItem* thumbs_item = ThumbnailFolderItem(pages);
  if (!thumbs_item || thumbs_item->hint != FolderItem::Hint::kFolder) return;

  std::unordered_set<std::string> linked(in_use.begin(), in_use.end());
  std::unordered_set<std::string_view> written_names;
  for (const PageText& page : written) {
    written_names.insert(page.name);
    for (std::string& name : ThumbnailReferences(page.html)) linked.insert(std::move(name));
  }
  for (const FolderItem& page : pages) {
    if (written_names.count(page.name) != 0) continue;
    if (!HasExtension(page.name, "htm") && !HasExtension(page.name, "html")) continue;
    UniqueFd fd = OpenRegularAt(folder, page.name, &ignored);
    if (!fd) continue;
    ThumbnailReferenceReader reader;
    switch (ReadOwnPage(fd.get(), kMaxOwnPageBytes,
                        [&](std::string_view piece) { reader.Add(piece); })) {
      case OwnPageRead::kRead:
        for (std::string& name : reader.Finish()) linked.insert(std::move(name));
        break;
      case OwnPageRead::kNotOurs:
        break;
      case OwnPageRead::kTooLarge:
      case OwnPageRead::kUnreadable:
        return;  // what it links to is unknown, so everything stays
    }
  }

  for (const auto& [name, source] : candidates) {
    if (linked.count(name) != 0) {
      if (source.empty()) continue;
      auto status = StatAt(folder, source);
      if (status && status->kind == FileKind::kRegular) continue;
    }
    UniqueFd fd = OpenRegularAt(*thumbs, name, &ignored, nullptr, /*follow_links=*/false);
    auto head = fd ? ReadPrefix(fd.get(), kThumbnailHeadBytes) : std::nullopt;
    fd.Reset();  // Windows removes no open file
    if (!head) continue;
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(head->data()),
                                        head->size());
    if (ReadComment(bytes).starts_with(kSourceKeyStart)) RemoveFileAt(*thumbs, name);
  }
}

}  // namespace

void TidyThumbnails(const Folder& folder, const std::vector<PageText>& written,
                    const std::vector<std::string>& in_use) {
  // The tidy only ever keeps files when it cannot finish, so memory running short ends it.
  try {
    TidyThumbnailsOf(folder, written, in_use);
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace rukt::generator
