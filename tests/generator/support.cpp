#include "support.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <streambuf>
#include <utility>

#include "generator/files.h"
#include "generator/generator.h"

namespace rukt::generator::testing {

TempFolder::TempFolder() {
  std::random_device random;
  std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = base / Cat("ruk-test-", random(), "-", random());
    std::error_code ec;
    if (std::filesystem::create_directory(candidate, ec)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (item.is_regular_file()) {
      files[std::filesystem::relative(item.path(), folder).string()] = ReadBytes(item.path());
    }
  }
  return files;
}

Image QuadrantImage(int width, int height, int channels) {
  Image image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  image.pixels.resize(static_cast<std::size_t>(width * height * channels));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bool right = x >= width / 2;
      bool bottom = y >= height / 2;
      std::array<std::uint8_t, 4> c = !bottom
                                          ? (right ? std::array<std::uint8_t, 4>{0, 255, 0, 255}
                                                   : std::array<std::uint8_t, 4>{255, 0, 0, 255})
                                          : (right ? std::array<std::uint8_t, 4>{255, 255, 255, 255}
                                                   : std::array<std::uint8_t, 4>{0, 0, 255, 255});
      std::copy(c.begin(), c.begin() + channels,
                &image.pixels[static_cast<std::size_t>((y * width + x) * channels)]);
    }
  }
  return image;
}

std::array<std::uint8_t, 4> PixelAt(const Image& image, int x, int y) {
  std::array<std::uint8_t, 4> out{0, 0, 0, 255};
  const std::uint8_t* p =
      &image.pixels[static_cast<std::size_t>((y * image.width + x) * image.channels)];
  for (int c = 0; c < image.channels; ++c) out[static_cast<std::size_t>(c)] = p[c];
  return out;
}

std::string JpegBytes(const Image& image, int orientation) {
  std::string jpeg = EncodeJpeg(image, 95);
  if (orientation == 0) return jpeg;
  // APP1: "Exif\0\0", big-endian TIFF header, IFD0 with one SHORT entry 0x0112.
  std::string tiff = std::string("MM\0\x2A\0\0\0\x08", 8) + std::string("\0\x01", 2) +
                     std::string("\x01\x12\0\x03\0\0\0\x01", 8) +
                     std::string{'\0', static_cast<char>(orientation), '\0', '\0'} +
                     std::string(4, '\0');
  std::string body = std::string("Exif\0\0", 6) + tiff;
  std::size_t length = body.size() + 2;
  std::string segment = std::string("\xFF\xE1", 2) + static_cast<char>(length >> 8) +
                        static_cast<char>(length & 0xFF) + body;
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

namespace {

int WriteToString(GifFileType* gif, const GifByteType* data, int length) {
  static_cast<std::string*>(gif->UserData)
      ->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
  return length;
}

}  // namespace

std::string GifBytes(int width, int height, const std::vector<std::array<std::uint8_t, 3>>& frames,
                     bool transparent_first) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToString, &error);
  EXPECT_NE(gif, nullptr);
  EGifSetGifVersion(gif, true);
  GifColorType colors[4] = {};
  for (std::size_t i = 0; i < frames.size() && i < 3; ++i) {
    colors[i + 1] = {frames[i][0], frames[i][1], frames[i][2]};
  }
  ColorMapObject* map = GifMakeMapObject(4, colors);
  EGifPutScreenDesc(gif, width, height, 2, 0, map);
  for (std::size_t f = 0; f < frames.size(); ++f) {
    bool transparent = transparent_first && f == 0;
    GifByteType control[4] = {static_cast<GifByteType>(transparent ? 1 : 0), 10, 0, 0};
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        line[static_cast<std::size_t>(x)] =
            (transparent && x < width / 2) ? 0 : static_cast<GifPixelType>(f + 1);
      }
      EGifPutLine(gif, line.data(), width);
    }
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  std::string chunk = "IHDR" + be32(width) + be32(height) + std::string("\x08\x02\0\0\0", 5);
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char ch : chunk) {
    crc ^= static_cast<unsigned char>(ch);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + chunk + be32(~crc);
}

Image DecodeFile(const std::filesystem::path& path) {
  std::string error;
  auto data = ReadWholeFile(path, 1 << 28, &error);
  EXPECT_TRUE(data) << path << ": " << error;
  if (!data) return {};
  Decoded decoded;
  NeedFunction full = [](Size stored, int) { return stored; };
  EXPECT_TRUE(DecodeImage(*data, full, &decoded, &error)) << path << ": " << error;
  return decoded.image;
}

RunOutcome RunGenerator(const std::filesystem::path& folder, const std::vector<std::string>& args,
                        const RunHooks& hooks) {
  std::vector<std::string_view> views(args.begin(), args.end());
  ParseResult parsed = ParseArguments(views);
  RunOutcome outcome;
  if (parsed.action != ParseResult::Action::kRun) {
    ADD_FAILURE() << "not a run: " << parsed.error;
    return outcome;
  }
  std::ostringstream errors;
  outcome.exit_code = Run(parsed.options, folder, errors, false, hooks);
  outcome.errors = errors.str();
  return outcome;
}

