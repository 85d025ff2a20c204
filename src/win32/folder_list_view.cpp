#include <algorithm>
#include <string>
#include <vector>

#include "text/wide.h"
#include "widgets/painters.h"
#include "win32/fonts.h"
#include "win32/gdi_canvas.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Control;
using widgets::FolderList;

// The folder list: rows drawn by us (indent, open or closed folder, name); the rows, the
// selection and the top row are the model's.
class FolderListView : public View {
 public:
  FolderListView(Control& control, ViewHost& host) : View(control, host) {
    Create(WC_LISTBOXW, LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT |
                            WS_VSCROLL | WS_BORDER);
    SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, host_.GetFonts().Px(FolderList::kRowHeight));
    SetWindowSubclass(hwnd_, ScrollProc, 0, reinterpret_cast<DWORD_PTR>(this));
  }
  ~FolderListView() override { RemoveWindowSubclass(hwnd_, ScrollProc, 0); }

  void Command(int code) override {
    auto& list = Model();
    if (code == LBN_SELCHANGE) {
      auto row = static_cast<int>(SendMessageW(hwnd_, LB_GETCURSEL, 0, 0));
      if (row >= 0) list.SelectRow(row);
    } else if (code == LBN_DBLCLK) {
      // The first press already went to the model as a selection.
      list.DoubleClick(list.Selected());
    } else {
      return;
    }
    View::Sync();
  }

  void DrawItem(const DRAWITEMSTRUCT& item) override {
    const Fonts& f = host_.GetFonts();
    const RECT& r = item.rcItem;
    PaintOn(item.hDC, f, &host_.Images(), [&](widgets::Canvas& canvas) {
      widgets::PaintFolderRow(
          canvas, Model(), static_cast<int>(item.itemID),
          {f.Layout(r.left), f.Layout(r.top), f.Layout(r.right - r.left), FolderList::kRowHeight});
    });
  }

  HBRUSH Colours(HDC dc) override {
    SetBkColor(dc, kWindow);
    return Brush(kWindow);
  }

 protected:
  void SyncContent() override {
    auto& list = Model();
    std::vector<platform::Path> labels;
    for (const auto& row : list.Rows()) labels.push_back(row.path);
    if (labels != shown_) {
      SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
      SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0);
      for (const auto& row : list.Rows()) {
        SendMessageW(hwnd_, LB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(text::WideFromUtf8(row.label).c_str()));
      }
      SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
      shown_ = std::move(labels);
    }
    SendMessageW(hwnd_, LB_SETCURSEL, static_cast<WPARAM>(list.Selected()), 0);
    SendMessageW(hwnd_, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, list.TopRow())), 0);
  }

 private:
  // The list scrolls itself (its bar, the wheel); the model's top row follows, so that what
  // the model later does with it starts from the rows the user sees.
  static LRESULT CALLBACK ScrollProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam,
                                     UINT_PTR, DWORD_PTR self) {
    LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
    if ((message == WM_VSCROLL || message == WM_MOUSEWHEEL) && !Syncing())
      reinterpret_cast<FolderListView*>(self)->FollowTopRow();
    return result;
  }
  void FollowTopRow() {
    auto top = static_cast<int>(SendMessageW(hwnd_, LB_GETTOPINDEX, 0, 0));
    if (Model().AcceptsInput()) Model().SetTopRow(top);
    if (Model().TopRow() != top) View::Sync();  // the model's clamp, or no input
  }

  FolderList& Model() const { return static_cast<FolderList&>(control_); }
  std::vector<platform::Path> shown_;  // the rows' paths as the list holds them
};

}  // namespace

View* CreateFolderListView(Control& control, ViewHost& host) {
  return new FolderListView(control, host);
}

}  // namespace rukt::win32
