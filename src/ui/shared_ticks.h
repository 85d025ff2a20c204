#pragma once
// The event loop's ticks for two: the run watcher's, through the RunDisplay it is given, and
// the window's own (the drive box's labels coming in). The loop ticks while either wants it.

#include <functional>
#include <memory>
#include <string_view>

#include "widgets/services.h"

namespace rukt::ui {

class SharedTicks : public widgets::RunDisplay {
 public:
  explicit SharedTicks(widgets::RunDisplay& display) : display_(display) {}
  ~SharedTicks() override;
  SharedTicks(const SharedTicks&) = delete;
  SharedTicks& operator=(const SharedTicks&) = delete;

  std::unique_ptr<widgets::ProgressWindow> ShowProgress(std::string_view folder,
                                                        std::function<void()> cancel) override {
    return display_.ShowProgress(folder, std::move(cancel));
  }
  void StartTicks(std::function<void()> tick) override;
  void StopTicks() override;

  // The window's own ticks, beside the watcher's.
  void StartOwnTicks(std::function<void()> tick);
  void StopOwnTicks();

 private:
  void Follow();
  void Tick();

  widgets::RunDisplay& display_;
  std::function<void()> runs_tick_;
  std::function<void()> own_tick_;
  bool ticking_ = false;
};

}  // namespace rukt::ui
