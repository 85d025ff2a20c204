#include "win32/event_log.h"
#include "win32/fonts.h"
#include "win32/view_parts.h"
#include "win32/wide.h"

namespace rukt::win32 {

namespace {

using widgets::Control;

// Drawn by us, flat on any theme; the control only reports the click, and the model's value
// comes back.
class CheckBoxView : public View {
 public:
  CheckBoxView(Control& control, ViewHost& host) : View(control, host) {
    Create(L"BUTTON", BS_OWNERDRAW);
  }
  void Command(int code) override {
    // A drawn button reports the second press of a quick pair as a double click.
    if (code == BN_CLICKED || code == BN_DOUBLECLICKED) control_.Click();
  }
  void DrawItem(const DRAWITEMSTRUCT& item) override {
    const Fonts& f = host_.GetFonts();
    FillSolid(item.hDC, item.rcItem, kFace);
    bool enabled = control_.Enabled();
    DrawMark(item.hDC, f, item.rcItem, false, Checked(), enabled);
    std::wstring caption = Wide(control_.Caption());
    int text_x = item.rcItem.left + f.Px(17);
    int top = TextTop(f, item.rcItem);
    DrawLabelText(item.hDC, f, caption, text_x, top, kWindowText, enabled);
    if (control_.Focused() && !caption.empty()) {
      int width = f.TextWidth(caption, widgets::FontRole::kNormal);
      RECT focus{text_x - 1, top - 1,
                 std::min<int>(text_x + width + 2, static_cast<int>(item.rcItem.right)),
                 top + f.Px(13)};
      DrawFocusRect(item.hDC, &focus);
    }
  }

 protected:
  void SyncContent() override {
    bool checked = Checked();
    if (checked == shown_ && synced_) return;
    if (synced_) LogEvent("changed " + control_.Name() + (checked ? " 1" : " 0"));
    shown_ = checked;
    synced_ = true;
  }

 private:
  bool Checked() const { return static_cast<widgets::CheckBox&>(control_).Checked(); }
  bool shown_ = false;
  bool synced_ = false;  // the first sync is the control's start, not a change
};

}  // namespace

View* CreateCheckBoxView(Control& control, ViewHost& host) {
  return new CheckBoxView(control, host);
}

}  // namespace rukt::win32
