// EXIF: orientation and the date of capture, from friendly and hostile blocks.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "generator/image.h"
#include "exif_images.h"
#include "support.h"

namespace rukt::generator {
namespace {

using namespace testing::exif;

using testing::JpegBytes;
using testing::QuadrantImage;
using testing::ReadBytes;
using testing::RunGenerator;
using testing::SetModificationTime;
using testing::TempFolder;
using testing::WriteBytes;

// The view borrows the string's bytes without copying them, so the string must outlive the view. A
// temporary passed in lives until the end of the full expression, which covers the whole parsing
// call.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Exif, OrientationAndCaptureDate) {
  struct Case {
    const char* what;
    bool little;
    int orientation;
    std::string date;
    // 1 is the fallback: the rows that give 0 and 9 both want it, while 6, 8 and 3 must come back
    // as given.
    int want_orientation;
    // Empty when the text is not a real calendar day. 29 February passes in 2024, a leap year, and
    // is refused in 2023; the time of day is not compared.
    std::optional<CaptureDate> want_date;
  } cases[] = {
      {"Motorola order", false, 6, "2021:07:04 12:30:00", 6, CaptureDate{2021, 7, 4}},
      {"Intel order", true, 8, "1999:12:31 23:59:59", 8, CaptureDate{1999, 12, 31}},
      {"no orientation", true, 0, "2024:02:29 08:00:00", 1, CaptureDate{2024, 2, 29}},
      {"orientation out of range", false, 9, "2020:01:02 00:00:00", 1, CaptureDate{2020, 1, 2}},
      {"date unknown to the camera", false, 3, "0000:00:00 00:00:00", 3, std::nullopt},
      {"blank date", true, 1, "    :  :     :  :  ", 1, std::nullopt},
      {"no such day", false, 1, "2023:02:29 10:00:00", 1, std::nullopt},
      {"date cut short", false, 1, "2023:02", 1, std::nullopt},
  };
  std::string jpeg = JpegBytes(QuadrantImage(16, 8));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = WithExif(jpeg, CameraTiff(c.little, c.orientation, c.date));
    auto header = ParseImageHeader(Bytes(file));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->orientation, c.want_orientation);
    EXPECT_EQ(header->captured, c.want_date);
    // Decoding reads the same block.
    Decoded decoded;
    std::string error;
    // The callback hands back the size it is given, so the case turns on the metadata and not on
    // scaling.
    ASSERT_TRUE(DecodeImage(
        Bytes(file), [](Size s, int) { return s; }, &decoded, &error));
    EXPECT_EQ(decoded.header.orientation, c.want_orientation);
    EXPECT_EQ(decoded.header.captured, c.want_date);
  }
}

TEST(Exif, HostileBlocksGiveNothingAndStaySafe) {
  // Builds a block by hand. After the 8-byte TIFF header, fill writes a directory: a 16-bit entry
  // count, entries of 12 bytes, then the 32-bit offset of the next directory.
  auto ifd0 = [](bool little, auto&& fill) {
    Tiff tiff(little);
    fill(tiff);
    return tiff.bytes();
  };
  struct Case {
    const char* what;
    std::string tiff;
  } cases[] = {
      {"EXIF IFD pointing back at IFD0", ifd0(false,
                                              [](Tiff& t) {
                                                t.U16(1);
                                                // Offset 8 is where IFD0 itself starts, so a reader
                                                // that follows pointers without a limit would go
                                                // round for good.
                                                t.Entry(kExifPointer, kLong, 1, 8);
                                                t.U32(8);  // and IFD1 is IFD0 again
                                              })},
      {"huge count", ifd0(true,
                          [](Tiff& t) {
                            t.U16(2);
                            // At two bytes a value this count asks for 0x80000000 bytes, far more
                            // than the block holds.
                            t.Entry(kOrientation, kShort, 0x40000000, 8);
                            t.Entry(kExifPointer, kLong, 1, 26);
                            t.U32(0);
                            t.U16(1);
                            t.Entry(kDateTimeOriginal, kAscii, 0xFFFFFFF0u, 8);
                            t.U32(0);
                          })},
      {"offsets past the end", ifd0(false,
                                    [](Tiff& t) {
                                      t.U16(1);
                                      // So close to the top of 32 bits that adding 16 wraps to 0;
                                      // a bounds check written as offset plus length could then
                                      // pass.
                                      t.Entry(kExifPointer, kLong, 1, 0xFFFFFFF0u);
                                      t.U32(0x7FFFFFFF);
                                    })},
      {"date far outside the block", ifd0(true,
                                          [](Tiff& t) {
                                            t.U16(1);
                                            // IFD0 with one entry ends at 8 + 2 + 12 + 4 = 26, so
                                            // the second directory starts there.
                                            t.Entry(kExifPointer, kLong, 1, 26);
                                            t.U32(0);
                                            t.U16(1);
                                            // 20 is the right length for a date with its closing
                                            // NUL, which leaves the offset as the one thing wrong.
                                            t.Entry(kDateTimeOriginal, kAscii, 20, 0xFFFFFF00u);
                                            t.U32(0);
                                          })},
      {"more entries than bytes", ifd0(false, [](Tiff& t) { t.U16(0xFFFF); })},
      {"IFD0 outside the block", std::string("MM\0*\xFF\xFF\xFF\xF0", 8)},
      {"not TIFF at all", std::string(200, 'x')},
  };
  std::string jpeg = JpegBytes(QuadrantImage(16, 8));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto header = ParseImageHeader(Bytes(WithExif(jpeg, c.tiff)));
    ASSERT_TRUE(header);
    // A bad block costs the metadata alone: the picture's own size must still be read.
    EXPECT_EQ(header->stored, (Size{16, 8}));
    EXPECT_EQ(header->orientation, 1);
    EXPECT_FALSE(header->captured);
  }
}

