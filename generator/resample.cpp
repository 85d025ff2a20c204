#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <span>
#include <utility>

#include "generator/image.h"
#include "generator/image_codecs.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Windows does not align the stack for the 32-byte values the compiler may spill there.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32)
#define RUKT_HAVE_AVX2_KERNEL 1
#include <immintrin.h>
#else
#define RUKT_HAVE_AVX2_KERNEL 0
#endif

namespace rukt::generator {
namespace codecs {

Size BoxSize(Size stored, Size target) {
  Size box = stored;
  if (stored.width > target.width * 4) box.width = target.width * 2;
  if (stored.height > target.height * 4) box.height = target.height * 2;
  return box;
}

RowReducer::RowReducer(Size stored, Size box, int channels, RowSink* next)
    : stored_(stored), channels_(channels), next_(next), copy_(stored == box) {
  out_.width = box.width;
  out_.height = box.height;
  out_.channels = channels;
  out_.pixels.resize(std::size_t{static_cast<unsigned>(box.width)} *
                     static_cast<unsigned>(next ? 1 : box.height) *
                     static_cast<unsigned>(channels));
  if (copy_) return;
  sums_.assign(static_cast<std::size_t>(box.width) * 4, 0.0);
  x_starts_.resize(static_cast<std::size_t>(box.width) + 1);
  for (int ox = 0; ox <= box.width; ++ox) {
    x_starts_[static_cast<std::size_t>(ox)] =
        static_cast<int>(std::int64_t{ox} * stored.width / box.width);
  }
}

std::uint64_t RowReducer::WorkingBytes(Size box, int channels) {
  return std::uint64_t{static_cast<unsigned>(box.width)} * static_cast<unsigned>(box.height) *
             static_cast<unsigned>(channels) +
         std::uint64_t{static_cast<unsigned>(box.width)} * 40;
}

void RowReducer::AddRow(const std::uint8_t* row) {
  if (out_row_ >= out_.height) return;
  const int ch = channels_;
  const std::size_t out_stride = static_cast<std::size_t>(out_.width) * static_cast<unsigned>(ch);
  if (copy_) {
    if (next_) {
      next_->AddRow(row);
    } else {
      std::memcpy(&out_.pixels[static_cast<std::size_t>(out_row_) * out_stride], row, out_stride);
    }
    ++out_row_;
    return;
  }
  // Source rows [y0, y1) make box row out_row_; an empty range (more box rows than source
  // rows never happens here, as the box only ever shrinks) is not possible.
  for (int ox = 0; ox < out_.width; ++ox) {
    int x0 = x_starts_[static_cast<std::size_t>(ox)];
    int x1 = x_starts_[static_cast<std::size_t>(ox) + 1];
    double* s = &sums_[static_cast<std::size_t>(ox) * 4];
    for (int x = x0; x < x1; ++x) {
      const std::uint8_t* px = row + x * ch;
      double a = ch == 4 ? px[3] : 255.0;
      s[0] += px[0] * a;
      s[1] += px[1] * a;
      s[2] += px[2] * a;
      s[3] += a;
    }
  }
  ++next_row_;
  auto row_end = [&](int oy) {
    return static_cast<int>(std::int64_t{oy + 1} * stored_.height / out_.height);
  };
  while (out_row_ < out_.height && next_row_ >= row_end(out_row_)) {
    int y0 = static_cast<int>(std::int64_t{out_row_} * stored_.height / out_.height);
    int y1 = row_end(out_row_);
    std::uint8_t* dst = &out_.pixels[next_ ? 0 : static_cast<std::size_t>(out_row_) * out_stride];
    for (int ox = 0; ox < out_.width; ++ox) {
      double* s = &sums_[static_cast<std::size_t>(ox) * 4];
      std::uint8_t* px = dst + static_cast<std::size_t>(ox) * static_cast<unsigned>(ch);
      int x0 = x_starts_[static_cast<std::size_t>(ox)];
      int x1 = x_starts_[static_cast<std::size_t>(ox) + 1];
      double count = static_cast<double>(x1 - x0) * (y1 - y0);
      for (int c = 0; c < 3; ++c) {
        px[c] = s[3] > 0 ? ClampPixel(static_cast<float>(s[c] / s[3])) : 0;
      }
      if (ch == 4) px[3] = ClampPixel(static_cast<float>(s[3] / count));
      s[0] = s[1] = s[2] = s[3] = 0.0;
    }
    if (next_) next_->AddRow(dst);
    ++out_row_;
  }
}

}  // namespace codecs

using codecs::ClampPixel;

namespace {

struct Taps {
  int first = 0;
  std::vector<float> weights;
};

// sin(pi t) from additions and multiplications alone, which every system rounds alike:
// the C libraries' sin differ in the last bit between systems, and a weight one bit off
// can turn a thumbnail's pixel. Exact folding into [0, 1/2], then Taylor series to well
// below the last bit of a double.
double SinPi(double t) {
  double r = t - 2.0 * std::floor(t / 2.0);  // [0, 2)
  double sign = 1.0;
  if (r >= 1.0) {
    r -= 1.0;
    sign = -1.0;
  }
  if (r > 0.5) r = 1.0 - r;
  auto sin_series = [](double y) {
    double y2 = y * y;
    double sum = 0.0;
    for (int n = 17; n >= 3; n -= 2) sum = (sum + 1.0) * (-y2 / (n * (n - 1)));
    return y * (1.0 + sum);
  };
  auto cos_series = [](double y) {
    double y2 = y * y;
    double sum = 0.0;
    for (int n = 18; n >= 2; n -= 2) sum = (sum + 1.0) * (-y2 / (n * (n - 1)));
    return 1.0 + sum;
  };
  if (r <= 0.25) return sign * sin_series(std::numbers::pi * r);
  return sign * cos_series(std::numbers::pi * (0.5 - r));
}

double Lanczos3(double x) {
  x = std::fabs(x);
  if (x < 1e-8) return 1.0;
  if (x >= 3.0) return 0.0;
  double pi_x = std::numbers::pi * x;
  return 3.0 * SinPi(x) * SinPi(x / 3.0) / (pi_x * pi_x);
}

std::vector<Taps> MakeTaps(int in, int out) {
  double scale = static_cast<double>(out) / in;
  double stretch = std::max(1.0, 1.0 / scale);  // widen the filter when reducing
  double support = 3.0 * stretch;
  std::vector<Taps> taps(static_cast<std::size_t>(out));
  for (int o = 0; o < out; ++o) {
    double center = (o + 0.5) / scale;
    int first = std::max(0, static_cast<int>(std::floor(center - support)));
    int last = std::min(in - 1, static_cast<int>(std::ceil(center + support)));
    Taps& t = taps[static_cast<std::size_t>(o)];
    t.first = first;
    double sum = 0;
    for (int i = first; i <= last; ++i) {
      double w = Lanczos3((i + 0.5 - center) / stretch);
      t.weights.push_back(static_cast<float>(w));
      sum += w;
    }
    if (sum != 0) {
      for (float& w : t.weights) w = static_cast<float>(w / sum);
    }
  }
  return taps;
}

// The same filter in fixed point for images without alpha: weights in 1/2^14 that add up
// to exactly 1, the same number of taps for every output (zeros where the image ends), so
// that whole rows are filtered at once. Integers give the same pixels on every system and
// whichever of the kernels below runs.
constexpr int kWeightBits = 14;

struct FixedTaps {
  int count = 0;
  std::vector<int> first;
  std::vector<std::int16_t> weights;  // `count` per output
};

FixedTaps MakeFixedTaps(int in, int out) {
  struct Quantised {
    int first = 0;
    std::vector<std::int16_t> weights;
  };
  std::vector<Quantised> quantised;
  quantised.reserve(static_cast<std::size_t>(out));
  FixedTaps fixed;
  for (const Taps& t : MakeTaps(in, out)) {
    Quantised q{t.first, {}};
    int sum = 0;
    std::size_t largest = 0;
    for (float weight : t.weights) {
      q.weights.push_back(static_cast<std::int16_t>(std::lround(weight * (1 << kWeightBits))));
      sum += q.weights.back();
      if (q.weights.back() > q.weights[largest]) largest = q.weights.size() - 1;
    }
    q.weights[largest] = static_cast<std::int16_t>(q.weights[largest] + (1 << kWeightBits) - sum);
    // The filter's ends round to nothing; every tap costs a pass over a whole row.
    while (q.weights.size() > 1 && q.weights.back() == 0) q.weights.pop_back();
    while (q.weights.size() > 1 && q.weights.front() == 0) {
      q.weights.erase(q.weights.begin());
      ++q.first;
    }
    fixed.count = std::max(fixed.count, static_cast<int>(q.weights.size()));
    quantised.push_back(std::move(q));
  }
  fixed.first.resize(quantised.size());
  fixed.weights.assign(quantised.size() * static_cast<std::size_t>(fixed.count), 0);
  for (std::size_t o = 0; o < quantised.size(); ++o) {
    const Quantised& q = quantised[o];
    int first = std::min(q.first, in - fixed.count);
    fixed.first[o] = first;
    std::copy(q.weights.begin(), q.weights.end(),
              fixed.weights.begin() +
                  static_cast<std::ptrdiff_t>(o * static_cast<std::size_t>(fixed.count)) +
                  (q.first - first));
  }
  return fixed;
}

// out[i] = the weighted sum of rows[k * stride + i] over the taps, for i < bytes. Each
// kernel gives exactly the same bytes.
using RowKernel = void (*)(const std::uint8_t* rows, std::size_t stride,
                           const std::int16_t* weights, int count, std::uint8_t* out,
                           std::size_t bytes);

std::uint8_t FixedPixel(std::int32_t sum) {
  return static_cast<std::uint8_t>(std::clamp(sum >> kWeightBits, 0, 255));
}

void FilterRowsTail(const std::uint8_t* rows, std::size_t stride, const std::int16_t* weights,
                    int count, std::uint8_t* out, std::size_t from, std::size_t bytes) {
  for (std::size_t i = from; i < bytes; ++i) {
    std::int32_t sum = 1 << (kWeightBits - 1);
    for (int k = 0; k < count; ++k)
      sum += rows[static_cast<std::size_t>(k) * stride + i] * weights[k];
    out[i] = FixedPixel(sum);
  }
}

[[maybe_unused]] void FilterRowsPlain(const std::uint8_t* rows, std::size_t stride,
                                      const std::int16_t* weights, int count, std::uint8_t* out,
                                      std::size_t bytes) {
  FilterRowsTail(rows, stride, weights, count, out, 0, bytes);
}

#if defined(__SSE2__)
// Two taps at a time: the bytes of two rows interleaved and widened, so that one multiply-add
// weighs both.
void FilterRowsSse2(const std::uint8_t* rows, std::size_t stride, const std::int16_t* weights,
                    int count, std::uint8_t* out, std::size_t bytes) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi32(1 << (kWeightBits - 1));
  std::size_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    __m128i sums[4] = {half, half, half, half};
    for (int k = 0; k < count; k += 2) {
      const std::uint8_t* row = rows + static_cast<std::size_t>(k) * stride + i;
      __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
      __m128i b =
          k + 1 < count ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + stride)) : zero;
      std::int16_t next = k + 1 < count ? weights[k + 1] : 0;
      __m128i pair = _mm_set1_epi32(static_cast<std::int32_t>(
          static_cast<std::uint16_t>(weights[k]) |
          (static_cast<std::uint32_t>(static_cast<std::uint16_t>(next)) << 16)));
      __m128i low = _mm_unpacklo_epi8(a, b);
      __m128i high = _mm_unpackhi_epi8(a, b);
      sums[0] = _mm_add_epi32(sums[0], _mm_madd_epi16(_mm_unpacklo_epi8(low, zero), pair));
      sums[1] = _mm_add_epi32(sums[1], _mm_madd_epi16(_mm_unpackhi_epi8(low, zero), pair));
      sums[2] = _mm_add_epi32(sums[2], _mm_madd_epi16(_mm_unpacklo_epi8(high, zero), pair));
      sums[3] = _mm_add_epi32(sums[3], _mm_madd_epi16(_mm_unpackhi_epi8(high, zero), pair));
    }
    for (__m128i& sum : sums) sum = _mm_srai_epi32(sum, kWeightBits);
    __m128i packed =
        _mm_packus_epi16(_mm_packs_epi32(sums[0], sums[1]), _mm_packs_epi32(sums[2], sums[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
  }
  FilterRowsTail(rows, stride, weights, count, out, i, bytes);
}
#endif

#if RUKT_HAVE_AVX2_KERNEL
// The same on 32 bytes; the unpacking and packing stay within each 16-byte half, so the
// order comes out as it went in.
__attribute__((target("avx2"))) void FilterRowsAvx2(const std::uint8_t* rows, std::size_t stride,
                                                    const std::int16_t* weights, int count,
                                                    std::uint8_t* out, std::size_t bytes) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i half = _mm256_set1_epi32(1 << (kWeightBits - 1));
  std::size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    __m256i sum0 = half, sum1 = half, sum2 = half, sum3 = half;
    for (int k = 0; k < count; k += 2) {
      const std::uint8_t* row = rows + static_cast<std::size_t>(k) * stride + i;
      __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
      __m256i b =
          k + 1 < count ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + stride)) : zero;
      std::int16_t next = k + 1 < count ? weights[k + 1] : 0;
      __m256i pair = _mm256_set1_epi32(static_cast<std::int32_t>(
          static_cast<std::uint16_t>(weights[k]) |
          (static_cast<std::uint32_t>(static_cast<std::uint16_t>(next)) << 16)));
      __m256i low = _mm256_unpacklo_epi8(a, b);
      __m256i high = _mm256_unpackhi_epi8(a, b);
      sum0 = _mm256_add_epi32(sum0, _mm256_madd_epi16(_mm256_unpacklo_epi8(low, zero), pair));
      sum1 = _mm256_add_epi32(sum1, _mm256_madd_epi16(_mm256_unpackhi_epi8(low, zero), pair));
      sum2 = _mm256_add_epi32(sum2, _mm256_madd_epi16(_mm256_unpacklo_epi8(high, zero), pair));
      sum3 = _mm256_add_epi32(sum3, _mm256_madd_epi16(_mm256_unpackhi_epi8(high, zero), pair));
    }
    sum0 = _mm256_srai_epi32(sum0, kWeightBits);
    sum1 = _mm256_srai_epi32(sum1, kWeightBits);
    sum2 = _mm256_srai_epi32(sum2, kWeightBits);
    sum3 = _mm256_srai_epi32(sum3, kWeightBits);
    __m256i packed =
        _mm256_packus_epi16(_mm256_packs_epi32(sum0, sum1), _mm256_packs_epi32(sum2, sum3));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
  }
  FilterRowsTail(rows, stride, weights, count, out, i, bytes);
}
#endif

