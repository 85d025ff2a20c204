#include "fltk/help.h"

#include <FL/Fl.H>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
constexpr std::size_t kMaxHelpBytes = 1 << 20;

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

// The file's bytes when it is a regular file that can be read whole.
bool ReadHelp(const std::string& path, std::string* contents) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  char buffer[8192];
  while (ok) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    contents->append(buffer, static_cast<std::size_t>(n));
    ok = contents->size() <= kMaxHelpBytes;
  }
  close(fd);
  return ok;
}

}  // namespace

FltkHelp::FltkHelp() = default;
FltkHelp::~FltkHelp() = default;

bool FltkHelp::Help(const platform::Path& help_file, widgets::HelpCommand command,
                    const std::string&) {
  if (command == widgets::HelpCommand::kMacro) return true;
  const std::string path = help_file.Shown();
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
  std::string contents;
  view_->SetBlocks(ReadHelp(help_file.Native(), &contents) ? help::ParseHelp(contents)
                                                           : help::MissingHelp(path));
  window_->show();
  Fl::focus(view_);
  return true;
}

void FltkHelp::Hide() {
  if (window_) window_->hide();
}

}  // namespace rukt::fltk
