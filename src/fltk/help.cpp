#include "fltk/help.h"

#include <FL/Fl.H>

#include "fltk/fltk_canvas.h"
#include "fltk/fonts.h"
#include "fltk/help_view.h"
#include "fltk/scale.h"
#include "fltk/view_parts.h"
#include "fltk/window.h"
#include "help/document.h"
#include "ui/event_log.h"
#include "widgets/help_pane.h"
#include "widgets/painters.h"

namespace rukt::fltk {

namespace {

using Layout = widgets::HelpWindowLayout;

// A push button as the window's are.
class CloseButton : public Fl_Widget {
 public:
  CloseButton() : Fl_Widget(0, 0, 0, 0) {}
  void draw() override {
    if (!placed_) ui::LogPlace("help", "Close", {x(), y(), w(), h()});
    placed_ = true;
    FltkCanvas canvas;
    bool down = clicks_.Down();
    widgets::PaintPushButton(canvas, Layout::kCloseCaption, LayoutOf(*this),
                             {.focused = Fl::focus() == this, .pressed = down, .framed = down});
  }
  int handle(int event) override {
    if (IsMouse(event)) {
      if (clicks_.Handle(event, *this, true)) do_callback();
      return 1;
    }
    if (event == FL_FOCUS || event == FL_UNFOCUS) {
      redraw();
      return 1;
    }
    if (event == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == ' ')) {
      do_callback();
      return 1;
    }
    return Fl_Widget::handle(event);
  }

 private:
  ClickTracker clicks_;
  bool placed_ = false;
};

}  // namespace

FltkHelp::FltkHelp() = default;
FltkHelp::~FltkHelp() = default;

bool FltkHelp::Help(const platform::Path& help_file, widgets::HelpCommand command,
                    const std::string&) {
  if (command == widgets::HelpCommand::kMacro) return true;
  if (!window_) {
    // Laid out at 96 DPI and scaled, as the main window is.
    window_ = std::make_unique<ShownWindow>(Px(Layout::kClient.width), Px(Layout::kClient.height),
                                            "RUK Tolvane ヘルプ");
    view_ = new HelpView(0, 0, 0, 0);
    Place(*view_, Layout::kPane);
    auto* close = new CloseButton;
    Place(*close, Layout::kClose);
    close->callback([](Fl_Widget* button, void*) { button->window()->hide(); });
    window_->resizable(view_);
    window_->size_range(Px(200), Px(150));
    window_->end();
    window_->CentreOnScreen();
  }
  view_->SetBlocks(widgets::LoadHelp(help_file));
  window_->show();
  Fl::focus(view_);
  return true;
}

void FltkHelp::Hide() {
  if (window_) window_->hide();
}

}  // namespace rukt::fltk
