#include "fltk/views.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>

#include "fltk/draw.h"
#include "fltk/fonts.h"
#include "fltk/images.h"
#include "text/cp932.h"

namespace rukt::fltk {

namespace {

using widgets::Control;
using widgets::FontRole;
using widgets::Kind;
using widgets::Rect;

bool SameRect(const Rect& r, const Fl_Widget& w) {
  return r.left == w.x() && r.top == w.y() && r.width == w.w() && r.height == w.h();
}

Rect Intersect(const Rect& a, const Rect& b) {
  int left = std::max(a.left, b.left);
  int top = std::max(a.top, b.top);
  int right = std::min(a.left + a.width, b.left + b.width);
  int bottom = std::min(a.top + a.height, b.top + b.height);
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// Where a text of the window's font starts vertically in a control `h` high at `y`.
int TextTop(int y, int h) { return y + (h - 12) / 2; }

// A view without children.
class LeafView : public Fl_Widget, public View {
 public:
  LeafView(Control& control, ViewHost& host)
      : Fl_Widget(control.ScreenBounds().left, control.ScreenBounds().top,
                  control.ScreenBounds().width, control.ScreenBounds().height),
        View(control, host) {}
  Fl_Widget& Widget() override { return *this; }
  void draw() override {
    PushClip();
    DrawView();
    fl_pop_clip();
  }

 protected:
  virtual void DrawView() = 0;
  std::string Caption() const { return DisplayText(control_.Caption()); }
};

// A push-and-release inside the control, as a button takes a click.
class ClickTracker {
 public:
  // Returns true when the event completed a click.
  bool Handle(int event, Fl_Widget& widget, bool accepts) {
    switch (event) {
      case FL_PUSH:
        pressed_ = accepts && Fl::event_button() == FL_LEFT_MOUSE;
        down_ = pressed_;
        widget.redraw();
        return false;
      case FL_DRAG: {
        bool inside = pressed_ && Fl::event_inside(&widget);
        if (inside != down_) {
          down_ = inside;
          widget.redraw();
        }
        return false;
      }
      case FL_RELEASE: {
        bool clicked = pressed_ && Fl::event_inside(&widget);
        pressed_ = down_ = false;
        widget.redraw();
        return clicked;
      }
      default:
        return false;
    }
  }
  bool Down() const { return down_; }

 private:
  bool pressed_ = false;
  bool down_ = false;
};

bool IsMouse(int event) { return event == FL_PUSH || event == FL_DRAG || event == FL_RELEASE; }

// A label sizes itself to its text in the font we draw with, which may be wider than the
// one the layout was made for; the model's bounds give its place.
class LabelView : public LeafView {
 public:
  LabelView(Control& control, ViewHost& host) : LeafView(control, host) { Fit(); }
  int handle(int) override { return 0; }
  void Sync() override {
    View::Sync();
    Fit();
  }

 protected:
  void DrawView() override {
    auto& label = static_cast<widgets::Label&>(control_);
    FontRole role = label.Font();
    FillRect(x(), y(), w(), h(), role == FontRole::kPath ? FL_BLACK : kFace);
    Fl_Color color = role == FontRole::kPath    ? kAqua
                     : role == FontRole::kTitle ? kNavy
                                                : kWindowText;
    DrawText(Caption(), x(), y(), role, color, control_.Enabled());
  }

 private:
  void Fit() {
    auto& label = static_cast<widgets::Label&>(control_);
    int width = TextWidthUTF8(Caption(), label.Font());
    if (width == w()) return;
    if (Fl_Window* window = this->window()) window->damage(FL_DAMAGE_ALL, x(), y(), w(), h());
    size(width, h());
    redraw();
  }
};

class CheckBoxView : public LeafView {
 public:
  using LeafView::LeafView;
  int handle(int event) override {
    if (!IsMouse(event)) return 0;
    if (clicks_.Handle(event, *this, control_.AcceptsInput())) control_.Click();
    return 1;
  }

 protected:
  void DrawView() override {
    FillRect(x(), y(), w(), h(), kFace);
    bool enabled = control_.Enabled();
    bool checked = static_cast<widgets::CheckBox&>(control_).Checked();
    // A box held down shows the face colour, as the classic look does.
    DrawCheckBox(x(), y() + (h() - 13) / 2, checked, enabled && !clicks_.Down());
    DrawCaptionAndFocus(*this, control_, Caption());
  }

 public:
  static void DrawCaptionAndFocus(Fl_Widget& w, Control& control, const std::string& caption) {
    int text_x = w.x() + 17;
    int top = TextTop(w.y(), w.h());
    DrawText(caption, text_x, top, FontRole::kNormal, kWindowText, control.Enabled());
    if (control.Focused() && !caption.empty()) {
      int width = TextWidthUTF8(caption, FontRole::kNormal);
      DrawFocusRect(text_x - 1, top - 1, std::min(width + 3, w.x() + w.w() - text_x + 1), 14);
    }
  }

 private:
  ClickTracker clicks_;
};

// Radio items and radio buttons. A caption with a run of blanks followed by more text
// (".HTM" after the name box) keeps that trailing part clear of a control lying over the
// blanks, whatever the width of a blank in the font.
class RadioView : public LeafView {
 public:
  using LeafView::LeafView;
  int handle(int event) override {
    if (!IsMouse(event)) return 0;
    if (clicks_.Handle(event, *this, control_.AcceptsInput())) control_.Click();
    return 1;
  }

 protected:
  void DrawView() override {
    FillRect(x(), y(), w(), h(), kFace);
    bool enabled = control_.Enabled();
    DrawRadio(x(), y() + (h() - 12) / 2, Checked(), enabled && !clicks_.Down());
    std::string caption = Caption();
    std::size_t run = caption.find("  ");
    std::size_t tail = run == std::string::npos ? run : caption.find_first_not_of(' ', run);
    if (tail == std::string::npos) {
      CheckBoxView::DrawCaptionAndFocus(*this, control_, caption);
      return;
    }
    std::string head = caption.substr(0, run);
    std::string rest = caption.substr(tail);
    int text_x = x() + 17;
    int top = TextTop(y(), h());
    int head_end = text_x + TextWidthUTF8(head, FontRole::kNormal);
    int tail_x = text_x + TextWidthUTF8(caption.substr(0, tail), FontRole::kNormal);
    int tail_end = tail_x + TextWidthUTF8(rest, FontRole::kNormal);
    for (Control* above : host_.ControlsAbove(control_)) {
      Rect r = above->ScreenBounds();
      if (r.left >= head_end && r.left < tail_end) tail_x = std::max(tail_x, r.left + r.width + 3);
    }
    DrawText(head, text_x, top, FontRole::kNormal, kWindowText, enabled);
    DrawText(rest, tail_x, top, FontRole::kNormal, kWindowText, enabled);
    if (control_.Focused()) DrawFocusRect(text_x - 1, top - 1, head_end - text_x + 3, 14);
  }

 private:
  bool Checked() const {
    if (control_.kind() == Kind::kRadioItem) {
      return static_cast<const widgets::RadioItem&>(control_).Selected();
    }
    return static_cast<const widgets::RadioButton&>(control_).Checked();
  }
  ClickTracker clicks_;
};

class ButtonView : public LeafView {
 public:
  using LeafView::LeafView;
  int handle(int event) override {
    if (!IsMouse(event)) return 0;
    if (event == FL_PUSH) control_.Focus();
    if (clicks_.Handle(event, *this, control_.AcceptsInput())) control_.Click();
    return 1;
  }

 protected:
  void DrawView() override {
    FillRect(x(), y(), w(), h(), kFace);
    bool focused = control_.Focused();
    bool down = clicks_.Down();
    int inset = focused ? 1 : 0;
    if (focused) {
      fl_color(kFrame);
      fl_rect(x(), y(), w(), h());
    }
    if (down && focused) {
      fl_color(kShadow);
      fl_rect(x() + 1, y() + 1, w() - 2, h() - 2);
    } else {
      DrawButtonEdge(x() + inset, y() + inset, w() - 2 * inset, h() - 2 * inset, false);
    }
    int shift = down ? 1 : 0;
    bool enabled = control_.Enabled();
    if (control_.kind() == Kind::kBitButton) {
      const std::string& glyph = static_cast<widgets::BitButton&>(control_).Glyph();
      if (Fl_RGB_Image* image = host_.Images().Glyph(glyph, enabled)) {
        image->draw(x() + (w() - image->w()) / 2 + shift, y() + (h() - image->h()) / 2 + shift);
      }
    } else {
      std::string caption = Caption();
      int width = TextWidthUTF8(caption, FontRole::kNormal);
      DrawText(caption, x() + (w() - width) / 2 + shift, TextTop(y(), h()) + shift,
               FontRole::kNormal, kWindowText, enabled);
    }
    if (focused) {
      int m = w() < 30 ? 3 : 4;
      DrawFocusRect(x() + m, y() + m, w() - 2 * m, h() - 2 * m);
    }
  }

 private:
  ClickTracker clicks_;
};

class ImageView : public LeafView {
 public:
  using LeafView::LeafView;
  int handle(int event) override {
    if (!IsMouse(event)) return 0;
    if (clicks_.Handle(event, *this, control_.AcceptsInput())) control_.Click();
    return 1;
  }

 protected:
  void DrawView() override {
    // The picture is drawn transparent: blend it onto the face, never onto itself.
    FillRect(x(), y(), w(), h(), kFace);
    const std::string& picture = static_cast<widgets::Image&>(control_).Picture();
    if (Fl_RGB_Image* image = host_.Images().Picture(picture)) image->draw(x(), y());
  }

 private:
  ClickTracker clicks_;
};

class UpDownView : public LeafView {
 public:
  using LeafView::LeafView;
  ~UpDownView() override { Fl::remove_timeout(Repeat, this); }

  int handle(int event) override {
    auto& up_down = static_cast<widgets::UpDown&>(control_);
    switch (event) {
      case FL_PUSH:
        if (!up_down.AcceptsInput() || Fl::event_button() != FL_LEFT_MOUSE) return 1;
        held_ = Fl::event_y() < y() + h() / 2 ? 1 : -1;
        redraw();
        up_down.Step(held_);
        Fl::add_timeout(0.4, Repeat, this);
        return 1;
      case FL_DRAG:
        return 1;
      case FL_RELEASE:
        Fl::remove_timeout(Repeat, this);
        held_ = 0;
        redraw();
        return 1;
      default:
        return 0;
    }
  }

 protected:
  void DrawView() override {
    bool enabled = control_.Enabled();
    int half = h() / 2;
    DrawHalf(y(), half, true, enabled);
    DrawHalf(y() + half, h() - half, false, enabled);
  }

 private:
  void DrawHalf(int top, int height, bool up, bool enabled) {
    bool down = held_ == (up ? 1 : -1);
    FillRect(x(), top, w(), height, kFace);
    DrawButtonEdge(x(), top, w(), height, down);
    DrawArrow(x() + (down ? 1 : 0), top + (down ? 1 : 0), w(), height, up, enabled);
  }
  static void Repeat(void* data) {
    auto* view = static_cast<UpDownView*>(data);
    if (view->held_ == 0) return;
    static_cast<widgets::UpDown&>(view->control_).Step(view->held_);
    Fl::repeat_timeout(0.05, Repeat, data);
  }
  int held_ = 0;  // +1 or -1 while a half is held down
};

// Menu labels give '&' and '@' a meaning of their own; doubled, they stand for themselves.
std::string MenuLabel(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&' || c == '@') out += c;
    out += c;
  }
  return out;
}

void DrawDriveIcon(int x, int y) {
  FillRect(x, y + 3, 14, 7, kFace);
  fl_color(kFrame);
  fl_rect(x, y + 3, 14, 7);
  FillRect(x + 10, y + 7, 2, 1, 0x00FF0000);
}

class DriveBoxView : public LeafView {
 public:
  using LeafView::LeafView;
  int handle(int event) override {
    if (!IsMouse(event)) return 0;
    auto& box = static_cast<widgets::DriveBox&>(control_);
    if (event != FL_PUSH || !box.AcceptsInput()) return 1;
    box.Focus();
    const auto& drives = box.Drives();
    if (drives.empty()) return 1;
    std::vector<std::string> labels;
    for (const std::string& drive : drives) labels.push_back(MenuLabel(DisplayText(drive)));
    std::vector<Fl_Menu_Item> items(labels.size() + 1);
    for (std::size_t i = 0; i < labels.size(); ++i) {
      items[i] = Fl_Menu_Item{};
      items[i].text = labels[i].c_str();
      items[i].labelsize_ = 12;
    }
    items.back() = Fl_Menu_Item{};
    const Fl_Menu_Item* current = box.ItemIndex() >= 0 ? &items[box.ItemIndex()] : nullptr;
    dropped_ = true;
    redraw();
    const Fl_Menu_Item* picked = items.front().pulldown(x(), y(), w(), h(), current, nullptr);
    dropped_ = false;
    redraw();
    if (picked) box.Select(static_cast<int>(picked - items.data()));
    return 1;
  }

