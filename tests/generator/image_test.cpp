// Decoding limits and the reductions made while decoding.

#include "generator/image.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "generator/files.h"
#include "generator/thumbnails.h"
#include "hostile_images.h"
#include "support.h"

namespace rukt::generator {
namespace {

using testing::Cat;
using testing::GifBytes;
using testing::JpegBytes;
using testing::ProgressiveJpeg;
using testing::QuadrantImage;
using testing::RunGenerator;
using testing::ScreenGif;
using testing::TempFolder;
using testing::WriteBytes;

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

NeedFunction Need(Size size) {
  return [size](Size, int) { return size; };
}

// A picture with detail everywhere, so that any difference in the averaging shows.
Image Detailed(int width, int height, int channels) {
  Image image{width, height, channels, {}};
  image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                      static_cast<std::size_t>(channels));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* px = &image.pixels[(static_cast<std::size_t>(y) * width + x) * channels];
      px[0] = static_cast<std::uint8_t>(x * 7 + y);
      px[1] = static_cast<std::uint8_t>((x ^ y) * 3);
      px[2] = static_cast<std::uint8_t>(y * 5);
      if (channels == 4) px[3] = static_cast<std::uint8_t>((x + y) % 3 == 0 ? 0 : 200 + x % 50);
    }
  }
  return image;
}

// The first lines of the run's messages that name `name`.
std::string MessageFor(const std::string& errors, const std::string& name) {
  std::size_t at = errors.find(name + ":");
  if (at == std::string::npos) return {};
  return errors.substr(at, errors.find('\n', at) - at);
}

TEST(ImageLimits, HostileFilesAreSkippedWithTheirCause) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string cause;
  } cases[] = {
      // libjpeg would hold 3 GB of coefficients for a picture shown at 1/8.
      {"huge_progressive.jpg", ProgressiveJpeg(39000, 39000), "MiB"},
      {"many_scans.jpg", ProgressiveJpeg(64, 64, 150, 64), "scans"},
      {"big_frame.gif", ScreenGif(100, 100, 20000, 20000), "20000x20000"},
  };
  TempFolder folder;
  for (const Case& c : cases) WriteBytes(folder / c.name, c.bytes);
  WriteBytes(folder / "fine.jpg", JpegBytes(QuadrantImage(80, 60)));
  auto outcome = RunGenerator(folder.path(), {"Index", "/P20"});
  EXPECT_EQ(outcome.exit_code, 1) << outcome.errors;
  for (const Case& c : cases) {
    std::string message = MessageFor(outcome.errors, c.name);
    EXPECT_NE(message.find(c.cause), std::string::npos) << c.name << ": " << message;
  }
  EXPECT_TRUE(std::filesystem::exists(folder / "ruk_thumbs" / "fine.jpg.20.jpg"));
  EXPECT_TRUE(std::filesystem::exists(folder / "Index.HTM"));
}

TEST(ImageLimits, ScansUpToTheCapStillDecode) {
  Decoded decoded;
  std::string error;
  std::string jpeg = ProgressiveJpeg(64, 64, kMaxJpegScans - 10, 64);
  EXPECT_TRUE(DecodeImage(Bytes(jpeg), Need({64, 64}), &decoded, &error)) << error;
}

TEST(ImageBudget, ImagesThatFitAloneAreDecodedOneAtATimeAndOthersSkipped) {
  TempFolder folder;
  std::vector<ImageJob> jobs;
  // Progressive: libjpeg holds 2 bytes a pixel of coefficients, some 21 MiB each here.
  std::string fits = ProgressiveJpeg(2500, 2500, 0, 2500);
  for (int i = 0; i < 6; ++i) {
    std::string name = Cat("fits", i, ".jpg");
    WriteBytes(folder / name, fits);
    jobs.push_back({name, {}});
  }
  WriteBytes(folder / "huge.jpg", ProgressiveJpeg(4000, 4000, 0, 4000));  // some 40 MiB
  jobs.push_back({"huge.jpg", {}});
  MemoryBudget budget(32 << 20);
  GatherRequest request;
  request.folder = folder.path();
  request.thumbnails = ThumbnailSettings{20, false};
  request.budget = &budget;
  std::vector<ImageFacts> facts;
  SystemError error;
  ASSERT_TRUE(GatherImages(request, jobs, &facts, &error)) << error.text;
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(facts[i].error, "") << jobs[i].source_name;
    EXPECT_EQ(facts[i].thumbnail_size, (Size{20, 20})) << jobs[i].source_name;
  }
  EXPECT_NE(facts[6].error.find("MiB"), std::string::npos) << facts[6].error;
  EXPECT_EQ(facts[6].thumbnail, "");
  // At least one image held it, never two at once.
  EXPECT_GT(budget.peak(), std::uint64_t{16} << 20);
  EXPECT_LE(budget.peak(), budget.total());
}