RowKernel ChooseRowKernel() {
#if RUKT_HAVE_AVX2_KERNEL
  if (__builtin_cpu_supports("avx2")) return FilterRowsAvx2;
#endif
#if defined(__SSE2__)
  return FilterRowsSse2;
#else
  return FilterRowsPlain;
#endif
}

// Reduces the height of `in` (width x rows of RGB) to `out_rows` and writes the result
// turned over its diagonal: `out` is out_rows wide and width high. Run twice, it resizes
// A folder of photographs from one camera asks for the same few sizes again and again, so
// the last taps made are kept for all workers. Not thread_local: MinGW's threads may run
// such objects' destructors after their storage is gone.
std::shared_ptr<const FixedTaps> SharedTaps(int rows, int out_rows) {
  struct Kept {
    int rows;
    int out_rows;
    std::shared_ptr<const FixedTaps> taps;
  };
  static std::mutex mutex;
  static std::array<Kept, 4> kept{};
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (const Kept& k : kept) {
      if (k.taps && k.rows == rows && k.out_rows == out_rows) return k.taps;
    }
  }
  auto made = std::make_shared<const FixedTaps>(MakeFixedTaps(rows, out_rows));
  std::lock_guard<std::mutex> lock(mutex);
  std::rotate(kept.rbegin(), kept.rbegin() + 1, kept.rend());
  kept[0] = {rows, out_rows, made};
  return made;
}