 protected:
  void DrawView() override {
    auto& box = static_cast<widgets::DriveBox&>(control_);
    FillRect(x(), y(), w(), h(), kWindow);
    fl_color(kFrame);
    fl_rect(x(), y(), w(), h());
    int button_w = 16;
    int bx = x() + w() - 1 - button_w;
    FillRect(bx, y() + 1, button_w, h() - 2, kFace);
    DrawButtonEdge(bx, y() + 1, button_w, h() - 2, dropped_);
    DrawArrow(bx, y() + 1, button_w, h() - 2, false, box.Enabled());
    int index = box.ItemIndex();
    if (index < 0 || index >= static_cast<int>(box.Drives().size())) return;
    std::string text = DisplayText(box.Drives()[static_cast<std::size_t>(index)]);
    DrawDriveIcon(x() + 3, y() + (h() - 13) / 2);
    int text_x = x() + 21;
    int top = TextTop(y(), h());
    int width = TextWidthUTF8(text, FontRole::kNormal);
    fl_push_clip(x() + 1, y() + 1, bx - x() - 1, h() - 2);
    Fl_Color color = kWindowText;
    if (box.Focused()) {
      FillRect(text_x - 2, top - 1, width + 4, 14, kSelection);
      color = kWindow;
    }
    DrawText(text, text_x, top, FontRole::kNormal, color, box.Enabled());
    if (box.Focused()) DrawFocusRect(text_x - 2, top - 1, width + 4, 14);
    fl_pop_clip();
  }

