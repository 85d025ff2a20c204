#pragma once
// The record's golden bytes and the load and save steps as codes, for the settings tests.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "settings/generator_settings.h"
#include "settings/io_error.h"

namespace rukt::settings::testing_support {

inline const std::uint8_t kDefaultBytes[48] = {
    0x05, 0x49, 0x6E, 0x64, 0x65, 0x78, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x01, 0x01, 0x35,
    0x00, 0x00, 0x00, 0x01, 0x03, 0x31, 0x30, 0x30, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x6E, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

inline std::string DefaultRecord() {
  return std::string(reinterpret_cast<const char*>(kDefaultBytes), 48);
}

inline GeneratorSettings Defaults() {
  GeneratorSettings s = ZeroSettings();
  FillDefaults(s);
  return s;
}

inline std::string AsString(const GeneratorSettings& s) {
  auto bytes = Bytes(s);
  return std::string(bytes.begin(), bytes.end());
}

inline int LoadCode(platform::Platform& platform, GeneratorSettings& s, const std::string& name) {
  try {
    Load(platform, s, platform::Path::FromUtf8(name));
    return 0;
  } catch (const IOError& e) {
    return e.Code();
  }
}

inline int SaveCode(platform::Platform& platform, const GeneratorSettings& s,
                    const std::string& path) {
  try {
    Save(platform, s, platform::Path::FromUtf8(path));
    return 0;
  } catch (const IOError& e) {
    return e.Code();
  }
}

struct LoadCase {
  const char* what;
  std::optional<std::string> content;  // nullopt: a folder of that name
  int code;
  std::string expected;  // the record afterwards
};

}  // namespace rukt::settings::testing_support
