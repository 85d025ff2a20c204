#pragma once
// GeneratorSettings: the 48-byte record whose bytes, unchanged, are RUKT.CFG. Read and
// written in place; the field table below is the whole format.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/path.h"

namespace rukt::platform {
class Platform;
}

namespace rukt::settings {

// A text of capacity N stored in N + 1 bytes: a length byte, the CP932 text, slack.
template <std::size_t N>
struct ShortString {
  std::uint8_t length;
  char bytes[N];

  static constexpr std::size_t kCapacity = N;
  // A length above the capacity (a damaged or foreign file) reads as the capacity, so no
  // reader looks beyond the field's own bytes.
  std::string_view View() const {
    std::size_t n = length > N ? N : length;
    return std::string_view(bytes, n);
  }
  std::string Get() const { return std::string(View()); }
  // Keeps the first N bytes; writes only the length byte and the text, never the slack.
  void Set(std::string_view text) {
    std::size_t n = text.size() > N ? N : text.size();
    for (std::size_t i = 0; i < n; ++i) bytes[i] = text[i];
    length = static_cast<std::uint8_t>(n);
  }
};

#pragma pack(push, 1)
struct GeneratorSettings {
  ShortString<9> OutputName;             // 0x00
  std::uint8_t StarLinks;                // 0x0A  1 star (index page), 0 ring (tour pages)
  std::uint8_t SplitFiles;               // 0x0B
  std::uint8_t LineBreaks;               // 0x0C
  std::uint8_t Centering;                // 0x0D
  ShortString<4> RowsPerFile;            // 0x0E
  std::uint8_t Thumbnails;               // 0x13
  ShortString<6> ThumbSize;              // 0x14
  std::uint8_t ScaleBoth;                // 0x1B
  std::uint8_t AbsoluteRefs;             // 0x1C
  ShortString<4> FileTypeCode;           // 0x1D
  std::uint8_t ImageInfo;                // 0x22
  std::uint8_t AutoOpen;                 // 0x23
  char DateMode;                         // 0x24  'n', 'j' or 'u'
  std::uint8_t gap1[3];                  // 0x25
  std::uint8_t thumbs_per_row_bytes[4];  // 0x28  little-endian int32, see ThumbsPerRow()
  std::uint8_t Titles;                   // 0x2C
  std::uint8_t gap2[3];                  // 0x2D

  std::int32_t ThumbsPerRow() const;
  void SetThumbsPerRow(std::int32_t value);
};
#pragma pack(pop)

static_assert(sizeof(GeneratorSettings) == 48, "RUKT.CFG is exactly one 48-byte record");
static_assert(offsetof(GeneratorSettings, RowsPerFile) == 0x0E);
static_assert(offsetof(GeneratorSettings, ThumbSize) == 0x14);
static_assert(offsetof(GeneratorSettings, FileTypeCode) == 0x1D);
static_assert(offsetof(GeneratorSettings, DateMode) == 0x24);
static_assert(offsetof(GeneratorSettings, thumbs_per_row_bytes) == 0x28);
static_assert(offsetof(GeneratorSettings, Titles) == 0x2C);

inline constexpr std::size_t kRecordSize = sizeof(GeneratorSettings);
inline constexpr const char* kConfigFileName = "RUKT.CFG";

// All 48 bytes zero, as at process start.
GeneratorSettings ZeroSettings();
// Every field gets its default; of a text only the length byte and the text are written.
void FillDefaults(GeneratorSettings& settings);
// Replaces the record with the first 48 bytes of the file. Throws IOError: the system's
// code, or 100 when fewer than 48 bytes arrived (those bytes are already in `settings`).
void Load(platform::Platform& platform, GeneratorSettings& settings, const platform::Path& name);
// Creates or replaces the file with the record's 48 bytes; the old file stays whole when
// this fails. Throws IOError: 5 for a file that may not be written, 101 for a short write,
// otherwise the system's code.
void Save(platform::Platform& platform, const GeneratorSettings& settings,
          const platform::Path& path);

std::array<std::uint8_t, kRecordSize> Bytes(const GeneratorSettings& settings);

}  // namespace rukt::settings