 private:
  bool dropped_ = false;
};

void DrawFolderIcon(int x, int y, bool open) {
  constexpr Fl_Color kYellow = 0xFFFF0000;
  constexpr Fl_Color kOlive = 0x80800000;
  FillRect(x + 1, y, 5, 2, kYellow);
  fl_color(kOlive);
  fl_xyline(x + 1, y, x + 5);
  FillRect(x, y + 2, 14, 9, open ? kOlive : kYellow);
  fl_color(kOlive);
  fl_rect(x, y + 1, 14, 10);
  if (open) {
    fl_color(kYellow);
    fl_polygon(x + 3, y + 4, x + 16, y + 4, x + 13, y + 10, x, y + 10);
    fl_color(kOlive);
    fl_loop(x + 3, y + 4, x + 16, y + 4, x + 13, y + 10, x, y + 10);
  }
}

class FolderListView : public LeafView {
 public:
  using LeafView::LeafView;
  static constexpr int kIndent = 8;
  static constexpr int kBarWidth = 16;

  int handle(int event) override {
    auto& list = List();
    if (event == FL_MOUSEWHEEL) {
      if (list.AcceptsInput()) list.SetTopRow(list.TopRow() + 3 * Fl::event_dy());
      return 1;
    }
    if (!IsMouse(event)) return 0;
    if (!list.AcceptsInput()) return 1;
    int ex = Fl::event_x();
    int ey = Fl::event_y();
    if (event == FL_DRAG) {
      if (thumb_grab_ >= 0) DragThumb(ey);
      return 1;
    }
    if (event == FL_RELEASE) {
      thumb_grab_ = -1;
      return 1;
    }
    if (Fl::event_button() != FL_LEFT_MOUSE) return 1;
    if (HasBar() && ex >= BarX()) {
      PushBar(ey);
      return 1;
    }
    if (Fl::event_clicks() > 0) {
      Fl::event_clicks(0);  // a third press starts a new click
      // The first press already opened its row, which moved the rows under the pointer.
      list.DoubleClick(list.Selected());
      return 1;
    }
    int row = list.TopRow() + (ey - y() - 1) / widgets::FolderList::kRowHeight;
    if (ey <= y() || row >= static_cast<int>(list.Rows().size())) {
      list.Focus();
      return 1;
    }
    list.SelectRow(row);
    return 1;
  }

