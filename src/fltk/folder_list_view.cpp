#include <algorithm>
#include <string>

#include "fltk/view_parts.h"
#include "widgets/painters.h"

namespace rukt::fltk {

namespace {

using widgets::Control;

class FolderListView : public LeafView {
 public:
  using LeafView::LeafView;
  static constexpr int kBarWidth = 16;

  int handle(int event) override {
    auto& list = List();
    if (event == FL_MOUSEWHEEL) {
      if (list.AcceptsInput()) list.SetTopRow(list.TopRow() + 3 * Fl::event_dy());
      return 1;
    }
    if (!IsMouse(event)) return 0;
    if (!list.AcceptsInput()) return 1;
    int ex = Layout(Fl::event_x());
    int ey = Layout(Fl::event_y());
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
    int row = list.TopRow() + (ey - Where().top - 1) / widgets::FolderList::kRowHeight;
    if (ey <= Where().top || row >= static_cast<int>(list.Rows().size())) {
      list.Focus();
      return 1;
    }
    list.SelectRow(row);
    return 1;
  }

 protected:
  void DrawView() override {
    FltkCanvas canvas = MakeCanvas();
    widgets::PaintFolderList(canvas, List(), Where(), HasBar() ? kBarWidth : 0);
    if (HasBar()) DrawBar(canvas);
  }

 private:
  widgets::FolderList& List() const { return static_cast<widgets::FolderList&>(control_); }
  int VisibleRows() const { return std::max(1, Where().height / widgets::FolderList::kRowHeight); }
  int RowCount() const { return static_cast<int>(List().Rows().size()); }
  bool HasBar() const { return RowCount() > VisibleRows(); }
  int BarX() const { return Where().left + Where().width - 1 - kBarWidth; }
  int TrackTop() const { return Where().top + 1 + kBarWidth; }
  int TrackLength() const { return Where().height - 2 - 2 * kBarWidth; }
  int MaxTop() const { return std::max(0, RowCount() - VisibleRows()); }
  int ThumbLength() const {
    return std::clamp(TrackLength() * VisibleRows() / std::max(1, RowCount()), 8, TrackLength());
  }
  int ThumbTop() const {
    int range = TrackLength() - ThumbLength();
    return TrackTop() + (MaxTop() == 0 ? 0 : range * List().TopRow() / MaxTop());
  }

  void DrawBar(widgets::Canvas& canvas) {
    int bx = BarX();
    canvas.FillRect({bx, Where().top + 1, kBarWidth, Where().height - 2}, widgets::kLight);
    auto draw_button = [&](widgets::Rect r) {
      canvas.FillRect(r, widgets::kFace);
      widgets::DrawButtonEdge(canvas, r, false);
    };
    widgets::Rect up{bx, Where().top + 1, kBarWidth, kBarWidth};
    widgets::Rect down{bx, Where().top + Where().height - 1 - kBarWidth, kBarWidth, kBarWidth};
    draw_button(up);
    widgets::DrawArrow(canvas, up, true, true);
    draw_button(down);
    widgets::DrawArrow(canvas, down, false, true);
    draw_button({bx, ThumbTop(), kBarWidth, ThumbLength()});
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
