#include "generator/thumbnails.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <sstream>
#include <system_error>
#include <thread>

#include "generator/files.h"
#include "generator/listing.h"
#include "generator/system.h"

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

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body) {
  std::size_t workers = std::min<std::size_t>(count, UsableCpus());
  if (workers <= 1) {
    for (std::size_t i = 0; i < count; ++i) body(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::vector<std::jthread> threads;
  threads.reserve(workers);
  auto work = [&] {
    for (std::size_t i = next++; i < count; i = next++) body(i);
  };
  try {
    for (std::size_t t = 0; t < workers; ++t) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // Short of memory for thread stacks: the threads already started, or this one, do it.
    if (threads.empty()) work();
  }
}

struct Job {
  const GatherRequest& request;
  const ImageJob& image;
  ImageFacts& facts;
  const Folder& folder;
  const Folder* thumb_folder;  // null when no thumbnails are made
};

// What a thumbnail records of the source it was made from: the file (device, inode), its
// size and time. A file replaced by another of the same time is then still seen.
std::string SourceKey(const FileStamp& stamp) {
  // Seconds and nanoseconds as the first thumbnails had them, so those stay current.
  std::int64_t seconds = stamp.mtime_ns / 1'000'000'000;
  std::int64_t nanoseconds = stamp.mtime_ns % 1'000'000'000;
  if (nanoseconds < 0) {
    seconds -= 1;
    nanoseconds += 1'000'000'000;
  }
  return "ruk source " + Hex64(stamp.volume) + " " + Hex64(stamp.file_id) + " " +
         std::to_string(stamp.size) + " " + std::to_string(seconds) + "." +
         std::to_string(nanoseconds);
}

// The existing thumbnail when it was made from this very source version.
bool FindCurrentThumbnail(Job& job, const std::string& stem, const std::string& key) {
  for (const char* extension : {".jpg", ".png"}) {
    std::string name = stem + extension;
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
    job.facts.thumbnail = name;
    job.facts.thumbnail_size = header->stored;
    return true;
  }
  return false;
}

MemoryBudget& BudgetOf(const GatherRequest& request) {
  return request.budget ? *request.budget : DecodeBudget();
}

void MakeThumbnail(Job& job, const ThumbnailSettings& settings, const std::string& stem) {
  FileStamp stamp;
  UniqueFd fd = OpenRegularAt(job.folder, job.image.source_name, &job.facts.error, &stamp);
  if (!fd) return;
  Size shown_target;
  NeedFunction need = [&](Size stored, int orientation) {
    Size shown = SwapsAxes(orientation) ? Size{stored.height, stored.width} : stored;
    shown_target = ThumbnailSize(shown, settings);
    return SwapsAxes(orientation) ? Size{shown_target.height, shown_target.width} : shown_target;
  };
  Decoded decoded;
  if (!DecodeImage(fd.get(), need, &decoded, &job.facts.error, BudgetOf(job.request))) return;
  fd.Reset();
  if (job.request.want_pixels) job.facts.pixels = decoded.header.Shown();
  if (job.request.want_capture_date) job.facts.captured = decoded.header.captured;
  // Decoders that cannot scale do not call `need`.
  Size stored_target = need(decoded.header.stored, decoded.header.orientation);
  Image small = ApplyOrientation(Resize(decoded.image, stored_target), decoded.header.orientation);
  decoded.image = Image{};
  bool opaque = IsOpaque(small);
  std::string key = SourceKey(stamp);
  std::string bytes =
      opaque ? EncodeJpeg(WithoutAlpha(small), kJpegQuality, key) : EncodePng(small, key);
  decoded.lease.Release();
  if (bytes.empty()) {
    job.facts.error = "cannot encode the thumbnail";
    return;
  }
  std::string name = stem + (opaque ? ".jpg" : ".png");
  std::string other = stem + (opaque ? ".png" : ".jpg");
  std::string write_error;
  if (!WriteFileAt(*job.thumb_folder, name, bytes, job.image.mtime_ns, &write_error)) {
    job.facts.error = write_error;
    return;
  }
  RemoveFileAt(*job.thumb_folder, other);
  job.facts.thumbnail = name;
  job.facts.thumbnail_size = {small.width, small.height};
}

void RunJob(Job& job) {
  const auto& settings = job.request.thumbnails;
  if (settings) {
    std::string stem = ThumbnailStem(job.image.source_name, *settings);
    auto status = StatAt(job.folder, job.image.source_name);
    bool regular = status && status->kind == FileKind::kRegular;
    if (!regular || !FindCurrentThumbnail(job, stem, SourceKey(status->stamp))) {
      MakeThumbnail(job, *settings, stem);
      return;
    }
  }
  if (job.request.want_pixels || job.request.want_capture_date) {
    std::string header_error;
    UniqueFd fd = OpenRegularAt(job.folder, job.image.source_name, &header_error);
    // A date alone is no reason to report an image that cannot be read.
    if (!job.request.want_pixels) {
      if (!fd) return;
      if (auto header = ReadImageHeader(fd.get(), &header_error))
        job.facts.captured = header->captured;
      return;
    }
    if (!fd) {
      job.facts.error = header_error;
      return;
    }
    auto header = ReadImageHeader(fd.get(), &header_error);
    if (header && job.request.want_capture_date) job.facts.captured = header->captured;
    if (header && header->stored.width > 0 && header->stored.height > 0) {
      job.facts.pixels = header->Shown();
      return;
    }
    // The decoders take some files whose header the quick reader does not (a GIF screen of
    // size 0, say); their word decides, as it did when the thumbnail was made.
    NeedFunction smallest = [](Size, int) { return Size{1, 1}; };
    Decoded decoded;
    if (DecodeImage(fd.get(), smallest, &decoded, &job.facts.error, BudgetOf(job.request))) {
      job.facts.pixels = decoded.header.Shown();
    }
  }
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

unsigned UsableCpus() {
  unsigned count = std::max(1u, std::thread::hardware_concurrency());
  if (auto allowed = AffinityCpus()) count = *allowed;
  if (auto quota = QuotaCpus()) count = std::min(count, *quota);
  return std::max(count, 1u);
}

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
  return static_cast<unsigned>(std::max<long long>(1, (value + period - 1) / period));
}

Size ThumbnailSize(Size image, const ThumbnailSettings& settings) {
  if (image.width <= 0 || image.height <= 0 || settings.size <= 0) return image;
  double scale = static_cast<double>(settings.size) / image.height;
  if (settings.bound_both)
    scale = std::min(scale, static_cast<double>(settings.size) / image.width);
  if (scale >= 1.0) return image;
  auto scaled = [scale](int length) {
    return std::max(1, static_cast<int>(std::lround(length * scale)));
  };
  return {scaled(image.width), scaled(image.height)};
}

std::string ThumbnailStem(std::string_view source_name, const ThumbnailSettings& settings) {
  std::string suffix = ".";
  suffix += std::to_string(settings.size);
  if (settings.bound_both) suffix += 'm';
  if (source_name.size() + suffix.size() + 4 <= kMaxNameBytes) {
    return std::string(source_name) + suffix;
  }
  // FNV-1a: long names still get a stable thumbnail of their own.
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : source_name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return "long-" + Hex64(hash) + suffix;
}

bool GatherImages(const GatherRequest& request, const std::vector<ImageJob>& jobs,
                  std::vector<ImageFacts>* facts, std::string* error) {
  facts->assign(jobs.size(), ImageFacts{});
  GatherRequest effective = request;
  if (!effective.thumbnails && !effective.want_pixels && !effective.want_capture_date) return true;
  std::optional<Folder> opened;
  if (!request.held) {
    opened = Folder::Open(request.folder, error);
    if (!opened) return false;
  }
  const Folder& folder = request.held ? *request.held : *opened;
  std::optional<Folder> thumb_folder;
  bool folder_ok = true;
  if (effective.thumbnails && !jobs.empty()) {
    std::string folder_error;
    thumb_folder = folder.OpenChild(std::string(kThumbnailFolder), true, &folder_error);
    if (!thumb_folder) {
      *error = folder_error;
      folder_ok = false;
      effective.thumbnails.reset();
    }
  }
  if (!effective.thumbnails && !effective.want_pixels && !effective.want_capture_date) {
    return folder_ok;
  }

  std::mutex progress_mutex;
  std::size_t done = 0;
  ParallelFor(jobs.size(), [&](std::size_t i) {
    if (effective.stop && effective.stop()) return;
    Job job{effective, jobs[i], (*facts)[i], folder, thumb_folder ? &*thumb_folder : nullptr};
    RunJobSafely(job);
    if (effective.progress) {
      std::lock_guard lock(progress_mutex);
      effective.progress(++done, jobs.size());
    }
  });
  return folder_ok;
}

}  // namespace rukt::generator
