#pragma once
// The key of the digests by which a thumbnail records the source version it was made from,
// so that the published file says nothing of the machine (device, file number, size, time)
// while this user's runs still know their own thumbnails. Random, one per user, kept in the
// user's state folder (never beside the pages); a thumbnail made under another key is made
// again once.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rukt::generator {

struct ThumbnailKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
  bool operator==(const ThumbnailKey&) const = default;
};

inline constexpr std::string_view kThumbnailKeyName = "thumbnail-key";

// The key kept in `folder` (its file made, with the folder, when missing or not a key). A key
// that cannot be kept serves this run alone, and `warning` (when given) says why.
ThumbnailKey LoadThumbnailKey(const std::optional<std::filesystem::path>& folder,
                              std::string* warning);

// LoadThumbnailKey for the user's state folder, once a process.
const ThumbnailKey& UserThumbnailKey(std::string* warning);

// SipHash-2-4 of `bytes` under `key`: no one without the key learns from the value what
// was digested, nor makes a value that passes for another's.
std::uint64_t KeyedDigest(const ThumbnailKey& key, std::string_view bytes);

}  // namespace rukt::generator
