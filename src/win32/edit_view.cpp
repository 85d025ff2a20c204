#include <algorithm>
#include <string>

#include "text/wide.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Control;

class EditView : public View {
 public:
  EditView(Control& control, ViewHost& host) : View(control, host) {
    Create(L"EDIT", ES_AUTOHSCROLL | WS_BORDER);
  }

  // The byte limit and what CP932 can hold are the model's: a refused edit is undone, the
  // caret where it was before it.
  void Command(int code) override {
    if (code != EN_CHANGE) return;
    std::wstring now = WindowText(hwnd_);
    auto typed = text::Cp932FromWideExact(now);
    if (typed && Model().UserSetText(*typed)) {
      shown_ = now;
      return;
    }
    DWORD caret = 0;
    SendMessageW(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
    std::size_t grown = now.size() > shown_.size() ? now.size() - shown_.size() : 0;
    std::size_t back = std::min<std::size_t>(caret > grown ? caret - grown : 0, shown_.size());
    View::Sync();
    SendMessageW(hwnd_, EM_SETSEL, back, back);
  }

  HBRUSH Colours(HDC dc) override {
    SetTextColor(dc, control_.Enabled() ? kWindowText : kShadow);
    SetBkColor(dc, kWindow);
    return Brush(kWindow);
  }

 protected:
  void SyncContent() override {
    shown_ = text::WideForShowing(Model().Text());
    if (WindowText(hwnd_) != shown_) SetWindowTextW(hwnd_, shown_.c_str());
  }

 private:
  widgets::Edit& Model() const { return static_cast<widgets::Edit&>(control_); }
  std::wstring shown_;
};

}  // namespace

View* CreateEditView(Control& control, ViewHost& host) { return new EditView(control, host); }

}  // namespace rukt::win32
