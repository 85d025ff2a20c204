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
    if (HasBar() && ex >= Bar().where.left) {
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
    if (HasBar()) widgets::PaintScrollBar(canvas, Bar(), widgets::ScrollPart::kNone);
  }

 private:
  widgets::FolderList& List() const { return static_cast<widgets::FolderList&>(control_); }
  int VisibleRows() const { return std::max(1, Where().height / widgets::FolderList::kRowHeight); }
  bool HasBar() const { return static_cast<int>(List().Rows().size()) > VisibleRows(); }
  widgets::ScrollBar Bar() const {
    widgets::Rect r = Where();
    return {{r.left + r.width - 1 - kBarWidth, r.top + 1, kBarWidth, r.height - 2},
            static_cast<int>(List().Rows().size()),
            VisibleRows(),
            List().TopRow()};
  }

  void PushBar(int ey) {
    auto& list = List();
    widgets::ScrollBar bar = Bar();
    switch (bar.PartAt(ey)) {
      case widgets::ScrollPart::kUp:
        return list.SetTopRow(list.TopRow() - 1);
      case widgets::ScrollPart::kDown:
        return list.SetTopRow(list.TopRow() + 1);
      case widgets::ScrollPart::kPageUp:
        return list.SetTopRow(list.TopRow() - VisibleRows());
      case widgets::ScrollPart::kPageDown:
        return list.SetTopRow(list.TopRow() + VisibleRows());
      default:
        thumb_grab_ = ey - bar.ThumbTop();
    }
  }

  void DragThumb(int ey) { List().SetTopRow(Bar().PositionAt(ey - thumb_grab_)); }

  int thumb_grab_ = -1;  // where the thumb was taken, while it is dragged
};

}  // namespace

View* CreateFolderListView(Control& control, ViewHost& host) {
  return new FolderListView(control, host);
}

}  // namespace rukt::fltk
