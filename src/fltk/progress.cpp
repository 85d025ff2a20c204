#include "fltk/progress.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>
#include <utility>

#include "fltk/draw.h"
#include "fltk/event_log.h"
#include "fltk/fonts.h"
#include "fltk/scale.h"
#include "fltk/window.h"

namespace rukt::fltk {

namespace {

using widgets::FontRole;

constexpr double kTickSeconds = 0.05;
using Layout = widgets::ProgressLayout;
constexpr int kWidth = Layout::kWidth;
constexpr int kHeight = Layout::kHeight;
constexpr int kMargin = Layout::kMargin;
constexpr int kBarTop = Layout::kBarTop;
constexpr int kBarHeight = Layout::kBarHeight;
constexpr int kButtonWidth = Layout::kButtonWidth;
constexpr int kButtonHeight = Layout::kButtonHeight;
constexpr const char* kCancel = "キャンセル";

int Width(std::string_view text) { return TextWidthUTF8(text, FontRole::kNormal); }

// A place in layout pixels on the screen, its edges scaled.
struct Area {
  int left, top, width, height;
};
Area Scaled(int left, int top, int width, int height) {
  return {Px(left), Px(top), Px(left + width) - Px(left), Px(top + height) - Px(top)};
}

// The folder as it fits: its end counts most, so a long path loses its start.
std::string Fitted(std::string text, int width) {
  if (Width(text) <= width) return text;
  const std::string dots = "...";
  while (!text.empty() && Width(dots + text) > width) {
    std::size_t cut = 1;
    while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
    text.erase(0, cut);
  }
  return dots + text;
}

class ProgressView : public ShownWindow {
 public:
  ProgressView(std::string folder, std::function<void()> cancel)
      : ShownWindow(Px(kWidth), Px(kHeight), "RUK Tolvane"),
        folder_(Fitted(std::move(folder), Px(kWidth - kMargin) - Px(kMargin))),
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
    LogEvent("progress " + Text());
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
    const Area button = Button();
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
    FillRect(0, 0, w(), h(), kFace);
    DrawText(folder_, Px(kMargin), Px(kMargin), FontRole::kNormal, kWindowText, true);
    DrawBar();
    DrawButton();
  }

 private:
  // Drawn in the screen's pixels from the layout's, scaled.
  static Area Button() {
    return Scaled((kWidth - kButtonWidth) / 2, kHeight - kMargin - kButtonHeight, kButtonWidth,
                  kButtonHeight);
  }

  // No count until the run has told one: a generator may never tell.
  std::string Text() const {
    return total_ > 0 ? std::to_string(done_) + " / " + std::to_string(total_) : std::string();
  }

  void Cancel() {
    if (cancelled_) return;
    cancelled_ = true;
    LogEvent("progress cancel");
    redraw();
    // The window stays until the run has stopped; the owner closes it then.
    cancel_();
  }

  void DrawBar() {
    const Area bar = Scaled(kMargin, kBarTop, kWidth - 2 * kMargin, kBarHeight);
    const int x = bar.left;
    const int y = bar.top;
    const int width = bar.width;
    const int bar_height = bar.height;
    DrawBevel(x, y, width, bar_height, kShadow, kHighlight);
    const int inner_x = x + 1;
    const int inner_w = width - 2;
    FillRect(inner_x, y + 1, inner_w, bar_height - 2, kWindow);
    int filled = 0;
    if (total_ > 0)
      filled = static_cast<int>(static_cast<long long>(inner_w) * std::min(done_, total_) / total_);
    FillRect(inner_x, y + 1, filled, bar_height - 2, kNavy);
    const std::string text = Text();
    const int text_x = inner_x + (inner_w - Width(text)) / 2;
    const int top = y + (bar_height - Px(12)) / 2;
    // Black on the empty part, white on the filled one.
    fl_push_clip(inner_x + filled, y + 1, inner_w - filled, bar_height - 2);
    DrawText(text, text_x, top, FontRole::kNormal, kWindowText, true);
    fl_pop_clip();
    fl_push_clip(inner_x, y + 1, filled, bar_height - 2);
    DrawText(text, text_x, top, FontRole::kNormal, kWindow, true);
    fl_pop_clip();
  }

  void DrawButton() {
    const Area button = Button();
    const int x = button.left;
    const int y = button.top;
    const int button_width = button.width;
    const int button_height = button.height;
    FillRect(x, y, button_width, button_height, kFace);
    fl_color(kFrame);
    fl_rect(x, y, button_width, button_height);
    if (down_) {
      fl_color(kShadow);
      fl_rect(x + 1, y + 1, button_width - 2, button_height - 2);
    } else {
      DrawButtonEdge(x + 1, y + 1, button_width - 2, button_height - 2, false);
    }
    const int shift = down_ ? 1 : 0;
    const int text_x = x + (button_width - Width(kCancel)) / 2 + shift;
    DrawText(kCancel, text_x, y + (button_height - Px(12)) / 2 + shift, FontRole::kNormal,
             kWindowText, !cancelled_);
    if (!cancelled_)
      DrawFocusRect(x + Px(4), y + Px(4), button_width - 2 * Px(4), button_height - 2 * Px(4));
  }

  static void CloseBox(Fl_Widget*, void* data) { static_cast<ProgressView*>(data)->Cancel(); }

  std::string folder_;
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
    LogEvent("progress shown");
    view_.CentreOnScreen();
    view_.show();
  }
  ~FltkProgressWindow() override {
    view_.hide();
    LogEvent("progress closed");
  }
  void SetProgress(int done, int total) override { view_.SetProgress(done, total); }

 private:
  ProgressView view_;
};

}  // namespace

FltkRunDisplay::~FltkRunDisplay() { StopTicks(); }

std::unique_ptr<widgets::ProgressWindow> FltkRunDisplay::ShowProgress(
    std::string_view folder, std::function<void()> cancel) {
  return std::make_unique<FltkProgressWindow>(DisplayText(folder), std::move(cancel));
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