// both ways with the filter running down columns only, where whole rows go through the
// kernel at once.
void ReduceHeightTransposed(const std::uint8_t* in, int width, int rows, int out_rows,
                            std::uint8_t* out) {
  static const RowKernel kernel = ChooseRowKernel();
  const std::shared_ptr<const FixedTaps> kept = SharedTaps(rows, out_rows);
  const FixedTaps& taps = *kept;
  constexpr std::size_t ch = 3;
  const std::size_t stride = static_cast<std::size_t>(width) * ch;
  // The work goes in strips of columns and blocks of rows, small enough to stay in the
  // first cache: each write of the transposed result then fills a run of bytes next to the
  // one the block before wrote, rather than touching a new line of memory per pixel.
  constexpr std::size_t kStrip = 640;
  constexpr int kBlock = 16;
  std::array<std::uint8_t, kStrip * ch * kBlock + 1> block;  // the four-byte reads go one beyond
  for (std::size_t x0 = 0; x0 < static_cast<std::size_t>(width); x0 += kStrip) {
    const std::size_t strip = std::min(kStrip, static_cast<std::size_t>(width) - x0);
    const std::size_t strip_bytes = strip * ch;
    for (int o0 = 0; o0 < out_rows; o0 += kBlock) {
      const int n = std::min(kBlock, out_rows - o0);
      for (int b = 0; b < n; ++b) {
        const auto o = static_cast<std::size_t>(o0 + b);
        kernel(in + static_cast<std::size_t>(taps.first[o]) * stride + x0 * ch, stride,
               &taps.weights[o * static_cast<std::size_t>(taps.count)], taps.count,
               &block[static_cast<std::size_t>(b) * strip_bytes], strip_bytes);
      }
      for (std::size_t x = 0; x < strip; ++x) {
        std::uint8_t* to =
            out +
            ((x0 + x) * static_cast<std::size_t>(out_rows) + static_cast<std::size_t>(o0)) * ch;
        const std::uint8_t* from = &block[x * ch];
        // Four bytes at a time, the fourth overwritten by the next pixel; the last pixel of
        // the run is copied alone, as beyond it lies what another block wrote.
        for (int b = 0; b + 1 < n; ++b, to += 3, from += strip_bytes) {
          std::uint32_t pixel;
          std::memcpy(&pixel, from, 4);
          std::memcpy(to, &pixel, 4);
        }
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
      }
    }
  }
}

