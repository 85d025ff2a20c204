#pragma once
// The run's progress window, drawn by us like the message boxes, and the event loop's ticks
// that drain the run's channel (a timer, so that it also fires inside a modal box).

#include <functional>
#include <memory>
#include <string_view>

#include "widgets/services.h"

namespace rukt::fltk {

class FltkRunDisplay : public widgets::RunDisplay {
 public:
  ~FltkRunDisplay() override;
  std::unique_ptr<widgets::ProgressWindow> ShowProgress(std::string_view folder,
                                                        std::function<void()> cancel) override;
  void StartTicks(std::function<void()> tick) override;
  void StopTicks() override;

 private:
  static void OnTimer(void* data);
  std::function<void()> tick_;
  bool timer_ = false;
};

}  // namespace rukt::fltk
