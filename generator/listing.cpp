#include "generator/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

#include "generator/files.h"
#include "text/cp932.h"

namespace rukt::generator {
namespace {

constexpr std::array<std::string_view, 7> kStandardExtensions = {"htm",  "html", "txt", "jpg",
                                                                 "jpeg", "gif",  "png"};
#ifdef RUKT_HAVE_WEBP
constexpr std::array<std::string_view, 5> kImageExtensions = {"jpg", "jpeg", "gif", "png", "webp"};
#else
constexpr std::array<std::string_view, 4> kImageExtensions = {"jpg", "jpeg", "gif", "png"};
#endif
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

// Reads up to `size` bytes at the end of `data`; false on a read error.
bool ReadMore(int fd, std::string* data, std::size_t size) {
  std::size_t start = data->size();
  data->resize(start + size);
  std::size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(fd, data->data() + start + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  data->resize(start + got);
  return true;
}

// A page of ours under a name of the run's series: a regular file of its own, never a
// link, that carries our mark. Its size and digest go to `page`. `buffer` is scratch.
bool ReadOwnSeriesPage(int dir_fd, const char* name, unsigned char type, OwnPage* page,
                       std::string* buffer) {
  if (type != DT_REG && type != DT_UNKNOWN) return false;
  // O_NONBLOCK: a FIFO put in the file's place must not hold the run.
  UniqueFd fd(::openat(dir_fd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st;
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Small pages in one read; of a bigger file only the head until it shows the mark.
  constexpr std::size_t kOneRead = 64 * 1024;
  auto size = static_cast<std::size_t>(st.st_size);
  buffer->clear();
  if (!ReadMore(fd.get(), buffer, size <= kOneRead ? size + 1 : kMarkWindow)) return false;
  if (std::string_view(*buffer).substr(0, kMarkWindow).find(kGeneratorMark) ==
      std::string_view::npos) {
    return false;
  }
  if (size > kOneRead && !ReadMore(fd.get(), buffer, size + 1 - buffer->size())) return false;
  page->size = buffer->size();
  page->digest = ContentDigest(*buffer);
  return true;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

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
  return std::any_of(kImageExtensions.begin(), kImageExtensions.end(),
                     [&](std::string_view ext) { return HasExtension(name, ext); });
}

std::uint64_t ContentDigest(std::string_view bytes) { return std::hash<std::string_view>{}(bytes); }

bool IsOwnPage(int dir_fd, const std::string& name) {
  auto prefix = ReadPrefixAt(dir_fd, name, kMarkWindow);
  return prefix && prefix->find(kGeneratorMark) != std::string::npos;
}

bool IsOwnPage(const std::filesystem::path& path) { return IsOwnPage(AT_FDCWD, path.string()); }

bool ListFolder(const std::filesystem::path& folder, const ListingRules& rules,
                std::vector<Entry>* entries, std::string* error) {
  auto open = Folder::Open(folder, error);
  return open && ListFolder(*open, rules, entries, error);
}

bool ListFolder(const Folder& folder, const ListingRules& rules, std::vector<Entry>* entries,
                std::string* error, SeriesFound* series) {
  // The stream gets a descriptor of its own, so the folder's stays usable.
  int own_fd = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::unique_ptr<DIR, DirCloser> dir(own_fd >= 0 ? fdopendir(own_fd) : nullptr);
  if (!dir) {
    if (own_fd >= 0) ::close(own_fd);
    *error = "cannot read the folder " + folder.path().string() + ": " + std::strerror(errno);
    return false;
  }
  const bool all = text::EqualsIgnoreCase(rules.type_code, "ALL");
  int dir_fd = dirfd(dir.get());
  std::string buffer;
  entries->clear();
  for (;;) {
    errno = 0;  // readdir reports its errors only through errno
    dirent* item = readdir(dir.get());
    if (!item) break;
    std::string_view name = item->d_name;
    if (name.empty() || name[0] == '.') continue;  // hidden, and "." and ".."
    if (text::EqualsIgnoreCase(name, "RUKT.CFG") || text::EqualsIgnoreCase(name, "ruk.exe")) {
      continue;
    }
    if (rules.is_page_name && rules.is_page_name(name)) continue;
    if (rules.is_series_name && rules.is_series_name(name)) {
      OwnPage page;
      if (ReadOwnSeriesPage(dir_fd, item->d_name, item->d_type, &page, &buffer)) {
        page.name = std::string(name);
        if (series) series->own.push_back(std::move(page));
        continue;
      }
      if (series) series->foreign.emplace_back(name);
    }
    bool maybe_folder =
        item->d_type == DT_DIR || item->d_type == DT_LNK || item->d_type == DT_UNKNOWN;
    if (!maybe_folder && !IsListedType(name, rules.type_code)) continue;

    struct stat st;
    if (fstatat(dir_fd, item->d_name, &st, 0) != 0) continue;  // vanished or a broken link
    Entry entry;
    if (S_ISDIR(st.st_mode)) {
      if (!all || name == kThumbnailFolder) continue;
      entry.kind = EntryKind::kFolder;
    } else if (S_ISREG(st.st_mode)) {
      if (!IsListedType(name, rules.type_code)) continue;
      if (IsHtmlName(name) && IsOwnPage(folder.fd(), std::string(name))) continue;
      entry.kind = IsImageName(name) ? EntryKind::kImage : EntryKind::kFile;
    } else {
      continue;  // devices, sockets, pipes
    }
    entry.name = std::string(name);
    entry.size = static_cast<std::uintmax_t>(st.st_size);
    entry.mtime = st.st_mtim;
    entries->push_back(std::move(entry));
  }
  if (errno != 0) {
    *error = "cannot read the folder " + folder.path().string() + ": " + std::strerror(errno);
    return false;
  }
  std::sort(entries->begin(), entries->end(),
            [](const Entry& a, const Entry& b) { return NaturalLess(a.name, b.name); });
  return true;
}

}  // namespace rukt::generator
