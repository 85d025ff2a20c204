/*
 * Reads the orientation and the capture date from an EXIF block with libexif. ReadExif starts from
 * the defaults, orientation 1 and no date, and replaces each only when its entry has the expected
 * form, so a damaged block yields defaults and not an error. The date text goes through
 * ParseExifDate, which takes digits from fixed places and checks them against the calendar.
 */
#include <libexif/exif-data.h>

#include <chrono>
#include <cstring>

#include "generator/image_codecs.h"

namespace rukt::generator::codecs {

std::optional<CaptureDate> ParseExifDate(std::string_view text) {
  // Separators vary between cameras; the digits' places do not.
  if (text.size() < 10) return std::nullopt;
  // Gives -1 at a non-digit. In "2024:05:17" the calls below read 2024, 5 and 17.
  auto number = [&](std::size_t at, std::size_t count) -> int {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return -1;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  int year = number(0, 4);
  int month = number(5, 2);
  int day = number(8, 2);
  if (year <= 0 || month < 0 || day < 0) return std::nullopt;
  std::chrono::year_month_day date{std::chrono::year(year),
                                   std::chrono::month(static_cast<unsigned>(month)),
                                   std::chrono::day(static_cast<unsigned>(day))};
  // Refuses a month or day of 0, which passes the test above, and dates such as 30 February.
  if (!date.ok()) return std::nullopt;
  return CaptureDate{year, month, day};
}

ExifFacts ReadExif(std::span<const std::uint8_t> block) {
  ExifFacts facts;
  if (block.size() < 6 || block.size() > kMaxExifBytes) return facts;
  ExifData* data = exif_data_new();
  if (!data) return facts;
  // The entries as the file has them: fixing them to the standard adds and drops some.
  exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(data, block.data(), static_cast<unsigned>(block.size()));
  ExifByteOrder order = exif_data_get_byte_order(data);
  if (ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION)) {
    // Two bytes must be there before the short is read in the block's own byte order.
    if (entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->size >= 2 &&
        entry->data) {
      unsigned value = exif_get_short(entry->data, order);
      if (value >= 1 && value <= 8) facts.orientation = static_cast<int>(value);
    }
  }
  if (ExifEntry* entry =
          exif_content_get_entry(data->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL)) {
    if (entry->format == EXIF_FORMAT_ASCII && entry->data) {
      // The text is bounded by the entry's size, as it may lack a final zero. The parsed date is a
      // copy and outlives the data released below.
      facts.captured =
          ParseExifDate(std::string_view(reinterpret_cast<const char*>(entry->data), entry->size));
    }
  }
  exif_data_unref(data);
  return facts;
}

}  // namespace rukt::generator::codecs
