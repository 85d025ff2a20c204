#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "text/cp932_backend.h"

namespace rukt::text::backend {
namespace {

// Opening a converter looks up glibc's module tables each time, and the window converts
// every caption it measures or draws, so each thread keeps its converters open.
class Converters {
 public:
  ~Converters() {
    for (const Entry& entry : entries_) iconv_close(entry.cd);
  }
  iconv_t Get(const char* to, const char* from) {
    for (const Entry& entry : entries_) {
      if (std::strcmp(entry.to, to) == 0 && std::strcmp(entry.from, from) == 0) {
        iconv(entry.cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        return entry.cd;
      }
    }
    iconv_t cd = iconv_open(to, from);
    if (cd != reinterpret_cast<iconv_t>(-1)) entries_.push_back({to, from, cd});
    return cd;
  }

 private:
  struct Entry {
    const char* to;  // literals
    const char* from;
    iconv_t cd;
  };
  std::vector<Entry> entries_;
};

bool Convert(const char* to, const char* from, std::string_view in, std::string& out) {
  thread_local Converters converters;
  iconv_t cd = converters.Get(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  char* in_ptr = const_cast<char*>(in.data());
  std::size_t in_left = in.size();
  char buffer[512];
  for (;;) {
    char* out_ptr = buffer;
    std::size_t out_left = sizeof buffer;
    std::size_t rc = iconv(cd, in_left ? &in_ptr : nullptr, &in_left, &out_ptr, &out_left);
    out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
    if (rc != static_cast<std::size_t>(-1)) {
      if (in_left == 0) {
        // Flush any shift state; CP932 and UTF-8 have none, but keep iconv's contract.
        out_ptr = buffer;
        out_left = sizeof buffer;
        iconv(cd, nullptr, nullptr, &out_ptr, &out_left);
        out.append(buffer, static_cast<std::size_t>(out_ptr - buffer));
        return true;
      }
      continue;
    }
    if (errno != E2BIG) return false;
  }
}

}  // namespace

bool Cp932ToUtf8(std::string_view in, std::string& out) {
  return Convert("UTF-8", "CP932", in, out);
}

bool Utf8ToCp932(std::string_view in, std::string& out) {
  return Convert("CP932", "UTF-8", in, out);
}

}  // namespace rukt::text::backend
