#include <algorithm>

#include "text/wide.h"
#include "widgets/painters.h"
#include "win32/fonts.h"
#include "win32/gdi_canvas.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Control;
using widgets::Label;

// A real static text, whose window text is the caption for screen readers, painted by us.
// A label sizes itself to its text in the font we draw with, which may be wider than the
// one the layout was made for; the model's bounds give its place.
class LabelView : public View {
 public:
  LabelView(Control& control, ViewHost& host) : View(control, host) {
    Create(L"STATIC", SS_OWNERDRAW | SS_NOPREFIX);
  }
  void DrawItem(const DRAWITEMSTRUCT& item) override {
    const Label& label = Model();
    int width = Win32TextMetrics(host_.GetFonts()).TextWidth(label.Caption(), label.Font());
    widgets::Rect where = Client();
    where.width = std::max(where.width, width);
    PaintOn(item.hDC, host_.GetFonts(), &host_.Images(),
            [&](widgets::Canvas& canvas) { widgets::PaintLabel(canvas, label, where); });
  }

 protected:
  RECT Place() const override {
    RECT r = View::Place();
    r.right = r.left + host_.GetFonts().TextWidth(Shown(), Model().Font());
    return r;
  }
  void SyncContent() override {
    std::wstring text = Shown();
    if (WindowText(hwnd_) != text) SetWindowTextW(hwnd_, text.c_str());
  }

 private:
  const Label& Model() const { return static_cast<const Label&>(control_); }
  std::wstring Shown() const {
    return Model().ShowsName() ? text::WideFromUtf8(Model().Caption())
                               : text::WideForShowing(Model().Caption());
  }
};

}  // namespace

View* CreateLabelView(Control& control, ViewHost& host) { return new LabelView(control, host); }

}  // namespace rukt::win32
