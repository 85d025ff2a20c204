// Images made as a stream come out as the whole-image path makes them: the resized rows
// pixel for pixel, the encoded files byte for byte as libjpeg's own optimised coding.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

#include "colour_images.h"
#include "generator/image.h"
#include "generator/image_codecs.h"
#include "generator/thumbnails.h"
#include "support.h"

namespace rukt::generator {
namespace {

using testing::QuadrantImage;
using testing::TempFolder;

// Smooth areas, edges and noise, so that every kind of code is used.
Image PhotoLike(int width, int height, unsigned seed) {
  Image image = QuadrantImage(width, height);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t x = i / 3 % static_cast<std::size_t>(width);
    if (x % 7 < 3) image.pixels[i] = static_cast<std::uint8_t>(image.pixels[i] ^ (seed >> 24));
  }
  return image;
}

// What libjpeg writes itself, with the settings of our encoder.
std::string LibjpegFile(const Image& image, bool optimise, const std::string& comment) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 85, TRUE);
  cinfo.optimize_coding = optimise ? TRUE : FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  if (!comment.empty()) {
    jpeg_write_marker(&cinfo, JPEG_COM, reinterpret_cast<const JOCTET*>(comment.data()),
                      static_cast<unsigned>(comment.size()));
  }
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row[1] = {const_cast<JSAMPLE*>(
        &image.pixels[std::size_t{cinfo.next_scanline} * static_cast<unsigned>(image.width) * 3])};
    jpeg_write_scanlines(&cinfo, row, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string file(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return file;
}

TEST(StreamedImages, OptimisedCodingGivesLibjpegsOwnBytes) {
  struct Case {
    int width;
    int height;
    std::string comment;
  } cases[] = {
      {1, 1, ""},
      {17, 9, "ruk source 1"},
      {100, 67, ""},
      {640, 427, "x"},
      {1600, 1067, "ruk source 0123456789abcdef 0123456789abcdef 5 1.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Cat(c.width, "x", c.height));
    const Image image = PhotoLike(c.width, c.height, static_cast<unsigned>(c.width));
    const std::string expected = LibjpegFile(image, true, c.comment);
    const std::string optimised = codecs::OptimiseJpegHuffman(LibjpegFile(image, false, c.comment));
    EXPECT_EQ(optimised.size(), expected.size());
    EXPECT_TRUE(optimised == expected);
    EXPECT_TRUE(EncodeJpeg(image, 85, c.comment) == expected);
  }
  // Anything else is refused, not rewritten.
  const std::string file = LibjpegFile(PhotoLike(40, 30, 1), false, "");
  EXPECT_EQ(codecs::OptimiseJpegHuffman(file.substr(0, file.size() / 2)), "");
  EXPECT_EQ(codecs::OptimiseJpegHuffman("not a JPEG"), "");
}

struct Collect final : RowSink {
  explicit Collect(Size size) {
    image.width = size.width;
    image.height = size.height;
  }
  void AddRow(const std::uint8_t* row) override {
    image.pixels.insert(image.pixels.end(), row, row + image.width * 3);
  }
  Image image;
};

TEST(StreamedImages, RowsResizedAsTheyComeMatchTheWholeImage) {
  struct Case {
    Size in;
    Size out;
  } cases[] = {
      {{3000, 2000}, {1600, 1067}}, {{3000, 2000}, {800, 533}},  // the viewing copies
      {{2000, 3000}, {533, 800}},   {{5000, 1200}, {800, 192}},  // area-averaged first
      {{375, 250}, {100, 67}},      {{400, 300}, {400, 150}},    // one axis only
      {{40, 30}, {40, 30}},         {{7, 5}, {1, 1}},
  };
  std::array<Scratch, 4> scratch;  // kept from case to case, as a worker keeps it
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Cat(c.in.width, "x", c.in.height, " to ", c.out.width));
    const Image image = PhotoLike(c.in.width, c.in.height, 7);
    Collect collected(c.out);
    {
      RowResizer resizer(c.in, c.out, collected, scratch);
      const std::size_t stride = static_cast<std::size_t>(c.in.width) * 3;
      for (int y = 0; y < c.in.height; ++y) resizer.AddRow(&image.pixels[y * stride]);
    }
    const Image whole = Resize(image, c.out);
    ASSERT_EQ(collected.image.pixels.size(), whole.pixels.size());
    EXPECT_TRUE(collected.image.pixels == whole.pixels);
  }
}

