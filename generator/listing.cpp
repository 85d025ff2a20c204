#include "generator/listing.h"

#include <algorithm>
#include <array>
#include <functional>

#include "generator/files.h"
#include "generator/image.h"
#include "protocol/pages.h"
#include "text/cp932.h"

namespace rukt::generator {
namespace {

constexpr std::array<std::string_view, 7> kStandardExtensions = {"htm",  "html", "txt", "jpg",
                                                                 "jpeg", "gif",  "png"};
constexpr std::size_t kMarkWindow = 1024;

bool IsListedType(std::string_view name, std::string_view type_code) {
  if (type_code.empty()) {
    return std::any_of(kStandardExtensions.begin(), kStandardExtensions.end(),
                       [&](std::string_view ext) { return HasExtension(name, ext); });
  }
  if (text::EqualsIgnoreCase(type_code, "ALL")) return true;
  if (text::EqualsIgnoreCase(type_code, "GRA")) return IsImageName(name);
  return HasExtension(name, type_code);
}

// A page of ours under a name of the run's series: a regular file of its own, never a
// link, that carries our mark. Its size and digest go to `page`.
bool ReadOwnSeriesPage(const Folder& folder, const FolderItem& item, OwnPage* page) {
  if (item.hint != FolderItem::Hint::kFile && item.hint != FolderItem::Hint::kUnknown) {
    return false;
  }
  std::string ignored;
  FileStamp stamp;
  UniqueFd fd = OpenRegularAt(folder, item.name, &ignored, &stamp, false);
  if (!fd) return false;
  ContentDigester digester;
  std::uint64_t size = 0;
  switch (ReadOwnPage(fd.get(), kMaxOwnPageBytes, [&](std::string_view piece) {
    digester.Add(piece);
    size += piece.size();
  })) {
    case OwnPageRead::kRead:
      page->size = static_cast<std::size_t>(size);
      page->digest = digester.Value();
      return true;
    case OwnPageRead::kTooLarge:
      page->size = static_cast<std::size_t>(stamp.size);
      page->digest.reset();
      return true;
    case OwnPageRead::kNotOurs:
    case OwnPageRead::kUnreadable:
      break;
  }
  return false;
}

}  // namespace

bool HasExtension(std::string_view name, std::string_view extension) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  return text::EqualsIgnoreCase(name.substr(dot + 1), extension);
}

bool IsImageName(std::string_view name) {
  const auto& extensions = ImageExtensions();
  return std::any_of(extensions.begin(), extensions.end(),
                     [&](std::string_view ext) { return HasExtension(name, ext); });
}

std::uint64_t ContentDigest(std::string_view bytes) {
  ContentDigester digester;
  digester.Add(bytes);
  return digester.Value();
}

void ContentDigester::Mix(std::uint64_t word) {
  state_ = (state_ ^ word) * 0x9E3779B97F4A7C15ull;
  state_ ^= state_ >> 32;
}

void ContentDigester::Add(std::string_view bytes) {
  auto byte = [&](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(bytes[i])}; };
  std::size_t i = 0;
  // Words are read byte by byte, so that the digest is the same on every system.
  for (; i < bytes.size() && length_ % 8 != 0; ++i, ++length_) {
    tail_ |= byte(i) << (8 * (length_ % 8));
    if (length_ % 8 == 7) {
      Mix(tail_);
      tail_ = 0;
    }
  }
  for (; i + 8 <= bytes.size(); i += 8, length_ += 8) {
    std::uint64_t word = 0;
    for (std::size_t k = 0; k < 8; ++k) word |= byte(i + k) << (8 * k);
    Mix(word);
  }
  for (; i < bytes.size(); ++i, ++length_) tail_ |= byte(i) << (8 * (length_ % 8));
}

