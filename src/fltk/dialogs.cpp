#include "fltk/dialogs.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <string>
#include <vector>

#include "fltk/dialog_layout.h"
#include "fltk/draw.h"
#include "fltk/event_log.h"
#include "fltk/fonts.h"
#include "fltk/scale.h"
#include "fltk/window.h"

namespace rukt::fltk {

namespace {

using widgets::DialogIcon;
using widgets::FontRole;

constexpr int kLineHeight = 15;
constexpr int kClosedByBox = -1;

int Width(std::string_view text) { return TextWidthUTF8(text, FontRole::kNormal); }
// The box is laid out in layout pixels, as the Windows one, and scaled when it is made.
int LayoutWidth(std::string_view text) { return LayoutCeil(Width(text)); }

class DialogWindow;

class DialogButton : public Fl_Widget {
 public:
  DialogButton(const Box& box, std::string_view caption, int index, DialogWindow& owner)
      : Fl_Widget(Px(box.x), Px(box.y), Px(box.x + box.w) - Px(box.x),
                  Px(box.y + box.h) - Px(box.y)),
        accelerator_(ParseAccelerator(caption)),
        index_(index),
        owner_(owner) {}
  char Key() const { return accelerator_.key; }
  int handle(int event) override;
  void draw() override;

 private:
  Accelerator accelerator_;
  int index_;
  DialogWindow& owner_;
  bool down_ = false;
};

class DialogWindow : public ShownWindow {
 public:
  DialogWindow(std::string text, std::string caption, DialogIcon icon,
               const std::vector<std::string_view>& buttons, int escape_index)
      : ShownWindow(100, 100, std::move(caption)), icon_(icon), escape_index_(escape_index) {
    std::vector<int> widths;
    for (std::string_view button : buttons) {
      widths.push_back(LayoutWidth(ParseAccelerator(button).text));
    }
    int max_text = std::max(200, Layout(Fl::w()) * 5 / 8 - 60);
    layout_ = LayoutDialog(text, icon != DialogIcon::kNone, widths, LayoutWidth(CaptionUTF8()),
                           max_text, kLineHeight, LayoutWidth);
    size(Px(layout_.width), Px(layout_.height));
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      buttons_.push_back(
          new DialogButton(layout_.buttons[i], buttons[i], static_cast<int>(i), *this));
    }
    end();
    callback(CloseBox, this);
  }

  // The index of the button that ended it, or kClosedByBox.
  int Run() {
    CentreOnScreen();
    set_modal();
    show();
    while (!done_ && shown()) Fl::wait();
    hide();
    return result_;
  }

  void Finish(int result) {
    result_ = result;
    done_ = true;
  }
  bool IsFocused(int index) const { return focused_ == index; }

  bool HandleKey() override {
    int count = static_cast<int>(buttons_.size());
    int key = Fl::event_key();
    bool shift = Fl::event_state() & FL_SHIFT;
    if (key == FL_Escape) {
      Finish(escape_index_);
    } else if (key == FL_Enter || key == FL_KP_Enter || key == ' ') {
      Finish(focused_);
    } else if (key == FL_Tab || key == FL_Left || key == FL_Right || key == FL_Up ||
               key == FL_Down) {
      bool back = key == FL_Left || key == FL_Up || (key == FL_Tab && shift);
      focused_ = (focused_ + (back ? count - 1 : 1)) % count;
      for (DialogButton* button : buttons_) button->redraw();
    } else {
      const char* typed = Fl::event_text();
      if (Fl::event_length() != 1) return false;
      char c =
          typed[0] >= 'A' && typed[0] <= 'Z' ? static_cast<char>(typed[0] - 'A' + 'a') : typed[0];
      for (int i = 0; i < count; ++i) {
        if (buttons_[static_cast<std::size_t>(i)]->Key() != 0 &&
            buttons_[static_cast<std::size_t>(i)]->Key() == c) {
          Finish(i);
          return true;
        }
      }
      return false;
    }
    return true;
  }

  void draw() override {
    Fl_Double_Window::draw();
    if (layout_.icon.w > 0) DrawDialogIcon(icon_, Px(layout_.icon.x), Px(layout_.icon.y));
    for (std::size_t i = 0; i < layout_.lines.size(); ++i) {
      DrawText(layout_.lines[i], Px(layout_.text_x),
               Px(layout_.text_y + static_cast<int>(i) * layout_.line_height), FontRole::kNormal,
               kWindowText, true);
    }
  }

 private:
  static void CloseBox(Fl_Widget*, void* data) {
    auto* window = static_cast<DialogWindow*>(data);
    // FLTK also calls this for Esc when no one took the key.
    bool escape =
        Fl::event_key() == FL_Escape && (Fl::event() == FL_KEYBOARD || Fl::event() == FL_SHORTCUT);
    window->Finish(escape ? window->escape_index_ : kClosedByBox);
  }

