#include "generator/thumbnail_key.h"

#include <cstdio>
#include <mutex>
#include <system_error>

#include "generator/files.h"
#include "generator/system.h"

namespace rukt::generator {
namespace {

std::uint64_t Rotate(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

struct SipState {
  std::uint64_t v0, v1, v2, v3;
  void Round() {
    v0 += v1;
    v1 = Rotate(v1, 13) ^ v0;
    v0 = Rotate(v0, 32);
    v2 += v3;
    v3 = Rotate(v3, 16) ^ v2;
    v0 += v3;
    v3 = Rotate(v3, 21) ^ v0;
    v2 += v1;
    v1 = Rotate(v1, 17) ^ v2;
    v2 = Rotate(v2, 32);
  }
  void Take(std::uint64_t m) {
    v3 ^= m;
    Round();
    Round();
    v0 ^= m;
  }
};

// 32 hexadecimal digits and a line end.
std::string KeyText(const ThumbnailKey& key) {
  char text[40];
  std::snprintf(text, sizeof text, "%016llx%016llx\n", static_cast<unsigned long long>(key.k0),
                static_cast<unsigned long long>(key.k1));
  return text;
}

std::optional<ThumbnailKey> ParseKey(std::string_view text) {
  if (text.size() != 33 || text[32] != '\n') return std::nullopt;
  ThumbnailKey key;
  for (std::size_t i = 0; i < 32; ++i) {
    char c = text[i];
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return std::nullopt;
    std::uint64_t& half = i < 16 ? key.k0 : key.k1;
    half = (half << 4) | static_cast<std::uint64_t>(digit);
  }
  return key;
}

std::optional<ThumbnailKey> FreshKey() {
  unsigned char bytes[16];
  if (!RandomBytes(bytes, sizeof bytes)) return std::nullopt;
  ThumbnailKey key;
  for (int i = 0; i < 8; ++i) key.k0 = (key.k0 << 8) | bytes[i];
  for (int i = 8; i < 16; ++i) key.k1 = (key.k1 << 8) | bytes[i];
  return key;
}

// The key of the file, when it holds one.
std::optional<ThumbnailKey> ReadKey(const Folder& folder) {
  auto text = ReadPrefixAt(folder, std::string(kThumbnailKeyName), 64);
  return text ? ParseKey(*text) : std::nullopt;
}

}  // namespace

std::uint64_t KeyedDigest(const ThumbnailKey& key, std::string_view bytes) {
  SipState s{key.k0 ^ 0x736f6d6570736575ull, key.k1 ^ 0x646f72616e646f6dull,
             key.k0 ^ 0x6c7967656e657261ull, key.k1 ^ 0x7465646279746573ull};
  auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(bytes[i])}; };
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t m = 0;
    for (std::size_t k = 0; k < 8; ++k) m |= byte(i + k) << (8 * k);
    s.Take(m);
  }
  std::uint64_t last = std::uint64_t{bytes.size() & 0xFF} << 56;
  for (std::size_t k = 0; i + k < bytes.size(); ++k) last |= byte(i + k) << (8 * k);
  s.Take(last);
  s.v2 ^= 0xFF;
  for (int r = 0; r < 4; ++r) s.Round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

ThumbnailKey LoadThumbnailKey(const std::optional<std::filesystem::path>& folder,
                              std::string* warning) {
  auto fallback = [&](const std::string& why) {
    if (warning) *warning = why + "; thumbnails made now will be made again on the next run";
    return FreshKey().value_or(ThumbnailKey{});
  };
  if (!folder) return fallback("no folder to keep the thumbnail key in (HOME is not set)");
  std::error_code ignored;
  std::filesystem::create_directories(folder->parent_path(), ignored);
  // The folder is the user's alone: the key in it only has to match, but no one else should
  // read it.
  if (std::filesystem::create_directory(*folder, ignored)) {
    std::filesystem::permissions(*folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ignored);
  }
  SystemError error;
  auto held = Folder::Open(*folder, &error);
  if (!held) return fallback("cannot keep the thumbnail key: " + error.text);
  if (auto key = ReadKey(*held)) return *key;
  auto key = FreshKey();
  if (!key) return fallback("no random bytes for the thumbnail key");
  const std::string name(kThumbnailKeyName);
  std::string temp;
  if (!WriteTemporaryAt(*held, name, KeyText(*key), std::nullopt, &temp, &error)) {
    return fallback("cannot keep the thumbnail key: " + error.text);
  }
  // A file that is there but holds no key is replaced; a key another run has just made wins.
  const bool there = StatAt(*held, name, /*follow_links=*/false).has_value();
  if (there) {
    if (!ReplaceWithTemporary(*held, temp, name, &error)) {
      return fallback("cannot keep the thumbnail key: " + error.text);
    }
    return *key;
  }
  switch (RenameNoReplaceAt(*held, temp, name, &error)) {
    case RenameResult::kDone:
      return *key;
    case RenameResult::kTaken:
      RemoveFileAt(*held, temp);
      if (auto other = ReadKey(*held)) return *other;
      return fallback("cannot read the thumbnail key " + held->PathOf(name));
    case RenameResult::kFailed:
      break;
  }
  RemoveFileAt(*held, temp);
  return fallback("cannot keep the thumbnail key: " + error.text);
}

const ThumbnailKey& UserThumbnailKey(std::string* warning) {
  static std::once_flag once;
  static ThumbnailKey key;
  static std::string first_warning;
  std::call_once(once, [] { key = LoadThumbnailKey(UserStateFolder(), &first_warning); });
  if (warning) *warning = first_warning;
  return key;
}

}  // namespace rukt::generator
