#include "widgets/fake_run_display.h"

#include <algorithm>
#include <utility>

namespace rukt::widgets {

namespace {

class RecordedWindow : public ProgressWindow {
 public:
  RecordedWindow(std::shared_ptr<RecordingRunDisplay::Window> window,
                 std::vector<std::string>* trace)
      : window_(std::move(window)), trace_(trace) {}
  ~RecordedWindow() override {
    window_->open = false;
    if (trace_) trace_->push_back("progress closed");
  }
  void SetProgress(int done, int total) override {
    window_->done = done;
    window_->total = total;
  }

 private:
  std::shared_ptr<RecordingRunDisplay::Window> window_;
  std::vector<std::string>* trace_;
};

}  // namespace

std::unique_ptr<ProgressWindow> RecordingRunDisplay::ShowProgress(std::string_view folder,
                                                                  std::function<void()> cancel) {
  auto window = std::make_shared<Window>();
  window->folder = std::string(folder);
  window->cancel = std::move(cancel);
  windows_.push_back(window);
  if (trace) trace->push_back("progress " + window->folder);
  return std::make_unique<RecordedWindow>(window, trace);
}

void RecordingRunDisplay::Tick() {
  // A copy: the tick may stop the ticks.
  if (auto tick = tick_) tick();
}

int RecordingRunDisplay::OpenWindows() const {
  return static_cast<int>(std::count_if(windows_.begin(), windows_.end(),
                                        [](const auto& window) { return window->open; }));
}

}  // namespace rukt::widgets