std::uint64_t ContentDigester::Value() const {
  ContentDigester end = *this;
  end.Mix(end.tail_ ^ (length_ << 3));
  // The finaliser of SplitMix64: every bit of the state reaches every bit of the value.
  std::uint64_t value = end.state_;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

OwnPageRead ReadOwnPage(int fd, std::uint64_t limit,
                        const std::function<void(std::string_view)>& take) {
  std::string ignored;
  auto stamp = StampOf(fd, &ignored);
  if (!stamp) return OwnPageRead::kUnreadable;
  const bool too_large = stamp->size > limit;
  // A small page costs a buffer of its own size, a large one a piece at a time.
  std::string buffer(too_large ? kMarkWindow
                               : static_cast<std::size_t>(std::clamp<std::uint64_t>(
                                     stamp->size + 1, kMarkWindow, kOwnPagePiece)),
                     '\0');
  std::uint64_t offset = 0;
  auto fill = [&]() -> std::int64_t {
    std::size_t got = 0;
    while (got < buffer.size()) {
      std::int64_t n = ReadAt(fd, buffer.data() + got, buffer.size() - got, offset + got);
      if (n < 0) return -1;
      if (n == 0) break;
      got += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(got);
  };
  std::int64_t got = fill();
  if (got < 0) return OwnPageRead::kUnreadable;
  std::string_view head(buffer.data(),
                        std::min<std::size_t>(static_cast<std::size_t>(got), kMarkWindow));
  if (head.find(kGeneratorMark) == std::string_view::npos) return OwnPageRead::kNotOurs;
  if (too_large) return OwnPageRead::kTooLarge;
  while (got > 0) {
    offset += static_cast<std::uint64_t>(got);
    if (offset > limit) return OwnPageRead::kTooLarge;
    take(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    if (static_cast<std::size_t>(got) < buffer.size()) break;
    got = fill();
    if (got < 0) return OwnPageRead::kUnreadable;
  }
  return OwnPageRead::kRead;
}

bool IsOwnPage(const Folder& folder, const std::string& name) {
  auto prefix = ReadPrefixAt(folder, name, kMarkWindow);
  return prefix && prefix->find(kGeneratorMark) != std::string::npos;
}

bool IsOwnPage(const std::filesystem::path& path) {
  auto prefix = ReadPrefix(path, kMarkWindow);
  return prefix && prefix->find(kGeneratorMark) != std::string::npos;
}

bool IsOwnPageFile(int fd) {
  auto prefix = ReadPrefix(fd, kMarkWindow);
  return prefix && prefix->find(kGeneratorMark) != std::string::npos;
}

bool ListFolder(const std::filesystem::path& folder, const ListingRules& rules,
                std::vector<Entry>* entries, SystemError* error) {
  auto open = Folder::Open(folder, error);
  return open && ListFolder(*open, rules, entries, error);
}

bool ListFolder(const Folder& folder, const ListingRules& rules, std::vector<Entry>* entries,
                SystemError* error, SeriesFound* series) {
  std::vector<FolderItem> items;
  if (!ReadFolder(folder, &items, error)) return false;
  const bool all = text::EqualsIgnoreCase(rules.type_code, "ALL");
  struct Listed {
    int group;
    std::uint64_t head[2];  // the key's first bytes, which decide most comparisons alone
    std::string key;
    Entry entry;
  };
  std::vector<Listed> listed;
  for (FolderItem& item : items) {
    std::string_view name = item.name;
    if (name.empty() || name[0] == '.') {  // hidden
      if (series && IsTemporaryName(name) && item.hint != FolderItem::Hint::kLink) {
        series->temporary.push_back(std::move(item.name));
      }
      continue;
    }
    if (text::EqualsIgnoreCase(name, "RUKT.CFG") || text::EqualsIgnoreCase(name, "ruk.exe")) {
      continue;
    }
    if (rules.is_page_name && rules.is_page_name(name)) continue;
    if (rules.is_series_name && rules.is_series_name(name)) {
      OwnPage page;
      if (ReadOwnSeriesPage(folder, item, &page)) {
        page.name = std::string(name);
        if (series) series->own.push_back(std::move(page));
        continue;
      }
      if (series) series->foreign.emplace_back(name);
    }
    using Hint = FolderItem::Hint;
    if (item.hint == Hint::kOther) continue;  // devices, sockets, pipes
    if (item.hint == Hint::kFolder && (!all || name == kThumbnailFolder)) continue;
    if (item.hint == Hint::kFile && !IsListedType(name, rules.type_code)) continue;

    Entry entry;
    // The directory entry tells a file from a folder; a link or an entry of no known kind
    // is looked at, and so is any entry whose size or time the pages need.
    const bool known = item.hint == Hint::kFile || item.hint == Hint::kFolder;
    const bool image = IsImageName(name);
    FileKind kind = item.hint == Hint::kFolder ? FileKind::kFolder : FileKind::kRegular;
    const bool stamped = image ? rules.stamp_images : rules.stamp_others;
    if (!known || stamped) {
      auto status = StatAt(folder, item.name);
      if (!status) continue;  // vanished or a broken link
      kind = status->kind;
      entry.size = status->stamp.size;
      entry.mtime_ns = status->stamp.mtime_ns;
    }
    if (kind == FileKind::kFolder) {
      if (!all || name == kThumbnailFolder) continue;
      entry.kind = EntryKind::kFolder;
    } else if (kind == FileKind::kRegular) {
      if (!IsListedType(name, rules.type_code)) continue;
      // Every page of ours ends in the one extension the runs write: only those are read.
      if (name.ends_with(protocol::kPageExtension) && IsOwnPage(folder, item.name)) continue;
      entry.kind = image ? EntryKind::kImage : EntryKind::kFile;
    } else {
      continue;
    }
    if (!stamped) entry.size = 0, entry.mtime_ns = 0;
    entry.name = std::move(item.name);
    const int group = rules.group ? rules.group(entry) : 0;
    std::string key = NaturalKey(entry.name);
    Listed one{group, {0, 0}, std::move(key), std::move(entry)};
    for (std::size_t i = 0; i < 16; ++i) {
      std::uint64_t byte = i < one.key.size() ? static_cast<unsigned char>(one.key[i]) : 0;
      one.head[i / 8] = (one.head[i / 8] << 8) | byte;
    }
    listed.push_back(std::move(one));
  }
  // One sort, of places rather than of the entries themselves.
  std::vector<std::uint32_t> order(listed.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  std::sort(order.begin(), order.end(), [&](std::uint32_t i, std::uint32_t j) {
    const Listed& a = listed[i];
    const Listed& b = listed[j];
    if (a.group != b.group) return a.group < b.group;
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    if (int c = a.key.compare(b.key); c != 0) return c < 0;
    return a.entry.name < b.entry.name;
  });
  entries->clear();
  entries->reserve(listed.size());
  for (std::uint32_t i : order) entries->push_back(std::move(listed[i].entry));
  return true;
}

}  // namespace rukt::generator