Image ResizeOpaque(const Image& input, Size size) {
  const auto ch = static_cast<std::size_t>(input.channels);
  // Every byte is written before it is read: no need to clear it first.
  auto turned = std::make_unique_for_overwrite<std::uint8_t[]>(
      static_cast<std::size_t>(input.width) * static_cast<std::size_t>(size.height) * ch);
  ReduceHeightTransposed(input.pixels.data(), input.width, input.height, size.height, turned.get());
  Image out;
  out.width = size.width;
  out.height = size.height;
  out.channels = input.channels;
  out.pixels.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) *
                    ch);
  ReduceHeightTransposed(turned.get(), size.height, input.width, size.width, out.pixels.data());
  return out;
}

// Area average to a smaller size, so that the windowed filter that follows never spans
// hundreds of source pixels.
Image BoxReduce(const Image& image, Size size) {
  codecs::RowReducer reducer({image.width, image.height}, size, image.channels);
  const std::size_t stride = static_cast<std::size_t>(static_cast<unsigned>(image.width)) *
                             static_cast<unsigned>(image.channels);
  for (int y = 0; y < image.height; ++y) {
    reducer.AddRow(&image.pixels[static_cast<std::size_t>(y) * stride]);
  }
  return reducer.Take();
}

// The two passes of ResizeOpaque on rows as they arrive: each output row is filtered down
// the columns as soon as the rows under its taps are in, and blocks of such rows are turned
// and filtered along their length as ReduceHeightTransposed filters the whole image.
class LanczosRows final : public RowSink {
 public:
  // Rows of 32 pixels are whole steps of the widest kernel.
  static constexpr int kBlock = 32;

