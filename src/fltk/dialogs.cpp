#include "fltk/dialogs.h"

#include <FL/Fl.H>

#include <algorithm>
#include <string>
#include <vector>

#include "fltk/event_log.h"
#include "fltk/fltk_canvas.h"
#include "fltk/fonts.h"
#include "fltk/scale.h"
#include "fltk/window.h"
#include "widgets/painters.h"
// After the model's header: fl_draw.H brings in X11, whose KeyPress macro would clash with it.
#include <FL/fl_draw.H>

namespace rukt::fltk {

namespace {

using widgets::DialogIcon;
using widgets::FontRole;

constexpr int kLineHeight = 15;
constexpr int kClosedByBox = -1;

// The box is laid out in layout pixels, as the Windows one, and scaled when it is made.
int Width(std::string_view cp932) { return FltkCanvas().TextWidth(cp932, FontRole::kNormal); }
int NameWidth(std::string_view utf8) { return FltkCanvas().NameWidth(utf8, FontRole::kNormal); }

class DialogWindow;

class DialogButton : public Fl_Widget {
 public:
  DialogButton(const widgets::Rect& box, std::string_view caption, int index, DialogWindow& owner)
      : Fl_Widget(0, 0, 0, 0),
        box_(box),
        caption_(caption),
        key_(widgets::ParseAccelerator(caption).key),
        index_(index),
        owner_(owner) {
    const widgets::Rect r = PxRect(box);
    resize(r.left, r.top, r.width, r.height);
  }
  char Key() const { return key_; }
  int handle(int event) override;
  void draw() override;

 private:
  widgets::Rect box_;    // in layout pixels
  std::string caption_;  // CP932, with its accelerator mark
  char key_;
  int index_;
  DialogWindow& owner_;
  bool down_ = false;
};

class DialogWindow : public ShownWindow {
 public:
  // `utf8`: the text holds names and is UTF-8, not CP932.
  DialogWindow(std::string_view text, std::string caption, DialogIcon icon,
               const std::vector<std::string_view>& buttons, int escape_index, bool utf8)
      : ShownWindow(100, 100, std::move(caption)), icon_(icon), escape_index_(escape_index) {
    std::vector<int> widths;
    for (std::string_view button : buttons)
      widths.push_back(Width(widgets::ParseAccelerator(button).text));
    int max_text = std::max(200, Layout(Fl::w()) * 5 / 8 - 60);
    layout_ = widgets::LayoutDialog(text, icon != DialogIcon::kNone, widths,
                                    LayoutCeil(TextWidthUTF8(CaptionUTF8(), FontRole::kNormal)),
                                    max_text, kLineHeight, utf8 ? NameWidth : Width, utf8);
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
  // A button pressed takes the focus, as the form's buttons do.
  void FocusButton(int index) {
    focused_ = index;
    for (DialogButton* button : buttons_) button->redraw();
  }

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
    FltkCanvas canvas;
    widgets::PaintDialog(canvas, layout_, icon_);
    draw_children();
  }

 private:
  static void CloseBox(Fl_Widget*, void* data) {
    auto* window = static_cast<DialogWindow*>(data);
    // FLTK also calls this for Esc when no one took the key.
    bool escape =
        Fl::event_key() == FL_Escape && (Fl::event() == FL_KEYBOARD || Fl::event() == FL_SHORTCUT);
    window->Finish(escape ? window->escape_index_ : kClosedByBox);
  }