 protected:
  void DrawView() override {
    auto& list = List();
    FillRect(x(), y(), w(), h(), kWindow);
    fl_color(kFrame);
    fl_rect(x(), y(), w(), h());
    const auto& rows = list.Rows();
    int open_through = -1;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      if (rows[static_cast<std::size_t>(i)].path == list.Folder()) open_through = i;
    }
    int content_w = w() - 2 - (HasBar() ? kBarWidth : 0);
    fl_push_clip(x() + 1, y() + 1, content_w, h() - 2);
    const int row_h = widgets::FolderList::kRowHeight;
    // Only the rows in sight are drawn, however long the list.
    int last = std::min(static_cast<int>(rows.size()), list.TopRow() + (h() - 2) / row_h + 1);
    for (int i = list.TopRow(); i < last; ++i) {
      const auto& row = rows[static_cast<std::size_t>(i)];
      int row_y = y() + 1 + (i - list.TopRow()) * row_h;
      int fx = x() + 3 + row.depth * kIndent;
      DrawFolderIcon(fx, row_y + 2, i <= open_through);
      std::string label = DisplayText(row.label);
      int text_x = fx + 19;
      int top = row_y + 2;
      Fl_Color color = kWindowText;
      if (i == list.Selected()) {
        int width = TextWidthUTF8(label, FontRole::kNormal);
        FillRect(text_x - 2, row_y + 1, width + 4, 14, kSelection);
        color = kWindow;
        if (list.Focused()) DrawFocusRect(text_x - 2, row_y + 1, width + 4, 14);
      }
      DrawText(label, text_x, top, FontRole::kNormal, color, list.Enabled());
    }
    fl_pop_clip();
    if (HasBar()) DrawBar();
  }

