#include "generator/listing.h"

#include <algorithm>
#include <array>
#include <functional>

#include "generator/files.h"
#include "generator/image.h"
#include "text/cp932.h"

namespace rukt::generator {
namespace {

constexpr std::array<std::string_view, 7> kStandardExtensions = {"htm",  "html", "txt", "jpg",
                                                                 "jpeg", "gif",  "png"};
constexpr std::size_t kMarkWindow = 1024;

unsigned char Fold(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// -1, 0, 1 by natural order; equal only for names that differ in nothing but case and
// leading zeros, which the caller then orders by bytes.
int NaturalCompare(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[j]);
    if (IsDigit(ca) && IsDigit(cb)) {
      std::size_t i_end = i;
      std::size_t j_end = j;
      while (i_end < a.size() && IsDigit(static_cast<unsigned char>(a[i_end]))) ++i_end;
      while (j_end < b.size() && IsDigit(static_cast<unsigned char>(b[j_end]))) ++j_end;
      std::string_view da = a.substr(i, i_end - i);
      std::string_view db = b.substr(j, j_end - j);
      da.remove_prefix(std::min(da.find_first_not_of('0'), da.size()));
      db.remove_prefix(std::min(db.find_first_not_of('0'), db.size()));
      if (da.size() != db.size()) return da.size() < db.size() ? -1 : 1;
      if (int c = da.compare(db); c != 0) return c < 0 ? -1 : 1;
      i = i_end;
      j = j_end;
      continue;
    }
    ca = Fold(ca);
    cb = Fold(cb);
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool IsListedType(std::string_view name, std::string_view type_code) {
  if (type_code.empty()) {
    return std::any_of(kStandardExtensions.begin(), kStandardExtensions.end(),
                       [&](std::string_view ext) { return HasExtension(name, ext); });
  }
  if (text::EqualsIgnoreCase(type_code, "ALL")) return true;
  if (text::EqualsIgnoreCase(type_code, "GRA")) return IsImageName(name);
  return HasExtension(name, type_code);
}

bool IsHtmlName(std::string_view name) {
  return HasExtension(name, "htm") || HasExtension(name, "html");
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

bool NaturalLess(std::string_view a, std::string_view b) {
  int c = NaturalCompare(a, b);
  if (c != 0) return c < 0;
  return a < b;
}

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
  entries->clear();
  for (const FolderItem& item : items) {
    std::string_view name = item.name;
    if (name.empty() || name[0] == '.') continue;  // hidden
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
    bool maybe_folder =
        item.hint == Hint::kFolder || item.hint == Hint::kLink || item.hint == Hint::kUnknown;
    if (!maybe_folder && !IsListedType(name, rules.type_code)) continue;

    auto status = StatAt(folder, item.name);
    if (!status) continue;  // vanished or a broken link
    Entry entry;
    if (status->kind == FileKind::kFolder) {
      if (!all || name == kThumbnailFolder) continue;
      entry.kind = EntryKind::kFolder;
    } else if (status->kind == FileKind::kRegular) {
      if (!IsListedType(name, rules.type_code)) continue;
      if (IsHtmlName(name) && IsOwnPage(folder, item.name)) continue;
      entry.kind = IsImageName(name) ? EntryKind::kImage : EntryKind::kFile;
    } else {
      continue;  // devices, sockets, pipes
    }
    entry.name = item.name;
    entry.size = status->stamp.size;
    entry.mtime_ns = status->stamp.mtime_ns;
    entries->push_back(std::move(entry));
  }
  std::sort(entries->begin(), entries->end(),
            [](const Entry& a, const Entry& b) { return NaturalLess(a.name, b.name); });
  return true;
}

}  // namespace rukt::generator