  LanczosRows(Size in, Size out, RowSink& next, std::span<Scratch, 4> scratch)
      : in_(in), out_(out), next_(next), taps_(SharedTaps(in.height, out.height)) {
    stride_ = static_cast<std::size_t>(in.width) * 3;
    capacity_ = taps_->count + 32;
    window_ = scratch[0].Get(static_cast<std::size_t>(capacity_) * stride_);
    block_ = scratch[1].Get(kBlock * stride_);
    turned_ = scratch[2].Get(kBlock * stride_);
    done_ = scratch[3].Get(kBlock * static_cast<std::size_t>(out.width) * 3);
  }

  static std::uint64_t WorkingBytes(Size in, Size out) {
    const std::uint64_t taps = 6 * static_cast<std::uint64_t>(in.height) /
                                   static_cast<std::uint64_t>(std::max(out.height, 1)) +
                               8;
    return (taps + 32 + 2 * kBlock) * static_cast<std::uint64_t>(in.width) * 3 +
           kBlock * static_cast<std::uint64_t>(out.width) * 3;
  }

  void AddRow(const std::uint8_t* row) override {
    if (next_out_ >= out_.height) return;
    if (held_ == capacity_) {
      // The rows no output still to come reads go; those it reads move to the front.
      const int drop = taps_->first[static_cast<std::size_t>(next_out_)] - base_;
      std::memmove(window_, window_ + static_cast<std::size_t>(drop) * stride_,
                   static_cast<std::size_t>(held_ - drop) * stride_);
      base_ += drop;
      held_ -= drop;
    }
    std::memcpy(window_ + static_cast<std::size_t>(held_) * stride_, row, stride_);
    ++held_;
    static const RowKernel kernel = ChooseRowKernel();
    const FixedTaps& taps = *taps_;
    while (next_out_ < out_.height &&
           taps.first[static_cast<std::size_t>(next_out_)] + taps.count <= base_ + held_) {
      const auto o = static_cast<std::size_t>(next_out_);
      kernel(window_ + static_cast<std::size_t>(taps.first[o] - base_) * stride_, stride_,
             &taps.weights[o * static_cast<std::size_t>(taps.count)], taps.count,
             block_ + static_cast<std::size_t>(in_block_) * stride_, stride_);
      ++in_block_;
      ++next_out_;
      if (in_block_ == kBlock || next_out_ == out_.height) Flush();
    }
  }