  DialogLayout layout_;
  DialogIcon icon_;
  int escape_index_;
  std::vector<DialogButton*> buttons_;  // owned by the window
  int focused_ = 0;                     // the default button has the focus
  int result_ = kClosedByBox;
  bool done_ = false;
};

int DialogButton::handle(int event) {
  switch (event) {
    case FL_PUSH:
      down_ = true;
      redraw();
      return 1;
    case FL_DRAG:
      if (down_ != Fl::event_inside(this)) {
        down_ = !down_;
        redraw();
      }
      return 1;
    case FL_RELEASE:
      if (down_ && Fl::event_inside(this)) owner_.Finish(index_);
      down_ = false;
      redraw();
      return 1;
    default:
      return 0;
  }
}

void DialogButton::draw() {
  bool focused = owner_.IsFocused(index_);
  FillRect(x(), y(), w(), h(), kFace);
  if (focused) {
    fl_color(kFrame);
    fl_rect(x(), y(), w(), h());
  }
  if (down_) {
    fl_color(kShadow);
    fl_rect(x() + 1, y() + 1, w() - 2, h() - 2);
  } else {
    int inset = focused ? 1 : 0;
    DrawButtonEdge(x() + inset, y() + inset, w() - 2 * inset, h() - 2 * inset, false);
  }
  int shift = down_ ? 1 : 0;
  const std::string& text = accelerator_.text;
  int text_x = x() + (w() - Width(text)) / 2 + shift;
  int top = y() + (h() - Px(12)) / 2 + shift;
  DrawText(text, text_x, top, FontRole::kNormal, kWindowText, true);
  if (accelerator_.underline != std::string::npos) {
    int from = text_x + Width(std::string_view(text).substr(0, accelerator_.underline));
    int to = text_x + Width(std::string_view(text).substr(
                          0, accelerator_.underline + accelerator_.underline_length));
    fl_color(kWindowText);
    fl_xyline(from, top + Px(11), to - 1);
  }
  if (focused) DrawFocusRect(x() + Px(4), y() + Px(4), w() - 2 * Px(4), h() - 2 * Px(4));
}

const char* AnswerWord(int result, int count) {
  if (result == kClosedByBox) return "closed";
  if (count == 1) return "ok";
  return result == 0 ? "yes" : "no";
}

int ShowDialog(std::string_view text_cp932, std::string_view caption_cp932, DialogIcon icon,
               const std::vector<std::string_view>& buttons, int escape_index) {
  std::string text = DisplayText(text_cp932);
  std::string caption = DisplayText(caption_cp932);
  LogEvent("dialog " + caption + " " + OneLine(text));
  DialogWindow window(text, caption, icon, buttons, escape_index);
  int result = window.Run();
  LogEvent("answer " + caption + " " + AnswerWord(result, static_cast<int>(buttons.size())));
  return result;
}

}  // namespace

void FltkDialogs::Message(std::string_view text, std::string_view caption, DialogIcon icon) {
  ShowDialog(text, caption, icon, {"OK"}, 0);
}

widgets::Answer FltkDialogs::Ask(std::string_view text, std::string_view caption, DialogIcon icon) {
  int result = ShowDialog(text, caption, icon, {"はい(&Y)", "いいえ(&N)"}, 1);
  if (result == 0) return widgets::Answer::kYes;
  if (result == 1) return widgets::Answer::kNo;
  return widgets::Answer::kClosed;
}

void DrawDialogIcon(DialogIcon icon, int x, int y) {
  switch (icon) {
    case DialogIcon::kNone:
      return;
    case DialogIcon::kStop:
      fl_color(0xFF000000);
      fl_pie(x, y, Px(32), Px(32), 0, 360);
      fl_color(0x80000000);
      fl_arc(x, y, Px(32), Px(32), 0, 360);
      fl_color(kWindow);
      fl_line_style(FL_SOLID | FL_CAP_SQUARE, Px(4));
      fl_line(x + Px(11), y + Px(11), x + Px(20), y + Px(20));
      fl_line(x + Px(20), y + Px(11), x + Px(11), y + Px(20));
      fl_line_style(0);
      return;
    case DialogIcon::kExclamation:
      fl_color(0xFFFF0000);
      fl_polygon(x + Px(16), y + Px(1), x + Px(31), y + Px(29), x + Px(1), y + Px(29));
      fl_color(kFrame);
      fl_loop(x + Px(16), y + Px(1), x + Px(31), y + Px(29), x + Px(1), y + Px(29));
      fl_rectf(x + Px(14), y + Px(9), Px(4), Px(12));
      fl_rectf(x + Px(14), y + Px(23), Px(4), Px(3));
      return;
    case DialogIcon::kQuestion:
      // A white speech balloon with a blue question mark.
      fl_color(kWindow);
      fl_pie(x + Px(1), y + Px(1), Px(30), Px(24), 0, 360);
      fl_polygon(x + Px(8), y + Px(20), x + Px(15), y + Px(23), x + Px(6), y + Px(31));
      fl_color(kFrame);
      fl_arc(x + Px(1), y + Px(1), Px(30), Px(24), 0, 360);
      fl_line(x + Px(8), y + Px(21), x + Px(6), y + Px(31));
      fl_line(x + Px(6), y + Px(31), x + Px(15), y + Px(24));
      fl_color(0x0000FF00);
      fl_font(FL_HELVETICA_BOLD, Px(20));
      fl_draw("?", 1, x + Px(16) - static_cast<int>(fl_width("?")) / 2, y + Px(21));
      return;
  }
}

}  // namespace rukt::fltk
