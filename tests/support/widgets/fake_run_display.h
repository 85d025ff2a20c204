#pragma once
// A recording stand-in for the progress windows and the event loop's ticks in tests: a test
// calls Tick() where the loop would.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/services.h"

namespace rukt::widgets {

class RecordingRunDisplay : public RunDisplay {
 public:
  struct Window {
    std::string folder;
    int done = -1;  // -1: no progress set yet
    int total = -1;
    bool open = true;
    std::function<void()> cancel;
  };

  std::unique_ptr<ProgressWindow> ShowProgress(std::string_view folder,
                                               std::function<void()> cancel) override;
  void StartTicks(std::function<void()> tick) override { tick_ = std::move(tick); }
  void StopTicks() override { tick_ = nullptr; }

  bool Ticking() const { return static_cast<bool>(tick_); }
  // One tick of the loop, when ticks are on.
  void Tick();
  // Windows ever shown, in order; those still open have `open`.
  const std::vector<std::shared_ptr<Window>>& Windows() const { return windows_; }
  int OpenWindows() const;

  // When set, showing and closing a window are written here ("progress " and the folder,
  // "progress closed"), in one order with the dialogs and launches.
  std::vector<std::string>* trace = nullptr;

 private:
  std::function<void()> tick_;
  std::vector<std::shared_ptr<Window>> windows_;
};

}  // namespace rukt::widgets