Size Turned(Size size, int orientation) {
  return SwapsAxes(orientation) ? Size{size.height, size.width} : size;
}

// Every file a run makes from a JPEG, turned, in other colours or none, is the file the
// whole image would give: decoded at the same scale, resized, turned and encoded. The small
// viewing copy is the large one's, resized again, also when the large one is current.
TEST(StreamedImages, FilesMadeFromRowsAreThoseOfTheWholeImage) {
  std::vector<std::uint8_t> inks = testing::InkPatches(
      {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 200, 40, 0}, {20, 20, 20, 200}}, 450, true);
  struct Case {
    std::string name;
    std::string bytes;
  } cases[] = {
      {"plain.jpg", testing::JpegBytes(PhotoLike(2400, 1600, 1))},
      {"turned.jpg", testing::JpegBytes(PhotoLike(2000, 1200, 2), 6)},
      {"upside down.jpg", testing::JpegBytes(PhotoLike(1000, 900, 3), 3)},
      {"profile.jpg",
       testing::JpegWithProfile(PhotoLike(1700, 900, 4), testing::AdobeRgbProfile())},
      {"cmyk.jpg", testing::CmykJpeg(1800, 450, inks, true)},
      {"wide.jpg", testing::JpegBytes(PhotoLike(5000, 1200, 5))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    testing::WriteBytes(folder / c.name, c.bytes);
    GatherRequest request;
    request.folder = folder.path();
    request.thumbnails = ThumbnailSettings{100, false};
    request.viewing_images = true;
    std::vector<ImageFacts> facts;
    SystemError error;
    ASSERT_TRUE(GatherImages(request, {{c.name, 0}}, &facts, &error)) << error.text;
    ASSERT_EQ(facts[0].error, "");
    // The viewing copy is the largest: the decode is at the scale it needs.
    NeedFunction need = [](Size stored, int orientation) {
      return Turned(ViewingSize(Turned(stored, orientation)), orientation);
    };
    Decoded whole;
    std::string decode_error;
    ASSERT_TRUE(DecodeImage(
        std::span(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()), need,
        &whole, &decode_error))
        << decode_error;
    const int orientation = whole.header.orientation;
    int files = 0;
    for (const std::string* name : {&facts[0].thumbnail, &facts[0].thumbnail_2x, &facts[0].viewing,
                                    &facts[0].viewing_small}) {
      if (name->empty()) continue;
      SCOPED_TRACE(*name);
      ++files;
      const std::string made = testing::ReadBytes(folder / "ruk_thumbs" / *name);
      const Image shown = testing::DecodeFile(folder / "ruk_thumbs" / *name);
      // The small viewing copy is made from the large one.
      const Image from =
          name == &facts[0].viewing_small
              ? Resize(whole.image, Turned(ViewingSize(whole.header.Shown()), orientation))
              : whole.image;
      Image expected = Resize(from, Turned({shown.width, shown.height}, orientation));
      expected = ApplyOrientation(expected, orientation);
      const std::string comment =
          ReadComment(std::span(reinterpret_cast<const std::uint8_t*>(made.data()), made.size()));
      EXPECT_TRUE(made == EncodeJpeg(expected, 85, comment));
    }
    EXPECT_EQ(files, 4);
    // Made again alone, beside a large copy that is current, it comes out the same.
    const std::string small = testing::ReadBytes(folder / "ruk_thumbs" / facts[0].viewing_small);
    std::filesystem::remove(folder / "ruk_thumbs" / facts[0].viewing_small);
    ASSERT_TRUE(GatherImages(request, {{c.name, 0}}, &facts, &error)) << error.text;
    EXPECT_TRUE(testing::ReadBytes(folder / "ruk_thumbs" / facts[0].viewing_small) == small);
  }
}

}  // namespace
}  // namespace rukt::generator