 private:
  void Flush() {
    const auto n = static_cast<std::size_t>(in_block_);
    const auto width = static_cast<std::size_t>(in_.width);
    // In tiles that stay in the first cache, both ways.
    constexpr std::size_t kTile = 64;
    for (std::size_t x0 = 0; x0 < width; x0 += kTile) {
      const std::size_t x1 = std::min(width, x0 + kTile);
      for (std::size_t b = 0; b < n; ++b) {
        const std::uint8_t* from = block_ + b * stride_ + x0 * 3;
        std::uint8_t* to = turned_ + (x0 * n + b) * 3;
        for (std::size_t x = x0; x < x1; ++x, from += 3, to += n * 3) {
          to[0] = from[0];
          to[1] = from[1];
          to[2] = from[2];
        }
      }
    }
    ReduceHeightTransposed(turned_, in_block_, in_.width, out_.width, done_);
    const std::size_t out_stride = static_cast<std::size_t>(out_.width) * 3;
    for (std::size_t b = 0; b < n; ++b) next_.AddRow(done_ + b * out_stride);
    in_block_ = 0;
  }

  Size in_;
  Size out_;
  RowSink& next_;
  std::shared_ptr<const FixedTaps> taps_;
  std::size_t stride_ = 0;
  int capacity_ = 0;
  std::uint8_t* window_ = nullptr;  // source rows [base_, base_ + held_)
  std::uint8_t* block_ = nullptr;   // rows filtered down the columns, not yet along
  std::uint8_t* turned_ = nullptr;
  std::uint8_t* done_ = nullptr;
  int base_ = 0;
  int held_ = 0;
  int next_out_ = 0;
  int in_block_ = 0;
};

}  // namespace

