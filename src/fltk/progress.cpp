#include "fltk/progress.h"

#include <FL/Fl.H>

#include <algorithm>
#include <string>
#include <utility>

#include "fltk/fltk_canvas.h"
#include "fltk/fonts.h"
#include "fltk/scale.h"
#include "fltk/window.h"
#include "ui/event_log.h"
#include "widgets/painters.h"

namespace rukt::fltk {

namespace {

constexpr double kTickSeconds = 0.05;
using Layout = widgets::ProgressLayout;

class ProgressView : public ShownWindow {
 public:
  ProgressView(std::string folder, std::function<void()> cancel)
      : ShownWindow(Px(Layout::kWidth), Px(Layout::kHeight), "RUK Tolvane"),
        folder_(std::move(folder)),
        cancel_(std::move(cancel)) {
    end();
    callback(CloseBox, this);
    // Above the main window, which still takes input.
    set_non_modal();
  }

  void SetProgress(int done, int total) {
    if (done == done_ && total == total_) return;
    done_ = done;
    total_ = total;
    redraw();
  }

  bool HandleKey() override {
    int key = Fl::event_key();
    if (key == FL_Escape || key == FL_Enter || key == FL_KP_Enter || key == ' ') {
      Cancel();
      return true;
    }
    return false;
  }

  int handle(int event) override {
    const widgets::Rect button = PxRect(widgets::ProgressButton());
    const bool on_button = Fl::event_inside(button.left, button.top, button.width, button.height);
    switch (event) {
      case FL_PUSH:
        if (!on_button || cancelled_) break;
        down_ = true;
        redraw();
        return 1;
      case FL_DRAG:
        if (down_ != on_button && !cancelled_) {
          down_ = on_button;
          redraw();
        }
        return 1;
      case FL_RELEASE:
        if (down_ && on_button) Cancel();
        down_ = false;
        redraw();
        return 1;
      default:
        break;
    }
    return ShownWindow::handle(event);
  }

  void draw() override {
    FltkCanvas canvas;
    widgets::PaintProgress(canvas, {.folder = folder_,
                                    .done = done_,
                                    .total = total_,
                                    .pressed = down_,
                                    .cancelled = cancelled_});
  }

 protected:
  void FirstDrawn() override {
    ui::LogPlace("progress", "Cancel", PxRect(widgets::ProgressButton()));
  }

 private:
  void Cancel() {
    if (cancelled_) return;
    cancelled_ = true;
    redraw();
    // The window stays until the run has stopped; the owner closes it then.
    cancel_();
  }

  static void CloseBox(Fl_Widget*, void* data) { static_cast<ProgressView*>(data)->Cancel(); }

  std::string folder_;  // UTF-8
  std::function<void()> cancel_;
  int done_ = 0;
  int total_ = 0;
  bool down_ = false;
  bool cancelled_ = false;
};

class FltkProgressWindow : public widgets::ProgressWindow {
 public:
  FltkProgressWindow(std::string folder, std::function<void()> cancel)
      : view_(std::move(folder), std::move(cancel)) {
    view_.CentreOnScreen();
    view_.show();
  }
  ~FltkProgressWindow() override { view_.hide(); }
  void SetProgress(int done, int total) override { view_.SetProgress(done, total); }

 private:
  ProgressView view_;
};

}  // namespace

FltkRunDisplay::~FltkRunDisplay() { StopTicks(); }

std::unique_ptr<widgets::ProgressWindow> FltkRunDisplay::ShowProgress(
    std::string_view folder, std::function<void()> cancel) {
  return std::make_unique<FltkProgressWindow>(std::string(folder), std::move(cancel));
}

void FltkRunDisplay::StartTicks(std::function<void()> tick) {
  tick_ = std::move(tick);
  if (!timer_) Fl::add_timeout(kTickSeconds, OnTimer, this);
  timer_ = true;
}

void FltkRunDisplay::StopTicks() {
  tick_ = nullptr;
  if (timer_) Fl::remove_timeout(OnTimer, this);
  timer_ = false;
}

void FltkRunDisplay::OnTimer(void* data) {
  auto* self = static_cast<FltkRunDisplay*>(data);
  // Again first: the tick may open a box, inside which the next ticks must come.
  Fl::repeat_timeout(kTickSeconds, OnTimer, self);
  if (auto tick = self->tick_) tick();
}

}  // namespace rukt::fltk
