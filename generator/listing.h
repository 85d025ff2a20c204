#pragma once
// Which entries of the target folder the pages list, and in which order. Reads names,
// file status and (for .htm/.html files) the first bytes that carry the generator mark;
// never decodes images.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/files.h"

namespace rukt::generator {

// Every page this program writes carries this text near its start.
inline constexpr std::string_view kGeneratorMark = R"(<meta name="generator" content="ruk.exe)";
inline constexpr std::string_view kThumbnailFolder = "ruk_thumbs";

enum class EntryKind { kImage, kFile, kFolder };

struct Entry {
  std::string name;  // file-system bytes, usually UTF-8
  EntryKind kind = EntryKind::kFile;
  std::uintmax_t size = 0;
  timespec mtime{};
};

struct ListingRules {
  std::string type_code;  // as given after NAME; empty for the standard set
  // Names of the pages about to be written: never listed. May be empty.
  std::function<bool(std::string_view)> is_page_name;
};

// Natural, ASCII case-insensitive order: "img2" < "img10" < "IMG11".
bool NaturalLess(std::string_view a, std::string_view b);

// Extension test exactly as the listing does it: ".JPG" matches "jpg", ".jpeg" not "jpe".
bool HasExtension(std::string_view name, std::string_view extension);

bool IsImageName(std::string_view name);

// True when the file starts like one of our pages.
bool IsOwnPage(int dir_fd, const std::string& name);
bool IsOwnPage(const std::filesystem::path& path);

// The listed entries in order. On failure to read the folder, returns false with `error`.
bool ListFolder(const Folder& folder, const ListingRules& rules, std::vector<Entry>* entries,
                std::string* error);
bool ListFolder(const std::filesystem::path& folder, const ListingRules& rules,
                std::vector<Entry>* entries, std::string* error);

}  // namespace rukt::generator
