#pragma once
// A fresh folder for one fuzz input's files, in memory where the system offers it so that
// the disk does not slow the run.

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

inline std::optional<std::filesystem::path> MakeScratchFolder() {
  static const std::filesystem::path root = [] {
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec)) return std::filesystem::path("/dev/shm");
    return std::filesystem::temp_directory_path();
  }();
  std::string pattern = (root / "ruk-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return std::nullopt;
  return std::filesystem::path(pattern);
}
