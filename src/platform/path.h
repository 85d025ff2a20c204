#pragma once
// A file or folder name as the system has it: on POSIX the file system's bytes (UTF-8 as a
// rule, but any bytes), on Windows UTF-16, as the wide calls take it. Names are held in it
// from the system to the system and never go through CP932, so a name always stands for the
// entry it came from; the window shows them through Shown().

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace rukt::platform {

#ifdef _WIN32
using NativeChar = wchar_t;
#else
using NativeChar = char;
#endif
using NativeString = std::basic_string<NativeChar>;
using NativeView = std::basic_string_view<NativeChar>;

class Path {
 public:
  Path() = default;
  explicit Path(NativeString native) : native_(std::move(native)) {}
  // A name written as UTF-8 (on POSIX its bytes, as they are).
  static Path FromUtf8(std::string_view utf8);
  // A name the program makes of its own CP932 texts (RUK.EXE, a page name from Edit1): by the
  // generator's rule, a byte with no character, or a lead byte cut off, becomes "_".
  static Path FromCp932(std::string_view cp932);

  const NativeString& Native() const { return native_; }
  bool empty() const { return native_.empty(); }
  // The name for showing, in UTF-8: bytes that are no UTF-8 (a lone surrogate on Windows)
  // become U+FFFD each.
  std::string Shown() const;

  // The two texts one after the other ("/S " and a folder).
  Path operator+(const Path& more) const { return Path(native_ + more.native_); }
  // The path with a delimiter unless it is empty or already ends with one, then `name`.
  Path Join(const Path& name, char delimiter) const;
  // True when it ends with the delimiter, as only a root does ("/", "C:\").
  bool EndsWith(char delimiter) const {
    return !native_.empty() && native_.back() == static_cast<NativeChar>(delimiter);
  }
  // Equal but for ASCII letter case, as the old file system compares names.
  bool EqualsIgnoreCase(const Path& other) const;

  bool operator==(const Path&) const = default;
  auto operator<=>(const Path&) const = default;

 private:
  NativeString native_;
};

// Length in bytes of the UTF-8 character at `pos`: 1 for a byte that starts no whole one.
std::size_t Utf8CharLength(std::string_view text, std::size_t pos);
// `text` with every byte that is no part of a UTF-8 character as U+FFFD.
std::string ValidUtf8(std::string_view text);

}  // namespace rukt::platform