  widgets::DialogLayout layout_;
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
      owner_.FocusButton(index_);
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
  FltkCanvas canvas;
  widgets::PaintDialogButton(canvas, caption_, box_, owner_.IsFocused(index_), down_);
}

const char* AnswerWord(int result, int count) {
  if (result == kClosedByBox) return "closed";
  if (count == 1) return "ok";
  return result == 0 ? "yes" : "no";
}

int ShowDialog(std::string_view text, std::string_view caption_cp932, DialogIcon icon,
               const std::vector<std::string_view>& buttons, int escape_index, bool utf8 = false) {
  std::string caption = DisplayText(caption_cp932);
  LogEvent("dialog " + caption + " " + OneLine(utf8 ? std::string(text) : DisplayText(text)));
  DialogWindow window(text, caption, icon, buttons, escape_index, utf8);
  int result = window.Run();
  LogEvent("answer " + caption + " " + AnswerWord(result, static_cast<int>(buttons.size())));
  return result;
}

}  // namespace

void FltkDialogs::Message(std::string_view text, std::string_view caption, DialogIcon icon) {
  ShowDialog(text, caption, icon, {"OK"}, 0);
}

void FltkDialogs::NamesMessage(std::string_view utf8, std::string_view caption, DialogIcon icon) {
  ShowDialog(utf8, caption, icon, {"OK"}, 0, true);
}

widgets::Answer FltkDialogs::Ask(std::string_view text, std::string_view caption, DialogIcon icon) {
  // はい(&Y), いいえ(&N)
  int result =
      ShowDialog(text, caption, icon, {"\x82\xcd\x82\xa2(&Y)", "\x82\xa2\x82\xa2\x82\xa6(&N)"}, 1);
  if (result == 0) return widgets::Answer::kYes;
  if (result == 1) return widgets::Answer::kNo;
  return widgets::Answer::kClosed;
}

namespace {

DialogIcon BoxIcon(std::string_view name) {
  for (DialogIcon icon : {DialogIcon::kStop, DialogIcon::kExclamation, DialogIcon::kQuestion}) {
    if (name == widgets::DialogIconName(icon)) return icon;
  }
  return DialogIcon::kNone;
}

}  // namespace

bool IsBoxIcon(std::string_view name) { return BoxIcon(name) != DialogIcon::kNone; }

bool DrawBoxIcon(std::string_view name, int x, int y) {
  DialogIcon icon = BoxIcon(name);
  switch (icon) {
    case DialogIcon::kNone:
      return false;
    case DialogIcon::kStop:
      fl_color(0xFF000000);
      fl_pie(x, y, Px(32), Px(32), 0, 360);
      fl_color(0x80000000);
      fl_arc(x, y, Px(32), Px(32), 0, 360);
      fl_color(FlColour(widgets::kWindow));
      fl_line_style(FL_SOLID | FL_CAP_SQUARE, Px(4));
      fl_line(x + Px(11), y + Px(11), x + Px(20), y + Px(20));
      fl_line(x + Px(20), y + Px(11), x + Px(11), y + Px(20));
      fl_line_style(0);
      break;
    case DialogIcon::kExclamation:
      fl_color(0xFFFF0000);
      fl_polygon(x + Px(16), y + Px(1), x + Px(31), y + Px(29), x + Px(1), y + Px(29));
      fl_color(FlColour(widgets::kFrame));
      fl_loop(x + Px(16), y + Px(1), x + Px(31), y + Px(29), x + Px(1), y + Px(29));
      fl_rectf(x + Px(14), y + Px(9), Px(4), Px(12));
      fl_rectf(x + Px(14), y + Px(23), Px(4), Px(3));
      break;
    case DialogIcon::kQuestion:
      // A white speech balloon with a blue question mark.
      fl_color(FlColour(widgets::kWindow));
      fl_pie(x + Px(1), y + Px(1), Px(30), Px(24), 0, 360);
      fl_polygon(x + Px(8), y + Px(20), x + Px(15), y + Px(23), x + Px(6), y + Px(31));
      fl_color(FlColour(widgets::kFrame));
      fl_arc(x + Px(1), y + Px(1), Px(30), Px(24), 0, 360);
      fl_line(x + Px(8), y + Px(21), x + Px(6), y + Px(31));
      fl_line(x + Px(6), y + Px(31), x + Px(15), y + Px(24));
      fl_color(0x0000FF00);
      fl_font(FL_HELVETICA_BOLD, Px(20));
      fl_draw("?", 1, x + Px(16) - static_cast<int>(fl_width("?")) / 2, y + Px(21));
      break;
  }
  return true;
}

}  // namespace rukt::fltk
