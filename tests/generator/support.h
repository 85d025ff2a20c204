#pragma once
// Fixtures and page-reading helpers shared by the generator tests.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "generator/files.h"
#include "generator/generator.h"
#include "generator/image.h"

namespace rukt::generator::testing {

// Joins texts and numbers. Plain "literal" + std::string trips a false -Wrestrict in
// GCC 12 at -O2.
template <class... Parts>
std::string Cat(const Parts&... parts) {
  std::string out;
  auto add = [&out](const auto& part) {
    if constexpr (std::is_arithmetic_v<std::decay_t<decltype(part)>>) {
      out += std::to_string(part);
    } else {
      out += part;
    }
  };
  (add(parts), ...);
  return out;
}

// A fresh folder per test, removed afterwards.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / PathOfUtf8(name); }

 private:
  std::filesystem::path path_;
};

void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& path);
// The decoded absolute link a page gives for `path`: file:///a/b, or file:///C:/a/b for
// C:\a\b; and back.
std::string FileUrl(const std::filesystem::path& path);
std::filesystem::path PathOfFileUrl(std::string_view url);

// False for a name the system's files cannot have (on Windows: < > : " / \ | ? *, control
// characters, bytes that are not UTF-8).
bool SystemTakesName(std::string_view name);

// `head`, then zeros that take no room on the disk, to `size` bytes in all.
void WriteSparseFile(const std::filesystem::path& path, std::string_view head, std::uint64_t size);

// Sets a file's modification time to `seconds` since 1970.
void SetModificationTime(const std::filesystem::path& path, std::int64_t seconds);
// The generator's stamp of a file.
FileStamp StampOfPath(const std::filesystem::path& path);

// Every regular file below `folder`, by relative path, with its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder);

// Quadrants: top left red, top right green, bottom left blue, bottom right white.
Image QuadrantImage(int width, int height, int channels = 3);
std::array<std::uint8_t, 4> PixelAt(const Image& image, int x, int y);

// A JPEG with an EXIF orientation tag (none when orientation is 0).
std::string JpegBytes(const Image& image, int orientation = 0);
// Frames of `width` x `height`, each of one palette colour (r, g, b); `transparent_first`
// makes the first frame's left half transparent.
std::string GifBytes(int width, int height, const std::vector<std::array<std::uint8_t, 3>>& frames,
                     bool transparent_first = false);
// A PNG signature and IHDR only, declaring any size.
std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height);

Image DecodeFile(const std::filesystem::path& path);

struct RunOutcome {
  int exit_code = -1;
  std::string errors;
};
// Parses `args` as the command line and runs in `folder`.
RunOutcome RunGenerator(const std::filesystem::path& folder, const std::vector<std::string>& args,
                        const RunHooks& hooks = {});
// Runs `args` (a run with thumbnails or viewing images) with progress shown; `during` runs at
// the first message, after the listing and before the pages.
RunOutcome RunWithProgress(const std::filesystem::path& folder, std::function<void()> during,
                           const std::vector<std::string>& args = {"Index", "/P20", "/R"});

// A symbolic link at `link` to `target` (which must exist), a relative path with "/"
// between its parts. Under Wine, which makes no links of its own, a Unix link; false when
// the system made none.
bool MakeLink(const std::filesystem::path& link, std::string_view target);

// The targets of a page's plain links (not the navigation's), percent-decoded.
std::multiset<std::string> Hrefs(const std::string& html);

// Starts `program` in `folder` as a process of its own, with `args` (UTF-8) after its name.
struct Finished {
  int exit_code = -1;
  std::string out;
  std::string err;
};
Finished StartProgram(const std::filesystem::path& program, const std::filesystem::path& folder,
                      const std::vector<std::string>& args);

// Sets a variable of this process's environment, which the programs it starts inherit;
// nullptr removes it.
void SetVariable(const char* name, const std::filesystem::path* value);

// StartProgram as the window starts the generator, with a run channel named in the
// environment. `on_line` sees each line (without "\n") as it comes and says what next;
// without it the channel is closed as soon as the program has it, before any line.
enum class Reply { kGoOn, kCancel, kStopReading };
struct ChannelRun {
  Finished finished;  // exit_code -1 when the process did not exit by itself
  std::vector<std::string> lines;
};
ChannelRun StartWithChannel(const std::filesystem::path& program,
                            const std::filesystem::path& folder,
                            const std::vector<std::string>& args,
                            const std::function<Reply(const std::string& line)>& on_line);

// A tag found in a page: attributes with entities decoded, and the raw text up to the
// first matching end tag.
struct Tag {
  std::map<std::string, std::string> attributes;
  std::string inner;
  bool HasClass(std::string_view name) const;
  std::string Get(const std::string& name) const;
};
std::vector<Tag> FindTags(std::string_view html, std::string_view name);
std::vector<Tag> FindTagsWithClass(std::string_view html, std::string_view name,
                                   std::string_view css_class);
std::string DecodeEntities(std::string_view text);
std::string StripTags(std::string_view html);
std::string PercentDecode(std::string_view text);
bool IsValidUTF8(std::string_view text);

}  // namespace rukt::generator::testing
