#pragma once
// What a run tells the window that started it, one line at a time: progress, the files it
// could not read, its messages (in Japanese) and its exit status. The window reads the
// lines as they come; when it is gone the run goes on as if nobody listened.

#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/channel.h"

namespace rukt::generator {

// The window names the channel and, on Windows, the cancel event in these variables.
using protocol::kCancelVariable;
using protocol::kChannelVariable;

class Channel {
 public:
  // Writes one whole line ("\n" included); false once the reader is gone.
  using LineWriter = std::function<bool(std::string_view line)>;
  explicit Channel(LineWriter write) : write_(std::move(write)) {}

  // The channel the environment names; nullopt when there is none or it cannot be opened.
  static std::optional<Channel> FromEnvironment();

  // `done` of `total` images; the first, the last and a change of total always go, the
  // others at most about twenty a second. Safe from any thread.
  void Progress(std::size_t done, std::size_t total);
  void Skipped(std::string_view name, std::string_view cause);
  void Message(std::string_view text);
  // A cause of protocol/channel.h and its fields, which the window words.
  void Cause(std::string_view cause, std::initializer_list<std::string_view> fields);
  void End(int code);

 private:
  void Send(const std::string& line);

  LineWriter write_;
  bool broken_ = false;
  std::mutex mutex_;
  std::optional<std::pair<std::size_t, std::size_t>> last_progress_;
  std::chrono::steady_clock::time_point last_progress_time_;
};

// A Japanese cause for the reason (in English) an image could not be read.
std::string JapaneseCause(std::string_view english);

// From here on a cancel (SIGTERM, or the event the environment names) is noted, not fatal.
void WatchForCancel();
// True once the run was asked to stop.
bool CancelAsked();

}  // namespace rukt::generator