// A GIF's screen is reduced a row at a time: a 35-byte file declaring 10000x10000 holds
// no 400 MB canvas.
TEST(ImageBudget, GifScreenIsNeverHeldWhole) {
  MemoryBudget budget(4 << 20);
  Decoded decoded;
  std::string error;
  std::string small = ScreenGif(10000, 10000);
  ASSERT_TRUE(DecodeImage(Bytes(small), Need({50, 50}), &decoded, &error, budget)) << error;
  EXPECT_EQ(decoded.header.stored, (Size{10000, 10000}));
  EXPECT_EQ(decoded.image.width, 100);
}

TEST(ImageBudget, ReserveWaitsForALeaseToEnd) {
  MemoryBudget budget(100);
  auto first = budget.Reserve(70);
  ASSERT_TRUE(first);
  EXPECT_FALSE(budget.Reserve(101));  // never fits: refused at once
  std::atomic<bool> got{false};
  std::jthread waiter([&] {
    auto second = budget.Reserve(50);
    got = second.has_value();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(got);
  first->Release();
  waiter.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(budget.peak(), 70u);
}

// Rows averaged as they arrive must give what averaging the whole frame gave, so that
// thumbnails of PNGs stay as they were.
TEST(PngRowByRow, ReducesAsTheWholeFrameDidWithoutHoldingIt) {
  struct Case {
    int width, height, channels;
    Size target;
  } cases[] = {
      {1000, 700, 3, {50, 35}},
      {999, 31, 4, {100, 3}},
      {640, 480, 4, {320, 240}},
      {2001, 1333, 3, {97, 61}},
  };
  for (const Case& c : cases) {
    Image original = Detailed(c.width, c.height, c.channels);
    std::string png = EncodePng(original);
    Decoded decoded;
    std::string error;
    ASSERT_TRUE(DecodeImage(Bytes(png), Need(c.target), &decoded, &error)) << error;
    EXPECT_EQ(decoded.header.stored, (Size{c.width, c.height}));
    EXPECT_LE(decoded.image.width,
              std::max(c.width <= c.target.width * 4 ? c.width : 0, c.target.width * 2));
    Image want = Resize(original, c.target);
    Image got = Resize(decoded.image, c.target);
    EXPECT_EQ(got.channels, want.channels);
    EXPECT_TRUE(got.pixels == want.pixels) << c.width << "x" << c.height << "x" << c.channels;
  }
  // 18 MB of pixels through a budget of 4 MiB: no whole frame is held.
  std::string big = EncodePng(Detailed(3000, 2000, 3));
  MemoryBudget budget(4 << 20);
  Decoded decoded;
  std::string error;
  EXPECT_TRUE(DecodeImage(Bytes(big), Need({150, 100}), &decoded, &error, budget)) << error;
  EXPECT_EQ(decoded.image.width, 300);
}

// Without alpha, images are resized in fixed point with whole rows at a time; they must
// come out as the alpha-weighted filter makes them from the same pixels, fully opaque.
TEST(Resize, OpaqueImagesAgreeWithTheAlphaFilter) {
  struct Case {
    int width, height;
    Size target;
  } cases[] = {
      {1203, 801, {640, 427}}, {1001, 37, {333, 12}}, {37, 1001, {12, 333}},
      {640, 480, {640, 240}},  {17, 5, {5, 5}},       {2, 3, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Cat(c.width, "x", c.height, " to ", c.target.width, "x", c.target.height));
    Image rgb{c.width, c.height, 3, {}};
    Image rgba{c.width, c.height, 4, {}};
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // Smooth, so that no overshoot is clipped differently by the two filters.
        for (int ch = 0; ch < 3; ++ch) {
          double v = 128 + 90 * std::sin(x / (4.0 + ch)) * std::cos(y / (5.0 + ch));
          rgb.pixels.push_back(static_cast<std::uint8_t>(std::lround(v)));
          rgba.pixels.push_back(rgb.pixels.back());
        }
        rgba.pixels.push_back(255);
      }
    }
    Image fixed = Resize(rgb, c.target);
    Image reference = Resize(rgba, c.target);
    ASSERT_EQ(fixed.channels, 3);
    ASSERT_EQ((Size{fixed.width, fixed.height}), c.target);
    int worst = 0;
    for (std::size_t i = 0, j = 0; i < fixed.pixels.size(); ++i, ++j) {
      if (j % 4 == 3) ++j;
      worst = std::max(worst, std::abs(int{fixed.pixels[i]} - int{reference.pixels[j]}));
    }
    EXPECT_LE(worst, 2);
  }
}

TEST(ImageSources, FileDecodeReadsOnlyWhatTheImageNeeds) {
  TempFolder folder;
  // A small PNG followed by a gigabyte of nothing: decoding stops at the image's end.
  std::string png = EncodePng(Detailed(40, 30, 3));
  WriteBytes(folder / "padded.png", png);
  std::filesystem::resize_file(folder / "padded.png", std::uintmax_t{1} << 30);
  std::string open_error;
  UniqueFd fd = OpenRegular(folder / "padded.png", &open_error);
  ASSERT_TRUE(fd) << open_error;
  MemoryBudget budget(4 << 20);
  Decoded decoded;
  std::string error;
  EXPECT_TRUE(DecodeImage(fd.get(), Need({40, 30}), &decoded, &error, budget)) << error;
  EXPECT_EQ(decoded.image.width, 40);
}

}  // namespace
}  // namespace rukt::generator
