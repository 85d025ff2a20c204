#include <algorithm>
#include <string>
#include <vector>

#include "win32/fonts.h"
#include "win32/view_parts.h"
#include "win32/wide.h"

namespace rukt::win32 {

namespace {

using widgets::Control;
using widgets::FolderList;

constexpr COLORREF kYellow = RGB(0xFF, 0xFF, 0);
constexpr COLORREF kOlive = RGB(0x80, 0x80, 0);

void DrawFolderIcon(HDC dc, const Fonts& f, int x, int y, bool open) {
  FillSolid(dc, {x + f.Px(1), y, x + f.Px(6), y + f.Px(2)}, kOlive);
  RECT body{x, y + f.Px(1), x + f.Px(14), y + f.Px(11)};
  FillSolid(dc, body, open ? kOlive : kYellow);
  FrameRect(dc, &body, Brush(kOlive));
  if (open) {
    POINT flap[] = {{x + f.Px(3), y + f.Px(4)},
                    {x + f.Px(16), y + f.Px(4)},
                    {x + f.Px(13), y + f.Px(10)},
                    {x, y + f.Px(10)}};
    HGDIOBJ old_brush = SelectObject(dc, Brush(kYellow));
    HPEN pen = CreatePen(PS_SOLID, 1, kOlive);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    Polygon(dc, flap, 4);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(pen);
  }
}

// The folder list: rows drawn by us (indent, open or closed folder, name); the rows, the
// selection and the top row are the model's.
class FolderListView : public View {
 public:
  static constexpr int kIndent = 8;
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
    auto& list = Model();
    const auto& rows = list.Rows();
    HDC dc = item.hDC;
    FillSolid(dc, item.rcItem, kWindow);
    if (item.itemID >= rows.size()) return;
    int i = static_cast<int>(item.itemID);
    int open_through = -1;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
      if (rows[static_cast<std::size_t>(r)].path == list.Folder()) open_through = r;
    }
    const Fonts& f = host_.GetFonts();
    const auto& row = rows[item.itemID];
    int fx = item.rcItem.left + f.Px(2 + row.depth * kIndent);
    DrawFolderIcon(dc, f, fx, item.rcItem.top + f.Px(2), i <= open_through);
    std::wstring label = Wide(row.label);
    int text_x = fx + f.Px(19);
    int width = f.TextWidth(label, widgets::FontRole::kNormal);
    RECT text{text_x - f.Px(2), item.rcItem.top + f.Px(1), text_x + width + f.Px(2),
              item.rcItem.bottom - f.Px(1)};
    bool selected = i == list.Selected();
    if (selected) FillSolid(dc, text, kSelection);
    HGDIOBJ old = SelectObject(dc, f.Get(widgets::FontRole::kNormal));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, !list.Enabled() ? kShadow : selected ? kWindow : kWindowText);
    DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &text,
              DT_SINGLELINE | DT_NOPREFIX | DT_CENTER | DT_VCENTER);
    SelectObject(dc, old);
    if (selected && list.Focused()) DrawFocusRect(dc, &text);
  }

  HBRUSH Colours(HDC dc) override {
    SetBkColor(dc, kWindow);
    return Brush(kWindow);
  }

 protected:
  void SyncContent() override {
    auto& list = Model();
    std::vector<std::string> labels;
    for (const auto& row : list.Rows()) labels.push_back(row.path);
    if (labels != shown_) {
      SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
      SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0);
      for (const auto& row : list.Rows()) {
        SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(row.label).c_str()));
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
  std::vector<std::string> shown_;  // the rows' paths as the list holds them
};

}  // namespace

View* CreateFolderListView(Control& control, ViewHost& host) {
  return new FolderListView(control, host);
}

}  // namespace rukt::win32