struct RowResizer::State {
  RowSink* next = nullptr;
  bool pass = false;
  std::optional<LanczosRows> lanczos;
  std::optional<codecs::RowReducer> box;
};

RowResizer::RowResizer(Size in, Size out, RowSink& next, std::span<Scratch, 4> scratch)
    : state_(std::make_unique<State>()) {
  out.width = std::max(out.width, 1);
  out.height = std::max(out.height, 1);
  state_->next = &next;
  if (in == out) {
    state_->pass = true;
    return;
  }
  Size box = codecs::BoxSize(in, out);
  state_->lanczos.emplace(box, out, next, scratch);
  if (!(box == in)) state_->box.emplace(in, box, 3, &*state_->lanczos);
}

RowResizer::~RowResizer() = default;

void RowResizer::AddRow(const std::uint8_t* row) {
  if (state_->pass) {
    state_->next->AddRow(row);
  } else if (state_->box) {
    state_->box->AddRow(row);
  } else {
    state_->lanczos->AddRow(row);
  }
}

std::uint64_t RowResizer::WorkingBytes(Size in, Size out) {
  out.width = std::max(out.width, 1);
  out.height = std::max(out.height, 1);
  if (in == out) return 0;
  Size box = codecs::BoxSize(in, out);
  std::uint64_t bytes = LanczosRows::WorkingBytes(box, out);
  if (!(box == in)) bytes += static_cast<std::uint64_t>(box.width) * 43;
  return bytes;
}

