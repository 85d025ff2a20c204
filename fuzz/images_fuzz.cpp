// Arbitrary and truncated JPEG, PNG and GIF data, with EXIF blocks and ICC profiles, through
// header reading, decoding and thumbnail making: no crash, decoded pixels within the cap, a
// capture date that is a date, and either thumbnails (and viewing images) of the promised
// sizes or an error message, never both and never neither.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "generator/files.h"
#include "generator/image.h"
#include "generator/thumbnails.h"
#include "scratch.h"

namespace {

using namespace rukt::generator;

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckImage(const Image& image) {
  Check(image.width > 0 && image.height > 0);
  Check(image.channels == 3 || image.channels == 4);
  Check(std::uint64_t(image.width) * std::uint64_t(image.height) <= kMaxPixels);
  Check(image.pixels.size() ==
        std::size_t(image.width) * std::size_t(image.height) * std::size_t(image.channels));
}

const char* Extension(std::span<const std::uint8_t> data) {
  switch (SniffFormat(data)) {
    case ImageFormat::kPng:
      return ".png";
    case ImageFormat::kGif:
      return ".gif";
    case ImageFormat::kWebp:
      return ".webp";
    default:
      return ".jpg";
  }
}

// Decoding in memory at full size and at the size a thumbnail needs.
void CheckDecode(std::span<const std::uint8_t> data, const ThumbnailSettings& settings) {
  if (auto header = ParseImageHeader(data)) {
    Check(header->stored.width >= 0 && header->stored.height >= 0);
    Check(header->orientation >= 1 && header->orientation <= 8);
    if (header->captured) {
      Check(header->captured->year >= 1 && header->captured->year <= 9999);
      Check(header->captured->month >= 1 && header->captured->month <= 12);
      Check(header->captured->day >= 1 && header->captured->day <= 31);
    }
  }
  NeedFunction need = [&](Size stored, int orientation) {
    Check(orientation >= 1 && orientation <= 8);
    Size shown = SwapsAxes(orientation) ? Size{stored.height, stored.width} : stored;
    Size target = ThumbnailSize(shown, settings);
    return SwapsAxes(orientation) ? Size{target.height, target.width} : target;
  };
  Decoded decoded;
  std::string error;
  bool decoded_ok = DecodeImage(data, need, &decoded, &error);
  // Read from a descriptor as it is wanted, the same bytes give the same image.
  int fd = ::memfd_create("image", MFD_CLOEXEC);
  if (fd >= 0) {
    std::size_t written = 0;
    while (written < data.size()) {
      ssize_t n = ::write(fd, data.data() + written, data.size() - written);
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    Decoded from_file;
    std::string file_error;
    if (written == data.size()) {
      bool file_ok = DecodeImage(fd, need, &from_file, &file_error);
      Check(file_ok == decoded_ok);
      Check(!file_ok || from_file.image.pixels == decoded.image.pixels);
    }
    ::close(fd);
  }
  if (!decoded_ok) {
    Check(!error.empty());
    return;
  }
  CheckImage(decoded.image);
  // Reduced while decoding, never enlarged.
  Check(decoded.image.width <= decoded.header.stored.width);
  Check(decoded.image.height <= decoded.header.stored.height);
  Size target = need(decoded.header.stored, decoded.header.orientation);
  Check(target.width >= 1 && target.height >= 1);
  Check(decoded.image.width >= std::min(target.width, decoded.header.stored.width) ||
        SniffFormat(data) != ImageFormat::kJpeg);
}

// The real thumbnail path over a temporary folder, twice: made, then found current.
void CheckThumbnail(std::span<const std::uint8_t> data, const ThumbnailSettings& settings,
                    bool viewing) {
  std::optional<std::filesystem::path> scratch = MakeScratchFolder();
  if (!scratch) return;
  const std::filesystem::path& folder = *scratch;
  std::string name = std::string("image") + Extension(data);
  SystemError write_error;
  Check(WriteFileAtomically(
      folder / name, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
      std::int64_t{1'000'000'000'000'000'000}, &write_error));
  GatherRequest request;
  request.folder = folder;
  request.thumbnails = settings;
  request.want_pixels = true;
  request.viewing_images = viewing;
  std::vector<ImageJob> jobs = {{name, std::int64_t{1'000'000'000'000'000'000}}};
  std::vector<ImageFacts> first;
  std::string error;
  SystemError folder_error;
  Check(GatherImages(request, jobs, &first, &folder_error));
  Check(first.size() == 1);
  const ImageFacts& facts = first[0];
  Check(facts.error.empty() != facts.thumbnail.empty());
  std::size_t files_in_thumbs = 0;
  for (const auto& item : std::filesystem::directory_iterator(folder / "ruk_thumbs")) {
    auto name = item.path().filename();  // no temporary or stray file
    Check(name == facts.thumbnail || name == facts.thumbnail_2x || name == facts.viewing);
    ++files_in_thumbs;
  }
  std::size_t products = 0;
  for (const std::string* product : {&facts.thumbnail, &facts.thumbnail_2x, &facts.viewing}) {
    products += product->empty() ? 0 : 1;
  }
  Check(files_in_thumbs == products);
  auto size_of = [&](const std::string& product) {
    auto bytes = ReadWholeFile(folder / "ruk_thumbs" / product, 1 << 26, &error);
    Check(bytes.has_value());
    Decoded back;
    NeedFunction full = [](Size stored, int) { return stored; };
    Check(DecodeImage(*bytes, full, &back, &error));
    CheckImage(back.image);
    return Size{back.image.width, back.image.height};
  };
  if (!facts.thumbnail.empty()) {
    auto twice = DoubleThumbnailSize(*facts.pixels, settings);
    Check(facts.thumbnail_2x.empty() == !twice);
    if (twice) Check(size_of(facts.thumbnail_2x) == *twice);
  }
  if (!facts.viewing.empty()) Check(size_of(facts.viewing) == ViewingSize(*facts.pixels));
  Check(viewing || facts.viewing.empty());
  if (!facts.thumbnail.empty()) {
    Check(facts.pixels.has_value());
    Size expected = ThumbnailSize(*facts.pixels, settings);
    Check(facts.thumbnail_size == expected);
    Check(expected.height <= settings.size || expected.height == facts.pixels->height);
    if (settings.bound_both) {
      Check(expected.width <= settings.size || expected.width == facts.pixels->width);
    }
    Check(size_of(facts.thumbnail) == expected);

    std::vector<ImageFacts> second;
    Check(GatherImages(request, jobs, &second, &folder_error));
    // An unchanged image tells the same on the next run.
    Check(second[0].thumbnail == facts.thumbnail && second[0].thumbnail_size == expected);
    Check(second[0].thumbnail_2x == facts.thumbnail_2x && second[0].viewing == facts.viewing);
    Check(second[0].error.empty() && second[0].pixels == facts.pixels);
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  // The settings come from the length, so that every byte stays image data. Large images
  // get small thumbnails: a panorama bound by height alone would cost seconds per input.
  ThumbnailSettings settings{static_cast<int>(8 + size % 97), (size & 1) != 0};
  bool viewing = (size & 2) != 0;
  if (auto header = ParseImageHeader(bytes)) {
    if (std::uint64_t(header->stored.width) * std::uint64_t(header->stored.height) > 1'000'000) {
      settings.bound_both = true;
      viewing = false;
    }
  }
  CheckDecode(bytes, settings);
  CheckThumbnail(bytes, settings, viewing);
  return 0;
}