 private:
  widgets::FolderList& List() const { return static_cast<widgets::FolderList&>(control_); }
  int VisibleRows() const { return std::max(1, h() / widgets::FolderList::kRowHeight); }
  int RowCount() const { return static_cast<int>(List().Rows().size()); }
  bool HasBar() const { return RowCount() > VisibleRows(); }
  int BarX() const { return x() + w() - 1 - kBarWidth; }
  int TrackTop() const { return y() + 1 + kBarWidth; }
  int TrackLength() const { return h() - 2 - 2 * kBarWidth; }
  int MaxTop() const { return std::max(0, RowCount() - VisibleRows()); }
  int ThumbLength() const {
    return std::clamp(TrackLength() * VisibleRows() / std::max(1, RowCount()), 8, TrackLength());
  }
  int ThumbTop() const {
    int range = TrackLength() - ThumbLength();
    return TrackTop() + (MaxTop() == 0 ? 0 : range * List().TopRow() / MaxTop());
  }

  void DrawBar() {
    int bx = BarX();
    FillRect(bx, y() + 1, kBarWidth, h() - 2, kLight);
    FillRect(bx, y() + 1, kBarWidth, kBarWidth, kFace);
    DrawButtonEdge(bx, y() + 1, kBarWidth, kBarWidth, false);
    DrawArrow(bx, y() + 1, kBarWidth, kBarWidth, true, true);
    int down_y = y() + h() - 1 - kBarWidth;
    FillRect(bx, down_y, kBarWidth, kBarWidth, kFace);
    DrawButtonEdge(bx, down_y, kBarWidth, kBarWidth, false);
    DrawArrow(bx, down_y, kBarWidth, kBarWidth, false, true);
    FillRect(bx, ThumbTop(), kBarWidth, ThumbLength(), kFace);
    DrawButtonEdge(bx, ThumbTop(), kBarWidth, ThumbLength(), false);
  }