namespace {

// A message stream that runs `act` once, at the first text written to it, while the run
// that writes there is under way: the progress line comes after the listing and before
// the pages.
class ActOnFirstMessage : public std::streambuf {
 public:
  explicit ActOnFirstMessage(std::function<void()> act) : act_(std::move(act)) {}
  const std::string& text() const { return text_; }

 protected:
  int overflow(int c) override {
    if (c != traits_type::eof()) Take(std::string(1, static_cast<char>(c)));
    return c == traits_type::eof() ? 0 : c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    Take(std::string(s, static_cast<std::size_t>(n)));
    return n;
  }

 private:
  void Take(const std::string& text) {
    text_ += text;
    if (act_) std::exchange(act_, nullptr)();
  }
  std::function<void()> act_;
  std::string text_;
};

}  // namespace

RunOutcome RunWithProgress(const std::filesystem::path& folder, std::function<void()> during,
                           const std::vector<std::string>& args) {
  std::vector<std::string_view> views(args.begin(), args.end());
  ParseResult parsed = ParseArguments(views);
  ActOnFirstMessage messages(std::move(during));
  std::ostream errors(&messages);
  RunOutcome outcome;
  outcome.exit_code = Run(parsed.options, folder, errors, true);
  outcome.errors = messages.text();
  return outcome;
}

std::string FileUrl(const std::filesystem::path& path) {
  std::string text = Utf8Of(path);
  if (text.size() < 2 || text[1] != ':') return "file://" + text;
  std::replace(text.begin(), text.end(), '\\', '/');
  return "file:///" + text;
}

std::filesystem::path PathOfFileUrl(std::string_view url) {
  url.remove_prefix(std::min(url.size(), std::string_view("file://").size()));
  if (url.size() >= 3 && url[2] == ':') url.remove_prefix(1);  // "/C:/..."
  return PathOfUtf8(url);
}

FileStamp StampOfPath(const std::filesystem::path& path) {
  std::string error;
  UniqueFd fd = OpenRegular(path, &error);
  EXPECT_TRUE(fd) << path << ": " << error;
  if (!fd) return {};
  return StampOf(fd.get(), &error).value_or(FileStamp{});
}

std::multiset<std::string> Hrefs(const std::string& html) {
  std::multiset<std::string> out;
  for (const auto& tag : FindTags(html, "a")) {
    std::string href = tag.Get("href");
    if (tag.attributes.count("class") == 0) out.insert(PercentDecode(href));
  }
  return out;
}

bool Tag::HasClass(std::string_view name) const {
  auto it = attributes.find("class");
  if (it == attributes.end()) return false;
  std::istringstream words(it->second);
  std::string word;
  while (words >> word) {
    if (word == name) return true;
  }
  return false;
}

std::string Tag::Get(const std::string& name) const {
  auto it = attributes.find(name);
  return it == attributes.end() ? std::string() : it->second;
}

std::vector<Tag> FindTags(std::string_view html, std::string_view name) {
  std::vector<Tag> tags;
  std::string open = Cat("<", name);
  std::string close = Cat("</", name, ">");
  for (std::size_t pos = html.find(open); pos != std::string_view::npos;
       pos = html.find(open, pos + 1)) {
    std::size_t after = pos + open.size();
    if (after >= html.size() || (html[after] != ' ' && html[after] != '>')) continue;
    Tag tag;
    std::size_t i = after;
    while (i < html.size() && html[i] != '>') {
      if (html[i] == ' ') {
        ++i;
        continue;
      }
      std::size_t eq = html.find('=', i);
      std::size_t gt = html.find('>', i);
      if (eq == std::string_view::npos || eq > gt || html[eq + 1] != '"') {
        i = gt;
        break;
      }
      std::string key(html.substr(i, eq - i));
      std::size_t end = html.find('"', eq + 2);
      tag.attributes[key] = DecodeEntities(html.substr(eq + 2, end - eq - 2));
      i = end + 1;
    }
    std::size_t inner_end = html.find(close, i);
    if (inner_end != std::string_view::npos)
      tag.inner = std::string(html.substr(i + 1, inner_end - i - 1));
    tags.push_back(std::move(tag));
  }
  return tags;
}

std::vector<Tag> FindTagsWithClass(std::string_view html, std::string_view name,
                                   std::string_view css_class) {
  std::vector<Tag> out;
  for (Tag& tag : FindTags(html, name)) {
    if (tag.HasClass(css_class)) out.push_back(std::move(tag));
  }
  return out;
}

std::string DecodeEntities(std::string_view text) {
  static const std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    for (auto [entity, c] : kEntities) {
      if (text.substr(i, entity.size()) == entity) {
        out += c;
        i += entity.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

std::string StripTags(std::string_view html) {
  std::string out;
  bool in_tag = false;
  for (char c : html) {
    if (c == '<') in_tag = true;
    if (!in_tag) out += c;
    if (c == '>') in_tag = false;
  }
  return DecodeEntities(out);
}

std::string PercentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool IsValidUTF8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = c < 0x80             ? 1
                    : (c & 0xE0) == 0xC0 ? 2
                    : (c & 0xF0) == 0xE0 ? 3
                    : (c & 0xF8) == 0xF0 ? 4
                                         : 0;
    if (n == 0 || i + n > text.size() || (n == 2 && c < 0xC2)) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

}  // namespace rukt::generator::testing