// With a date form the page shows when a photograph was taken, else the file's day;
// thumbnails made or found current and runs without them alike.
TEST(Exif, PagesShowTheCaptureDateInTheChosenForm) {
  TempFolder folder;
  std::string jpeg = JpegBytes(QuadrantImage(64, 32));
  WriteBytes(folder / "taken.jpg", WithExif(jpeg, CameraTiff(true, 1, "2021:07:04 12:30:00")));
  WriteBytes(folder / "plain.jpg", jpeg);
  // An orientation but no date: the file's time.
  Tiff orientation_only(false);
  orientation_only.U16(1);
  orientation_only.Entry(kOrientation, kShort, 1, 6);
  orientation_only.U32(0);
  WriteBytes(folder / "undated.jpg", WithExif(jpeg, orientation_only.bytes()));
  for (const char* name : {"taken.jpg", "plain.jpg", "undated.jpg"}) {
    // Midday keeps the day the same in time zones less than twelve hours from UTC.
    SetModificationTime(folder / name, 1263556800);  // 2010-01-15, midday UTC
  }
  struct Case {
    std::vector<std::string> args;
    std::string captured;
    std::string file_day;
  } cases[] = {
      {{"Index", "/A1"}, "2021/07/04", "2010/01/15"},
      {{"Index", "/A2", "/P20"}, "07/04/2021", "01/15/2010"},
      {{"Index", "/A2", "/P20"}, "07/04/2021", "01/15/2010"},  // the thumbnails are current
      {{"Index", "/A1", "/I"}, "2021/07/04", "2010/01/15"},
  };
  // The cases share one folder and depend on their order: the third finds the thumbnails the
  // second left.
  for (const Case& c : cases) {
    // The modulo keeps the index in range: two arguments give 2 % 2 = 0, the page name, and three
    // give 2, the last option.
    SCOPED_TRACE(c.args[2 % c.args.size()]);
    auto outcome = RunGenerator(folder.path(), c.args);
    // Stops here on failure, since Index.HTM from the case before would otherwise be judged in
    // place of a new page.
    ASSERT_EQ(outcome.exit_code, 0) << outcome.errors;
    std::string html = ReadBytes(folder / "Index.HTM");
    std::size_t at = html.find(c.captured);
    EXPECT_NE(at, std::string::npos);
    // The capture date belongs to taken.jpg alone, so a second hit is an error. If the first
    // search failed, at + 1 wraps to 0 and this one searches the whole page again.
    EXPECT_EQ(html.find(c.captured, at + 1), std::string::npos);
    std::size_t file_days = 0;
    for (std::size_t pos = html.find(c.file_day); pos != std::string::npos;
         pos = html.find(c.file_day, pos + 1)) {
      ++file_days;
    }
    // One for plain.jpg and one for undated.jpg; a third would mean that taken.jpg fell back to
    // its file time.
    EXPECT_EQ(file_days, 2u);
  }
}

}  // namespace
}  // namespace rukt::generator
