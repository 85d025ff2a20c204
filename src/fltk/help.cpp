#include "fltk/help.h"

#include <FL/Fl.H>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fltk/event_log.h"
#include "fltk/fltk_canvas.h"
#include "fltk/fonts.h"
#include "fltk/help_view.h"
#include "fltk/window.h"
#include "help/document.h"
#include "widgets/painters.h"
// After the model's header: fl_draw.H brings in X11, whose KeyPress macro would clash with it.
#include <FL/fl_draw.H>

namespace rukt::fltk {

namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 460;
constexpr int kMargin = 8;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr std::size_t kMaxHelpBytes = 1 << 20;

// 閉じる, a push button of the classic look.
class CloseButton : public Fl_Widget {
 public:
  CloseButton(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
  void draw() override {
    FltkCanvas canvas = FltkCanvas::Unscaled();
    widgets::Rect where{x(), y(), w(), h()};
    canvas.FillRect(where, widgets::kFace);
    widgets::DrawButtonEdge(canvas, where, down_);
    std::string_view caption = "\x95\xc2\x82\xb6\x82\xe9";  // 閉じる
    int text_w = canvas.TextWidth(caption, widgets::FontRole::kNormal);
    int shift = down_ ? 1 : 0;
    canvas.Text(caption, x() + (w() - text_w) / 2 + shift, widgets::TextTop(y(), h()) + shift,
                widgets::FontRole::kNormal, widgets::kWindowText);
    if (Fl::focus() == this) canvas.FocusRect({x() + 4, y() + 4, w() - 8, h() - 8});
  }
  int handle(int event) override {
    switch (event) {
      case FL_PUSH:
        down_ = true;
        redraw();
        return 1;
      case FL_DRAG: {
        bool inside = Fl::event_inside(this) != 0;
        if (inside != down_) {
          down_ = inside;
          redraw();
        }
        return 1;
      }
      case FL_RELEASE:
        if (down_) {
          down_ = false;
          redraw();
          do_callback();
        }
        return 1;
      case FL_FOCUS:
      case FL_UNFOCUS:
        redraw();
        return 1;
      case FL_KEYBOARD:
        if (Fl::event_key() == FL_Enter || Fl::event_key() == ' ') {
          do_callback();
          return 1;
        }
        return 0;
      default:
        return Fl_Widget::handle(event);
    }
  }

 private:
  bool down_ = false;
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
  LogEvent("help " + path);
  if (!window_) {
    window_ = std::make_unique<ShownWindow>(kWidth, kHeight, "RUK Tolvane ヘルプ");
    int button_y = kHeight - kMargin - kButtonHeight;
    view_ = new HelpView(kMargin, kMargin, kWidth - 2 * kMargin, button_y - 2 * kMargin);
    auto* close =
        new CloseButton(kWidth - kMargin - kButtonWidth, button_y, kButtonWidth, kButtonHeight);
    close->callback([](Fl_Widget* button, void*) { button->window()->hide(); });
    window_->resizable(view_);
    window_->size_range(200, 150);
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
