#include "ui/run_watcher.h"

#include <algorithm>
#include <utility>

#include "ui/event_log.h"

namespace rukt::ui {

WatchedRun::WatchedRun(std::unique_ptr<platform::Process> process, platform::Path folder,
                       std::int64_t started)
    : process_(std::move(process)), folder_(std::move(folder)), started_(started) {}

run::RunOutcome WatchedRun::Outcome() const {
  return run::OutcomeOf(report_, end_.value_or(platform::ProcessEnd{0, true}), cancel_asked_);
}

void WatchedRun::Cancel() {
  if (Ended()) return;
  cancel_asked_ = true;
  process_->Cancel();
}

void WatchedRun::Poll(std::int64_t now) {
  if (Ended()) return;
  const int done = report_.done;
  const int total = report_.total;
  reader_.Feed(process_->ReadChannel(), report_);
  if (!exit_ && (exit_ = process_->Ended())) exit_seen_ = now;
  if (exit_) {
    // What was written just before the end arrives after it: the run is judged only on the
    // whole channel.
    reader_.Feed(process_->ReadChannel(), report_);
    if (process_->ChannelClosed() || now - exit_seen_ >= kChannelWaitMs) end_ = exit_;
  }
  if (window_ && (report_.done != done || report_.total != total))
    window_->SetProgress(report_.done, report_.total);
  if (end_) LogRunEnded(*end_);
}

RunWatcher::RunWatcher(platform::Platform& platform, widgets::Dialogs& dialogs,
                       widgets::RunDisplay& display, std::string title)
    : platform_(platform), dialogs_(dialogs), display_(display), title_(std::move(title)) {}

RunWatcher::~RunWatcher() {
  if (ticking_) display_.StopTicks();
}

std::shared_ptr<WatchedRun> RunWatcher::Watch(std::unique_ptr<platform::Process> process,
                                              platform::Path folder) {
  auto run =
      std::make_shared<WatchedRun>(std::move(process), std::move(folder), platform_.Milliseconds());
  runs_.push_back(run);
  LogRunStarted(run->folder_);
  if (!ticking_) {
    ticking_ = true;
    display_.StartTicks([this] { Tick(); });
  }
  return run;
}

void RunWatcher::OpenWhenWritten(const std::shared_ptr<WatchedRun>& run,
                                 std::function<void(Opening)> open) {
  if (!run) {
    open(Opening{});
  } else if (run->presented_) {
    if (run::PageWritten(run->Outcome())) open(run->OpeningOf(false));
  } else {
    // Once is enough, however often the user asks meanwhile.
    run->open_after_ = std::move(open);
    run->waited_on_ = true;
  }
}

void RunWatcher::Tick() {
  const std::int64_t now = platform_.Milliseconds();
  for (const auto& run : runs_) run->Poll(now);
  // Inside a box of our own the loop goes on ticking: drain, but show nothing more.
  if (holds_ > 0 || presenting_) return;
  presenting_ = true;
  ShowProgressWindows();
  for (;;) {
    auto ended =
        std::find_if(runs_.begin(), runs_.end(), [](const auto& run) { return run->Ended(); });
    if (ended == runs_.end()) break;
    std::shared_ptr<WatchedRun> run = *ended;
    runs_.erase(ended);
    Present(*run);
  }
  presenting_ = false;
  if (runs_.empty() && ticking_) {
    ticking_ = false;
    display_.StopTicks();
  }
}

void RunWatcher::ShowProgressWindows() {
  const std::int64_t now = platform_.Milliseconds();
  for (const auto& run : runs_) {
    if (run->window_ || run->Ended()) continue;
    if (!run->waited_on_ && now - run->started_ < kProgressDelayMs) continue;
    std::weak_ptr<WatchedRun> weak = run;
    run->window_ = display_.ShowProgress(run->folder_.Shown(), [weak] {
      if (auto watched = weak.lock()) watched->Cancel();
    });
    run->window_->SetProgress(run->report_.done, run->report_.total);
  }
}

void RunWatcher::Present(WatchedRun& run) {
  run.window_.reset();
  run.presented_ = true;
  const run::RunOutcome outcome = run.Outcome();
  const std::string text =
      run::OutcomeText(outcome, run.report_, run.end_.value_or(platform::ProcessEnd{0, true}));
  if (!text.empty()) {
    dialogs_.NamesMessage(
        text, title_,
        run::PageWritten(outcome) ? widgets::DialogIcon::kNone : widgets::DialogIcon::kStop);
  }
  if (run::PageWritten(outcome) && run.open_after_)
    std::exchange(run.open_after_, nullptr)(run.OpeningOf(true));
  LogRunDone(outcome);
}

}  // namespace rukt::ui
