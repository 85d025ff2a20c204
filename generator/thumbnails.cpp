#include "generator/thumbnails.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "generator/files.h"
#include "generator/listing.h"

namespace rukt::generator {
namespace {

constexpr int kJpegQuality = 85;
constexpr std::size_t kMaxSourceBytes = std::size_t{1} << 30;
constexpr std::size_t kMaxNameBytes = 255;

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

std::string Hex64(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body) {
  std::size_t workers =
      std::min<std::size_t>(count, std::max(1u, std::thread::hardware_concurrency()));
  if (workers <= 1) {
    for (std::size_t i = 0; i < count; ++i) body(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::vector<std::jthread> threads;
  threads.reserve(workers);
  for (std::size_t t = 0; t < workers; ++t) {
    threads.emplace_back([&] {
      for (std::size_t i = next++; i < count; i = next++) body(i);
    });
  }
}

struct Job {
  const GatherRequest& request;
  const ImageJob& image;
  ImageFacts& facts;
  const Folder& folder;
  const Folder* thumb_folder;  // null when no thumbnails are made
};

// The existing thumbnail when it was made from this very source version.
bool FindCurrentThumbnail(Job& job, const std::string& stem) {
  for (const char* extension : {".jpg", ".png"}) {
    std::string name = stem + extension;
    struct stat st;
    std::string ignored;
    UniqueFd fd = OpenRegularAt(job.thumb_folder->fd(), name, &ignored, &st);
    if (!fd || !SameTime(st.st_mtim, job.image.mtime)) continue;
    auto header = ReadImageHeader(fd.get(), &ignored);
    if (!header) continue;
    job.facts.thumbnail = name;
    job.facts.thumbnail_size = header->stored;
    return true;
  }
  return false;
}

std::optional<std::vector<std::uint8_t>> ReadSource(Job& job) {
  UniqueFd fd = OpenRegularAt(job.folder.fd(), job.image.source_name, &job.facts.error);
  if (!fd) return std::nullopt;
  return ReadWholeFile(fd.get(), kMaxSourceBytes, &job.facts.error);
}

void MakeThumbnail(Job& job, const ThumbnailSettings& settings, const std::string& stem) {
  auto data = ReadSource(job);
  if (!data) return;
  Size shown_target;
  NeedFunction need = [&](Size stored, int orientation) {
    Size shown = SwapsAxes(orientation) ? Size{stored.height, stored.width} : stored;
    shown_target = ThumbnailSize(shown, settings);
    return SwapsAxes(orientation) ? Size{shown_target.height, shown_target.width} : shown_target;
  };
  Decoded decoded;
  if (!DecodeImage(*data, need, &decoded, &job.facts.error)) return;
  if (job.request.want_pixels) job.facts.pixels = decoded.header.Shown();
  // Decoders that cannot scale do not call `need`.
  Size stored_target = need(decoded.header.stored, decoded.header.orientation);
  Image small = ApplyOrientation(Resize(decoded.image, stored_target), decoded.header.orientation);
  bool opaque = IsOpaque(small);
  std::string bytes = opaque ? EncodeJpeg(WithoutAlpha(small), kJpegQuality) : EncodePng(small);
  if (bytes.empty()) {
    job.facts.error = "cannot encode the thumbnail";
    return;
  }
  std::string name = stem + (opaque ? ".jpg" : ".png");
  std::string other = stem + (opaque ? ".png" : ".jpg");
  std::string write_error;
  if (!WriteFileAt(*job.thumb_folder, name, bytes, job.image.mtime, &write_error)) {
    job.facts.error = write_error;
    return;
  }
  ::unlinkat(job.thumb_folder->fd(), other.c_str(), 0);
  job.facts.thumbnail = name;
  job.facts.thumbnail_size = {small.width, small.height};
}

void RunJob(Job& job) {
  const auto& settings = job.request.thumbnails;
  if (settings) {
    std::string stem = ThumbnailStem(job.image.source_name, *settings);
    if (!FindCurrentThumbnail(job, stem)) {
      MakeThumbnail(job, *settings, stem);
      return;
    }
  }
  if (job.request.want_pixels) {
    std::string header_error;
    UniqueFd fd = OpenRegularAt(job.folder.fd(), job.image.source_name, &header_error);
    auto header = fd ? ReadImageHeader(fd.get(), &header_error) : std::nullopt;
    if (header && header->stored.width > 0 && header->stored.height > 0) {
      job.facts.pixels = header->Shown();
      return;
    }
    // The decoders take some files whose header the quick reader does not (a GIF screen of
    // size 0, say); their word decides, as it did when the thumbnail was made.
    auto data = ReadSource(job);
    if (!data) return;
    NeedFunction smallest = [](Size, int) { return Size{1, 1}; };
    Decoded decoded;
    if (DecodeImage(*data, smallest, &decoded, &job.facts.error)) {
      job.facts.pixels = decoded.header.Shown();
    }
  }
}

}  // namespace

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
  if (!effective.thumbnails && !effective.want_pixels) return true;
  std::optional<Folder> opened;
  if (request.folder_fd < 0) {
    opened = Folder::Open(request.folder, error);
    if (!opened) return false;
  } else {
    int own = ::fcntl(request.folder_fd, F_DUPFD_CLOEXEC, 0);
    if (own >= 0) opened = Folder::Adopt(UniqueFd(own), request.folder);
    if (!opened) {
      *error = "cannot use the folder " + request.folder.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  const Folder& folder = *opened;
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
  if (!effective.thumbnails && !effective.want_pixels) return folder_ok;

  std::mutex progress_mutex;
  std::size_t done = 0;
  ParallelFor(jobs.size(), [&](std::size_t i) {
    Job job{effective, jobs[i], (*facts)[i], folder, thumb_folder ? &*thumb_folder : nullptr};
    RunJob(job);
    if (effective.progress) {
      std::lock_guard lock(progress_mutex);
      effective.progress(++done, jobs.size());
    }
  });
  return folder_ok;
}

}  // namespace rukt::generator
