#include <string>
#include <vector>

#include "win32/fonts.h"
#include "win32/view_parts.h"
#include "win32/wide.h"

namespace rukt::win32 {

namespace {

using widgets::Control;

constexpr int kDropRows = 8;

// A drop-down list of the volumes; choosing a row is the model's Select.
class DriveBoxView : public View {
 public:
  DriveBoxView(Control& control, ViewHost& host) : View(control, host) {
    Create(WC_COMBOBOXW, CBS_DROPDOWNLIST | WS_VSCROLL);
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

 protected:
  RECT Place() const override {
    RECT r = View::Place();
    r.bottom += host_.GetFonts().Px(16 * kDropRows);
    return r;
  }
  void SyncContent() override {
    const std::vector<std::string>& drives = Model().Drives();
    if (drives != shown_) {
      SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
      for (const std::string& drive : drives) {
        SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(drive).c_str()));
      }
      shown_ = drives;
    }
    SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(Model().ItemIndex()), 0);
  }

 private:
  widgets::DriveBox& Model() const { return static_cast<widgets::DriveBox&>(control_); }
  std::vector<std::string> shown_;
};

}  // namespace

View* CreateDriveBoxView(Control& control, ViewHost& host) {
  return new DriveBoxView(control, host);
}

}  // namespace rukt::win32
