#include "settings/generator_settings.h"

#include <cstring>

#include "platform/platform.h"
#include "settings/io_error.h"

namespace rukt::settings {

std::int32_t GeneratorSettings::ThumbsPerRow() const {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | thumbs_per_row_bytes[i];
  return static_cast<std::int32_t>(value);
}

void GeneratorSettings::SetThumbsPerRow(std::int32_t value) {
  auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) thumbs_per_row_bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

GeneratorSettings ZeroSettings() {
  GeneratorSettings settings;
  std::memset(&settings, 0, sizeof settings);
  return settings;
}

void FillDefaults(GeneratorSettings& settings) {
  settings.OutputName.Set("Index");
  settings.StarLinks = 1;
  settings.SplitFiles = 0;
  settings.LineBreaks = 1;
  settings.Centering = 1;
  settings.RowsPerFile.Set("5");
  settings.Thumbnails = 1;
  settings.ThumbSize.Set("100");
  settings.ScaleBoth = 1;
  settings.AbsoluteRefs = 0;
  settings.FileTypeCode.Set("");
  settings.ImageInfo = 0;
  settings.AutoOpen = 0;
  settings.DateMode = 'n';
  settings.SetThumbsPerRow(2);
  settings.Titles = 0;
}

void Load(platform::Platform& platform, GeneratorSettings& settings, const platform::Path& name) {
  int handle = -1;
  if (int code = platform.OpenRecord(name, &handle)) throw IOError(code);
  std::size_t delivered = 0;
  int code = platform.ReadRecord(handle, &settings, kRecordSize, &delivered);
  if (code == 0 && delivered < kRecordSize) code = kReadPastEnd;
  if (code) {
    platform.CloseRecord(handle);
    throw IOError(code);
  }
  if (int close_code = platform.CloseRecord(handle)) throw IOError(close_code);
}

void Save(platform::Platform& platform, const GeneratorSettings& settings,
          const platform::Path& path) {
  bool short_write = false;
  platform::SaveStep failed_step = platform::SaveStep::kCreate;
  int code = platform.SaveReplacing(path, &settings, kRecordSize, &short_write, &failed_step);
  if (short_write) throw IOError(kDiskFullRecord);
  if (code) throw IOError(code);
}

std::array<std::uint8_t, kRecordSize> Bytes(const GeneratorSettings& settings) {
  std::array<std::uint8_t, kRecordSize> bytes;
  std::memcpy(bytes.data(), &settings, kRecordSize);
  return bytes;
}

}  // namespace rukt::settings
