#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "generator/image.h"
#include "generator/image_codecs.h"
#include "generator/system.h"

namespace rukt::generator {
namespace codecs {

bool TooLarge(std::uint64_t width, std::uint64_t height) {
  return width == 0 || height == 0 || width * height > kMaxPixels;
}

std::string TooLargeMessage(std::uint64_t width, std::uint64_t height) {
  return "image of " + std::to_string(width) + "x" + std::to_string(height) +
         " pixels is empty or too large";
}

std::string NeedsTooMuchMemoryMessage(std::uint64_t bytes, const MemoryBudget& budget) {
  return "decoding needs " + std::to_string((bytes + (1 << 20) - 1) >> 20) +
         " MiB, more than the " + std::to_string(budget.total() >> 20) + " MiB allowed";
}

std::uint64_t AfterDecodeBytes(Size decoded, int channels, Size target) {
  target.width = std::max(target.width, 1);
  target.height = std::max(target.height, 1);
  Size box = BoxSize(decoded, target);
  auto area = [](Size s) {
    return std::uint64_t{static_cast<unsigned>(std::max(s.width, 0))} *
           static_cast<unsigned>(std::max(s.height, 0));
  };
  std::uint64_t bytes = 0;
  if (!(box == decoded)) bytes += area(box) * static_cast<unsigned>(channels);
  if (channels == 3) {
    // The image reduced in height, then the result, its oriented copy and the encoder's.
    bytes += area({box.width, target.height}) * 3;
  } else {
    // The horizontal pass in floats.
    bytes +=
        std::uint64_t{static_cast<unsigned>(target.width)} * static_cast<unsigned>(box.height) * 16;
  }
  bytes += area(target) * static_cast<unsigned>(channels) * 3;
  return bytes;
}

Size NeededSize(const NeedFunction& need, Size stored, int orientation) {
  Size target = need(stored, orientation);
  return {std::clamp(target.width, 1, std::max(stored.width, 1)),
          std::clamp(target.height, 1, std::max(stored.height, 1))};
}

}  // namespace codecs

MemoryBudget::Lease& MemoryBudget::Lease::operator=(Lease&& other) noexcept {
  if (this != &other) {
    Release();
    budget_ = other.budget_;
    bytes_ = other.bytes_;
    other.budget_ = nullptr;
  }
  return *this;
}

void MemoryBudget::Lease::Release() {
  if (budget_) budget_->Give(bytes_);
  budget_ = nullptr;
}

std::optional<MemoryBudget::Lease> MemoryBudget::Reserve(std::uint64_t bytes) {
  if (bytes > total_) return std::nullopt;
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [&] { return total_ - used_ >= bytes; });
  used_ += bytes;
  peak_ = std::max(peak_, used_);
  return Lease(this, bytes);
}

std::uint64_t MemoryBudget::peak() const {
  std::lock_guard lock(mutex_);
  return peak_;
}

void MemoryBudget::Give(std::uint64_t bytes) {
  {
    std::lock_guard lock(mutex_);
    used_ -= bytes;
  }
  freed_.notify_all();
}

MemoryBudget& DecodeBudget() {
  // An eighth of the memory leaves room for the rest of the system and for the files'
  // own buffers; the cap keeps a large machine from spending gigabytes on thumbnails, and
  // still fits the largest image read at all (kMaxPixels of RGBA). It grows with the CPUs
  // so that every one of them can make a viewing image of a 12-megapixel photograph,
  // which takes about 70 MiB.
  static MemoryBudget budget([] {
    constexpr std::uint64_t kMiB = 1 << 20;
    std::uint64_t physical = PhysicalMemory().value_or(std::uint64_t{4096} * kMiB);
    std::uint64_t cap = std::max<std::uint64_t>(512, 80 * std::thread::hardware_concurrency());
    return std::clamp<std::uint64_t>(physical / 8, 128 * kMiB, cap * kMiB);
  }());
  return budget;
}
}  // namespace rukt::generator
