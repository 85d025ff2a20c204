#pragma once
// Watches the generator runs the window started: drains their channels on the event loop's
// ticks, shows a progress window for a run that takes a while, and once a run has ended
// closes that window, tells how it went in a box and, when asked, opens its page. It starts
// nothing itself and never waits: everything happens on a tick.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "run/run_report.h"
#include "widgets/services.h"

namespace rukt::ui {

// A run is shown in a progress window once it has gone on this long.
inline constexpr std::int64_t kProgressDelayMs = 500;
// A program the run left behind may hold the channel open after the run's end; the run is
// judged this long after its end at the latest.
inline constexpr std::int64_t kChannelWaitMs = 2000;

class WatchedRun;

class RunWatcher {
 public:
  RunWatcher(platform::Platform& platform, widgets::Dialogs& dialogs, widgets::RunDisplay& display,
             std::string title);
  ~RunWatcher();
  RunWatcher(const RunWatcher&) = delete;
  RunWatcher& operator=(const RunWatcher&) = delete;

  // Starts watching a run just started in `folder`.
  std::shared_ptr<WatchedRun> Watch(std::unique_ptr<platform::Process> process,
                                    platform::Path folder);

  // While a hold is alive no new window of the watcher appears (the run sequence's dialogs
  // come first); the channels are still drained.
  class Hold {
   public:
    explicit Hold(RunWatcher& watcher) : watcher_(watcher) { ++watcher_.holds_; }
    ~Hold() { --watcher_.holds_; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    RunWatcher& watcher_;
  };

  // How the page is opened: whether its run was waited for (the working directory may have
  // moved since the run began), and whether the generator said it wrote the page (one that
  // does not report on the channel only ended with code 0, and may have written none).
  struct Opening {
    bool waited = false;
    bool reported = true;
  };

  // Runs `open` once `run` has ended with its page written, at once when it already has, and
  // never when it has not. Without a run (the Start launched nothing) `open` runs at once.
  // A run still going is shown in its progress window meanwhile.
  void OpenWhenWritten(const std::shared_ptr<WatchedRun>& run, std::function<void(Opening)> open);

  // One tick of the event loop.
  void Tick();

 private:
  void ShowProgressWindows();
  void Present(WatchedRun& run);

  platform::Platform& platform_;
  widgets::Dialogs& dialogs_;
  widgets::RunDisplay& display_;
  std::string title_;
  std::vector<std::shared_ptr<WatchedRun>> runs_;  // not yet presented
  int holds_ = 0;
  bool presenting_ = false;
  bool ticking_ = false;
};

// One run as the watcher sees it.
class WatchedRun {
 public:
  WatchedRun(std::unique_ptr<platform::Process> process, platform::Path folder,
             std::int64_t started);

  bool Ended() const { return end_.has_value(); }
  // Where it runs.
  const platform::Path& Folder() const { return folder_; }
  // Valid once ended.
  run::RunOutcome Outcome() const;
  const run::RunReport& Report() const { return report_; }
  void Cancel();

 private:
  friend class RunWatcher;
  // Reads what arrived and notes the end once the channel is read to its end.
  void Poll(std::int64_t now);
  RunWatcher::Opening OpeningOf(bool waited) const {
    return {waited, report_.end_code.has_value()};
  }

  std::unique_ptr<platform::Process> process_;
  platform::Path folder_;
  std::int64_t started_;
  run::ChannelReader reader_;
  run::RunReport report_;
  std::optional<platform::ProcessEnd> exit_;  // the process's end, seen at exit_seen_
  std::int64_t exit_seen_ = 0;
  std::optional<platform::ProcessEnd> end_;  // the run's, once its channel is read
  bool cancel_asked_ = false;
  bool presented_ = false;
  bool waited_on_ = false;
  std::function<void(RunWatcher::Opening)> open_after_;
  std::unique_ptr<widgets::ProgressWindow> window_;
};

}  // namespace rukt::ui
