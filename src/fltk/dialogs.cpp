#include "fltk/dialogs.h"

#include <FL/Fl.H>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "fltk/fltk_canvas.h"
#include "fltk/fonts.h"
#include "fltk/scale.h"
#include "fltk/view_parts.h"
#include "fltk/window.h"
#include "ui/event_log.h"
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
  ClickTracker clicks_;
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
                                    LayoutTextWidth(CaptionUTF8(), FontRole::kNormal), max_text,
                                    kLineHeight, utf8 ? NameWidth : Width, utf8);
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
    std::optional<widgets::KeyEvent> key = TranslateKey(true);
    if (!key) return false;
    std::vector<char> keys;
    for (DialogButton* button : buttons_) keys.push_back(button->Key());
    widgets::DialogKeyResult result = widgets::DialogKey(*key, keys, focused_, escape_index_);
    if (result.finish >= 0) Finish(result.finish);
    if (result.focus >= 0) FocusButton(result.focus);
    return result.finish >= 0 || result.focus >= 0;
  }

  void draw() override {
    FltkCanvas canvas;
    widgets::PaintDialog(canvas, layout_, icon_);
    draw_children();
  }

 protected:
  void FirstDrawn() override {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
      const Fl_Widget& b = *buttons_[i];
      ui::LogPlace("dialog", "Button" + std::to_string(i + 1), {b.x(), b.y(), b.w(), b.h()});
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

  widgets::DialogLayout layout_;
  DialogIcon icon_;
  int escape_index_;
  std::vector<DialogButton*> buttons_;  // owned by the window
  int focused_ = 0;                     // the default button has the focus
  int result_ = kClosedByBox;
  bool done_ = false;
};

int DialogButton::handle(int event) {
  if (!IsMouse(event)) return 0;
  if (event == FL_PUSH) owner_.FocusButton(index_);
  if (clicks_.Handle(event, *this, true)) owner_.Finish(index_);
  return 1;
}

void DialogButton::draw() {
  FltkCanvas canvas;
  widgets::PaintDialogButton(canvas, caption_, box_, owner_.IsFocused(index_), clicks_.Down());
}

// `utf8`: the text holds names and is UTF-8, not CP932.
int ShowDialog(std::string_view text, std::string_view caption_cp932, DialogIcon icon,
               const std::vector<std::string_view>& buttons, int escape_index, bool utf8 = false) {
  DialogWindow window(text, DisplayText(caption_cp932), icon, buttons, escape_index, utf8);
  return window.Run();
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