  void PushBar(int ey) {
    auto& list = List();
    if (ey < TrackTop()) {
      list.SetTopRow(list.TopRow() - 1);
    } else if (ey >= TrackTop() + TrackLength()) {
      list.SetTopRow(list.TopRow() + 1);
    } else if (ey < ThumbTop()) {
      list.SetTopRow(list.TopRow() - VisibleRows());
    } else if (ey >= ThumbTop() + ThumbLength()) {
      list.SetTopRow(list.TopRow() + VisibleRows());
    } else {
      thumb_grab_ = ey - ThumbTop();
    }
  }

  void DragThumb(int ey) {
    int range = TrackLength() - ThumbLength();
    if (range <= 0) return;
    int offset = std::clamp(ey - thumb_grab_ - TrackTop(), 0, range);
    List().SetTopRow((offset * MaxTop() + range / 2) / range);
  }

  int thumb_grab_ = -1;  // where the thumb was taken, while it is dragged
};

class EditView : public Fl_Input, public View {
 public:
  EditView(Control& control, ViewHost& host)
      : Fl_Input(control.ScreenBounds().left, control.ScreenBounds().top,
                 control.ScreenBounds().width, control.ScreenBounds().height),
        View(control, host) {
    box(FL_BORDER_BOX);
    color(kWindow);
    selection_color(kSelection);
    textfont(FontFor(FontRole::kNormal).face);
    textsize(FontFor(FontRole::kNormal).size);
    when(FL_WHEN_CHANGED);
    callback(Edited, this);
    SyncText();
  }
  Fl_Widget& Widget() override { return *this; }

  void Sync() override {
    SyncText();
    View::Sync();
  }

  int handle(int event) override {
    auto& edit = EditControl();
    switch (event) {
      case FL_PUSH:
      case FL_DRAG:
      case FL_RELEASE:
        if (!edit.AcceptsInput()) return 1;  // a blocked box swallows the click
        if (event == FL_PUSH) edit.Focus();
        break;
      case FL_FOCUS:
        if (!edit.Focused()) return 0;
        break;
      case FL_KEYBOARD:
      case FL_PASTE:
        if (!edit.AcceptsInput()) return 0;
        break;
      default:
        break;
    }
    saved_position_ = position();
    return Fl_Input::handle(event);
  }

 protected:
  void draw() override {
    PushClip();
    if (damage() & FL_DAMAGE_ALL) {
      FillRect(x(), y(), w(), h(), kWindow);
      fl_color(kFrame);
      fl_rect(x(), y(), w(), h());
    }
    Fl_Input_::drawtext(x() + 1, y() + 1, w() - 2, h() - 2);
    fl_pop_clip();
  }

 private:
  widgets::Edit& EditControl() const { return static_cast<widgets::Edit&>(control_); }

  void SyncText() {
    std::string shown = DisplayText(EditControl().Text());
    if (shown != value()) value(shown.c_str());
    textcolor(control_.Enabled() ? kWindowText : kShadow);
  }

  // The byte limit and what CP932 can hold are the model's: a refused edit is undone.
  static void Edited(Fl_Widget*, void* data) {
    auto* view = static_cast<EditView*>(data);
    auto typed = text::FromUTF8(view->value());
    if (typed && view->EditControl().UserSetText(*typed)) return;
    view->value(DisplayText(view->EditControl().Text()).c_str());
    view->position(std::min(view->saved_position_, view->size()));
  }

