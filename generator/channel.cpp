#include "generator/channel.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "generator/options.h"
#include "protocol/channel.h"

namespace rukt::generator {
namespace {

namespace words = protocol::channel;

// The window redraws its bar at most this often anyway.
constexpr auto kProgressInterval = std::chrono::milliseconds(50);

bool Contains(std::string_view text, std::string_view part) {
  auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  return std::search(text.begin(), text.end(), part.begin(), part.end(),
                     [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

}  // namespace

void Channel::Send(const std::string& line) {
  if (broken_) return;
  if (!write_(line)) broken_ = true;
}

void Channel::Progress(std::size_t done, std::size_t total) {
  std::lock_guard lock(mutex_);
  auto now = std::chrono::steady_clock::now();
  if (last_progress_) {
    if (*last_progress_ == std::pair(done, total)) return;
    bool edge = done == 0 || done == total || last_progress_->second != total;
    if (!edge && now - last_progress_time_ < kProgressInterval) return;
  }
  last_progress_ = std::pair(done, total);
  last_progress_time_ = now;
  Send(std::string(words::kProgress) + " " + std::to_string(done) + " " + std::to_string(total) +
       "\n");
}

void Channel::Skipped(std::string_view name, std::string_view cause) {
  std::lock_guard lock(mutex_);
  Send(std::string(words::kSkipped) + " " + MessageText(name) + "\t" + MessageText(cause) + "\n");
}

void Channel::Message(std::string_view text) {
  std::lock_guard lock(mutex_);
  Send(std::string(words::kMessage) + " " + MessageText(text) + "\n");
}

void Channel::Cause(std::string_view cause, std::initializer_list<std::string_view> fields) {
  std::string line = std::string(words::kCause) + " " + MessageText(cause);
  for (std::string_view field : fields) line += "\t" + MessageText(field);
  std::lock_guard lock(mutex_);
  Send(line + "\n");
}

void Channel::End(int code) {
  std::lock_guard lock(mutex_);
  Send(std::string(words::kEnd) + " " + std::to_string(code) + "\n");
}

std::string JapaneseCause(std::string_view english) {
  struct Cause {
    std::string_view english;
    std::string_view japanese;
  };
  // The first that matches; the decoders' own words for a damaged file are too many to
  // list, so whatever is left is taken for one.
  static constexpr Cause kCauses[] = {
      {"online only", "オンラインだけにあるファイルです（このディスクにはありません）"},
      {"permission denied", "読む権限がありません"},
      {"access is denied", "読む権限がありません"},
      {"no such file", "ファイルがなくなりました"},
      {"cannot find the file", "ファイルがなくなりました"},
      {"not a regular file", "普通のファイルではありません"},
      {"not an image this program reads", "このプログラムが読める形式の画像ではありません"},
      {"animated webp", "動く WebP は読めません"},
      {"colour profile", "色のプロファイルの表が大きすぎて読めません"},
      {"too large", "画像が大きすぎます"},
      {"mib allowed", "画像が大きすぎて読むメモリーが足りません"},
      {"not enough memory", "メモリーが足りません"},
      {"thumbnail", "サムネイルを作れません"},
      {"cannot create", "サムネイルを書き込めません"},
      {"cannot write", "サムネイルを書き込めません"},
      {"cannot replace", "サムネイルを書き込めません"},
      {"cannot set the time", "サムネイルを書き込めません"},
      {"cannot read", "ファイルを読めません"},
  };
  for (const Cause& cause : kCauses) {
    if (Contains(english, cause.english)) return std::string(cause.japanese);
  }
  return "画像が壊れています";
}

}  // namespace rukt::generator
