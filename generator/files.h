#pragma once
// Small file-system helpers shared by the page and thumbnail writers.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rukt::generator {

// Writes `data` under a hidden temporary name beside `path` and renames it over `path`,
// so a reader sees either the old file or the new one, never a part. `mtime`, when given,
// becomes the new file's modification time. On failure `error` says why and the old file
// is untouched.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data,
                         const std::optional<timespec>& mtime, std::string* error);

// Up to `limit` bytes from the start of the file; nullopt when it cannot be read.
std::optional<std::string> ReadPrefix(const std::filesystem::path& path, std::size_t limit);

// The whole file; nullopt (and `error`) when it cannot be read or exceeds `limit`.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::size_t limit, std::string* error);

}  // namespace rukt::generator
