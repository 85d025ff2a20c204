#pragma once
// A fresh temporary folder per test, removed afterwards. Names are joined with the system's
// own delimiter.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

namespace rukt::testing {

inline const std::string kDelimiter(1,
                                    static_cast<char>(std::filesystem::path::preferred_separator));

// Names in tests are UTF-8 on every system; a narrow path on Windows would be read in the
// ANSI code page instead.
inline std::filesystem::path Utf8Path(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string Utf8String(const std::filesystem::path& path) {
  std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

// A folder made new in the system's temporary folder, named `stem` and a random number.
// Never a folder that was already there: it would be someone else's, or left by an earlier
// process (Wine gives a new process the id of one that just ended, so ids make no name).
// Empty when none could be made.
inline std::filesystem::path NewTempFolder(const std::filesystem::path& stem) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate = base / stem;
    candidate += "-" + std::to_string(random() % 1000000000);
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) return candidate;
  }
  return {};
}

class TempDir {
 public:
  TempDir() {
    const std::filesystem::path made = NewTempFolder("rukt-test");
    if (!made.empty()) path_ = Utf8String(made);
  }
  ~TempDir() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::permissions(Utf8Path(path_), std::filesystem::perms::all, ignored);
    std::filesystem::remove_all(Utf8Path(path_), ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path_; }
  // Names may be written with "/"; they come back with the system's delimiter.
  std::string operator/(const std::string& name) const {
    return Utf8String(Utf8Path(path_) / Utf8Path(name).make_preferred());
  }

  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(Utf8Path(*this / name), std::ios::binary) << content;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Utf8Path(*this / name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string path_;
};

// Restores the working directory when it goes out of scope.
class CwdGuard {
 public:
  CwdGuard() : saved_(std::filesystem::current_path()) {}
  std::string Saved() const { return saved_.string(); }
  ~CwdGuard() {
    std::error_code ignored;
    std::filesystem::current_path(saved_, ignored);
  }

 private:
  std::filesystem::path saved_;
};

}  // namespace rukt::testing
