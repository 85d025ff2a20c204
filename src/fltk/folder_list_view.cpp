#include <algorithm>
#include <string>

#include "fltk/draw.h"
#include "fltk/view_parts.h"

namespace rukt::fltk {

namespace {

using widgets::Control;
using widgets::FontRole;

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

}  // namespace

View* CreateFolderListView(Control& control, ViewHost& host) {
  return new FolderListView(control, host);
}

}  // namespace rukt::fltk
