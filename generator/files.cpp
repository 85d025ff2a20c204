#include "generator/files.h"

#include <algorithm>
#include <random>

namespace rukt::generator {
namespace {

constexpr std::string_view kTemporaryPrefix = ".ruk-";
constexpr std::size_t kTemporaryLetters = 6;

bool IsAlphanumeric(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::optional<std::string> ReadUpTo(int fd, std::size_t limit) {
  std::string data(limit, '\0');
  std::size_t got = 0;
  while (got < limit) {
    std::int64_t n = ReadSome(fd, data.data() + got, limit - got);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  data.resize(got);
  return data;
}

}  // namespace

// ".ruk-" and six letters or digits, as mkstemp would make them; made here because the
// file is created relative to a folder held open.
std::string TemporaryName() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string name(kTemporaryPrefix);
  for (std::size_t i = 0; i < kTemporaryLetters; ++i) {
    name += kLetters[random() % (sizeof kLetters - 1)];
  }
  return name;
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
  if (this != &other) {
    Reset();
    fd_ = other.Release();
  }
  return *this;
}

std::string Folder::PathOf(std::string_view name) const { return Utf8Of(path_ / PathOfUtf8(name)); }

bool IsTemporaryName(std::string_view name) {
  return name.size() == kTemporaryPrefix.size() + kTemporaryLetters &&
         name.starts_with(kTemporaryPrefix) &&
         std::all_of(name.begin() + kTemporaryPrefix.size(), name.end(), IsAlphanumeric);
}

void RemoveTemporaryFiles(const Folder& folder, const OwnFileTest& is_ours) {
  std::vector<FolderItem> items;
  SystemError ignored;
  if (!ReadFolder(folder, &items, &ignored)) return;
  for (const FolderItem& item : items) {
    if (!IsTemporaryName(item.name) || item.hint == FolderItem::Hint::kLink) continue;
    RemoveOwnFileAt(folder, item.name, is_ours);
  }
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data,
                         const std::optional<std::int64_t>& mtime_ns, SystemError* error) {
  std::filesystem::path parent = path.parent_path();
  auto folder = Folder::Open(parent.empty() ? "." : parent, error);
  if (!folder) return false;
  return WriteFileAt(*folder, Utf8Of(path.filename()), data, mtime_ns, error);
}

std::optional<std::string> ReadPrefix(int fd, std::size_t limit) { return ReadUpTo(fd, limit); }

std::optional<std::string> ReadPrefixAt(const Folder& folder, const std::string& name,
                                        std::size_t limit) {
  std::string ignored;
  FileStamp stamp;
  UniqueFd fd = OpenRegularAt(folder, name, &ignored, &stamp);
  if (!fd) return std::nullopt;
  // No read past the end just to find it: a listing reads the heads of many small files.
  return ReadUpTo(fd.get(), static_cast<std::size_t>(std::min<std::uint64_t>(limit, stamp.size)));
}

std::optional<std::string> ReadPrefix(const std::filesystem::path& path, std::size_t limit) {
  std::string ignored;
  UniqueFd fd = OpenRegular(path, &ignored);
  if (!fd) return std::nullopt;
  return ReadUpTo(fd.get(), limit);
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(int fd, std::size_t limit,
                                                       std::string* error) {
  auto stamp = StampOf(fd, error);
  if (!stamp) return std::nullopt;
  if (stamp->size > limit) {
    *error = "file too large";
    return std::nullopt;
  }
  std::vector<std::uint8_t> data(static_cast<std::size_t>(stamp->size));
  std::size_t got = 0;
  while (got < data.size()) {
    std::int64_t n = ReadSome(fd, data.data() + got, data.size() - got);
    if (n < 0) {
      *error = "cannot read the file";
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  data.resize(got);
  return data;
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                       std::size_t limit, std::string* error) {
  UniqueFd fd = OpenRegular(path, error);
  if (!fd) return std::nullopt;
  return ReadWholeFile(fd.get(), limit, error);
}

// The whole file under a temporary name, then in its place at once.
bool WriteFileAt(const Folder& folder, const std::string& name, std::string_view data,
                 const std::optional<std::int64_t>& mtime_ns, SystemError* error) {
  std::string temp;
  return WriteTemporaryAt(folder, name, data, mtime_ns, &temp, error) &&
         ReplaceWithTemporary(folder, temp, name, error);
}

}  // namespace rukt::generator