  int saved_position_ = 0;
};

// Group boxes and radio groups: a one-pixel frame with the caption 8 px in.
class BoxView : public Fl_Group, public View {
 public:
  BoxView(Control& control, ViewHost& host)
      : Fl_Group(control.ScreenBounds().left, control.ScreenBounds().top,
                 control.ScreenBounds().width, control.ScreenBounds().height),
        View(control, host) {}
  Fl_Widget& Widget() override { return *this; }
  void draw() override {
    if (damage() & ~FL_DAMAGE_CHILD) {
      PushClip();
      DrawBox();
      fl_pop_clip();
    }
    draw_children();
  }

 protected:
  virtual void DrawBox() {
    FillRect(x(), y(), w(), h(), kFace);
    DrawCaptionFrame(x(), y(), w(), h(), DisplayText(control_.Caption()));
  }
};

class PanelView : public BoxView {
 public:
  using BoxView::BoxView;
  int handle(int event) override {
    int used = Fl_Group::handle(event);
    if (event == FL_ENTER || event == FL_MOVE) {
      static_cast<widgets::Panel&>(control_).MouseMove(Fl::event_x() - x(), Fl::event_y() - y());
      return 1;
    }
    return used;
  }

 protected:
  void DrawBox() override {
    FillRect(x(), y(), w(), h(), kFace);
    DrawBevel(x(), y(), w(), h(), kHighlight, kShadow);
    DrawBevel(x() + 1, y() + 1, w() - 2, h() - 2, kShadow, kHighlight);
  }
};

}  // namespace

void View::Sync() {
  Fl_Widget& widget = Widget();
  Rect bounds = control_.ScreenBounds();
  if (control_.kind() == Kind::kLabel) bounds.width = widget.w();  // the label fits itself
  if (!SameRect(bounds, widget)) {
    // What the old place showed must be painted again by whatever lies below it.
    if (Fl_Window* window = widget.window()) {
      window->damage(FL_DAMAGE_ALL, widget.x(), widget.y(), widget.w(), widget.h());
    }
    widget.resize(bounds.left, bounds.top, bounds.width, bounds.height);
  }
  if (control_.Visible() && !widget.visible()) widget.show();
  if (!control_.Visible() && widget.visible()) widget.hide();
  widget.redraw();
}

void View::PushClip() {
  Fl_Widget& widget = Widget();
  Rect clip{widget.x(), widget.y(), widget.w(), widget.h()};
  for (const Control* p = control_.Parent(); p && p->kind() != Kind::kForm; p = p->Parent()) {
    clip = Intersect(clip, p->ScreenBounds());
  }
  fl_push_clip(clip.left, clip.top, clip.width, clip.height);
}

View* CreateView(Control& control, ViewHost& host) {
  View* view = nullptr;
  switch (control.kind()) {
    case Kind::kLabel:
      view = new LabelView(control, host);
      break;
    case Kind::kEdit:
      view = new EditView(control, host);
      break;
    case Kind::kCheckBox:
      view = new CheckBoxView(control, host);
      break;
    case Kind::kRadioItem:
    case Kind::kRadioButton:
      view = new RadioView(control, host);
      break;
    case Kind::kRadioGroup:
    case Kind::kGroupBox:
      view = new BoxView(control, host);
      break;
    case Kind::kPanel:
      view = new PanelView(control, host);
      break;
    case Kind::kButton:
    case Kind::kBitButton:
      view = new ButtonView(control, host);
      break;
    case Kind::kImage:
      view = new ImageView(control, host);
      break;
    case Kind::kUpDown:
      view = new UpDownView(control, host);
      break;
    case Kind::kDriveBox:
      view = new DriveBoxView(control, host);
      break;
    case Kind::kFolderList:
      view = new FolderListView(control, host);
      break;
    case Kind::kForm:
      return nullptr;
  }
  if (!control.Visible()) view->Widget().hide();
  return view;
}

}  // namespace rukt::fltk