Image Resize(const Image& source, Size size) {
  size.width = std::max(size.width, 1);
  size.height = std::max(size.height, 1);
  if (size.width == source.width && size.height == source.height) return source;
  const Image* input = &source;
  Image reduced;
  Size box = codecs::BoxSize({source.width, source.height}, size);
  if (box.width != source.width || box.height != source.height) {
    reduced = BoxReduce(source, box);
    input = &reduced;
  }
  if (input->channels == 3) return ResizeOpaque(*input, size);
  const int ch = input->channels;
  const bool alpha = ch == 4;
  const int in_w = input->width;
  const int in_h = input->height;
  std::vector<Taps> x_taps = MakeTaps(in_w, size.width);
  std::vector<Taps> y_taps = MakeTaps(in_h, size.height);

  // Horizontal pass into floats, colours weighted by alpha so that transparent pixels do
  // not bleed their (meaningless) colour into the edges.
  std::vector<float> wide(std::size_t{static_cast<unsigned>(size.width)} *
                          static_cast<unsigned>(in_h) * 4);
  for (int y = 0; y < in_h; ++y) {
    const std::uint8_t* row =
        &input->pixels[std::size_t{static_cast<unsigned>(y)} * static_cast<unsigned>(in_w) *
                       static_cast<unsigned>(ch)];
    float* dst =
        &wide[std::size_t{static_cast<unsigned>(y)} * static_cast<unsigned>(size.width) * 4];
    for (int ox = 0; ox < size.width; ++ox) {
      const Taps& t = x_taps[static_cast<std::size_t>(ox)];
      float acc[4] = {0, 0, 0, 0};
      for (std::size_t k = 0; k < t.weights.size(); ++k) {
        const std::uint8_t* px = row + (t.first + static_cast<int>(k)) * ch;
        float w = t.weights[k];
        float a = alpha ? px[3] / 255.f : 1.f;
        acc[0] += w * px[0] * a;
        acc[1] += w * px[1] * a;
        acc[2] += w * px[2] * a;
        acc[3] += w * a;
      }
      std::copy(acc, acc + 4, dst + ox * 4);
    }
  }
  Image out;
  out.width = size.width;
  out.height = size.height;
  out.channels = ch;
  out.pixels.resize(std::size_t{static_cast<unsigned>(size.width)} *
                    static_cast<unsigned>(size.height) * static_cast<unsigned>(ch));
  for (int oy = 0; oy < size.height; ++oy) {
    const Taps& t = y_taps[static_cast<std::size_t>(oy)];
    std::uint8_t* dst = &out.pixels[std::size_t{static_cast<unsigned>(oy)} *
                                    static_cast<unsigned>(size.width) * static_cast<unsigned>(ch)];
    for (int ox = 0; ox < size.width; ++ox) {
      float acc[4] = {0, 0, 0, 0};
      for (std::size_t k = 0; k < t.weights.size(); ++k) {
        const float* px = &wide[(std::size_t{static_cast<unsigned>(t.first)} + k) *
                                    static_cast<unsigned>(size.width) * 4 +
                                static_cast<std::size_t>(ox) * 4];
        float w = t.weights[k];
        for (int c = 0; c < 4; ++c) acc[c] += w * px[c];
      }
      std::uint8_t* px = dst + ox * ch;
      if (alpha) {
        float a = acc[3];
        for (int c = 0; c < 3; ++c) px[c] = a > 1e-6f ? ClampPixel(acc[c] / a) : 0;
        px[3] = ClampPixel(a * 255.f);
      } else {
        for (int c = 0; c < 3; ++c) px[c] = ClampPixel(acc[c]);
      }
    }
  }
  return out;
}

Image ApplyOrientation(const Image& image, int orientation) {
  if (orientation < 2 || orientation > 8) return image;
  const int w = image.width;
  const int h = image.height;
  const int ch = image.channels;
  Image out;
  out.channels = ch;
  out.width = SwapsAxes(orientation) ? h : w;
  out.height = SwapsAxes(orientation) ? w : h;
  out.pixels.resize(image.pixels.size());
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      int sx = x;
      int sy = y;
      switch (orientation) {
        case 2:
          sx = w - 1 - x;
          break;
        case 3:
          sx = w - 1 - x;
          sy = h - 1 - y;
          break;
        case 4:
          sy = h - 1 - y;
          break;
        case 5:
          sx = y;
          sy = x;
          break;
        case 6:
          sx = y;
          sy = h - 1 - x;
          break;
        case 7:
          sx = w - 1 - y;
          sy = h - 1 - x;
          break;
        case 8:
          sx = w - 1 - y;
          sy = x;
          break;
        default:
          break;
      }
      std::memcpy(&out.pixels[(static_cast<std::size_t>(y) * static_cast<unsigned>(out.width) +
                               static_cast<unsigned>(x)) *
                              static_cast<unsigned>(ch)],
                  &image.pixels[(static_cast<std::size_t>(sy) * static_cast<unsigned>(w) +
                                 static_cast<unsigned>(sx)) *
                                static_cast<unsigned>(ch)],
                  static_cast<std::size_t>(ch));
    }
  }
  return out;
}

bool IsOpaque(const Image& image) {
  if (image.channels != 4) return true;
  for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
    if (image.pixels[i] != 255) return false;
  }
  return true;
}

Image WithoutAlpha(const Image& image) {
  if (image.channels != 4) return image;
  Image out;
  out.width = image.width;
  out.height = image.height;
  out.channels = 3;
  out.pixels.resize(image.pixels.size() / 4 * 3);
  for (std::size_t i = 0, j = 0; i < image.pixels.size(); i += 4, j += 3) {
    std::memcpy(&out.pixels[j], &image.pixels[i], 3);
  }
  return out;
}
}  // namespace rukt::generator
