#include "text/wide.h"
#include "win32/fonts.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Control;
using widgets::FontRole;

// A label sizes itself to its text in the font we draw with, which may be wider than the
// one the layout was made for; the model's bounds give its place.
class LabelView : public View {
 public:
  LabelView(Control& control, ViewHost& host) : View(control, host) {
    Create(L"STATIC", SS_LEFT | SS_NOPREFIX);
  }

  HBRUSH Colours(HDC dc) override {
    FontRole role = Role();
    COLORREF back = role == FontRole::kPath ? kBlack : kFace;
    COLORREF text = role == FontRole::kPath    ? kAqua
                    : role == FontRole::kTitle ? kNavy
                                               : kWindowText;
    SetTextColor(dc, control_.Enabled() ? text : kShadow);
    SetBkColor(dc, back);
    return Brush(back);
  }

 protected:
  RECT Place() const override {
    RECT r = View::Place();
    r.right = r.left + host_.GetFonts().TextWidth(Shown(), Role());
    return r;
  }
  void SyncContent() override {
    std::wstring text = Shown();
    if (WindowText(hwnd_) != text) SetWindowTextW(hwnd_, text.c_str());
  }

 private:
  FontRole Role() const { return static_cast<const widgets::Label&>(control_).Font(); }
  std::wstring Shown() const {
    const auto& label = static_cast<const widgets::Label&>(control_);
    return label.ShowsName() ? text::WideFromUtf8(label.Caption())
                             : text::WideForShowing(label.Caption());
  }
};

}  // namespace

View* CreateLabelView(Control& control, ViewHost& host) { return new LabelView(control, host); }

}  // namespace rukt::win32
