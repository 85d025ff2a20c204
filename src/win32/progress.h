#pragma once
// The run's progress window, a window of our own beside the main one, and the event loop's
// ticks that drain the run's channel (a thread timer, dispatched by every message loop,
// the message boxes' too).

#include <functional>
#include <memory>
#include <string_view>

#include "widgets/services.h"

namespace rukt::win32 {

class Fonts;

class Win32RunDisplay : public widgets::RunDisplay {
 public:
  explicit Win32RunDisplay(const Fonts& fonts) : fonts_(fonts) {}
  ~Win32RunDisplay() override;
  std::unique_ptr<widgets::ProgressWindow> ShowProgress(std::string_view folder,
                                                        std::function<void()> cancel) override;
  void StartTicks(std::function<void()> tick) override;
  void StopTicks() override;

 private:
  const Fonts& fonts_;
  std::function<void()> tick_;
  unsigned long long timer_ = 0;  // UINT_PTR
};

}  // namespace rukt::win32
