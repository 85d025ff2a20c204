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

constexpr int kDropRows = 8;
// A drop-down list of the volumes, each row its drive's image and caption; choosing a row is
// the model's Select.
class DriveBoxView : public View {
 public:
  DriveBoxView(Control& control, ViewHost& host) : View(control, host) {
    Create(WC_COMBOBOXW, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL);
    const Fonts& fonts = host_.GetFonts();
    // The closed box is the layout's height; the list below it is part of the window.
    SendMessageW(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1),
                 fonts.Px(control_.Bounds().height) - 6);
    SendMessageW(hwnd_, CB_SETITEMHEIGHT, 0, fonts.Px(16));
  }
  void Command(int code) override {
    if (code != CBN_SELCHANGE) return;
    auto index = static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0));
    if (index >= 0) Model().Select(index);
    View::Sync();  // a refused choice shows the model's row again
  }

  void DrawItem(const DRAWITEMSTRUCT& item) override {
    const Fonts& f = host_.GetFonts();
    const RECT& r = item.rcItem;
    const std::vector<std::string>& captions = Model().Captions();
    widgets::Rect row{f.Layout(r.left), f.Layout(r.top), f.Layout(r.right - r.left),
                      f.Layout(r.bottom - r.top)};
    // The closed box marks the focus around the text, as the Linux window does; the open
    // list marks the row under the pointer whole.
    bool closed_box = (item.itemState & ODS_COMBOBOXEDIT) != 0;
    bool marked = closed_box ? Model().Focused() : (item.itemState & ODS_SELECTED) != 0;
    PaintOn(item.hDC, f, &host_.Images(), [&](widgets::Canvas& canvas) {
      if (item.itemID >= captions.size()) {
        canvas.FillRect(row, widgets::kWindow);
      } else {
        widgets::PaintDriveRow(canvas, captions[item.itemID], row, marked, !closed_box,
                               Model().Enabled());
      }
    });
  }

  HBRUSH Colours(HDC dc) override {
    SetBkColor(dc, kWindow);
    return Brush(kWindow);
  }

 protected:
  RECT Place() const override {
    RECT r = View::Place();
    r.bottom += host_.GetFonts().Px(16 * kDropRows);
    return r;
  }
  void SyncContent() override {
    const std::vector<std::string>& captions = Model().Captions();
    if (captions != shown_) {
      SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
      for (const std::string& caption : captions) {
        SendMessageW(hwnd_, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(text::WideFromUtf8(caption).c_str()));
      }
      shown_ = captions;
    }
    SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(Model().ItemIndex()), 0);
  }

 private:
  widgets::DriveBox& Model() const { return static_cast<widgets::DriveBox&>(control_); }
  std::vector<std::string> shown_;  // the captions as the box holds them
};

}  // namespace

View* CreateDriveBoxView(Control& control, ViewHost& host) {
  return new DriveBoxView(control, host);
}

}  // namespace rukt::win32
