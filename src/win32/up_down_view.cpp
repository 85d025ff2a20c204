#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Control;

// The spinner only reports which arrow was pressed; the position is the model's, kept in
// its edit box. Its own position stays mid-range, so it never stops at an end of its own.
class UpDownView : public View {
 public:
  static constexpr int kMiddle = 50;
  UpDownView(Control& control, ViewHost& host) : View(control, host) {
    Create(UPDOWN_CLASSW, 0);
    SendMessageW(hwnd_, UDM_SETRANGE32, 0, 2 * kMiddle);
    SendMessageW(hwnd_, UDM_SETPOS32, 0, kMiddle);
  }
  LRESULT Notify(const NMHDR& header) override {
    if (header.code != UDN_DELTAPOS) return 0;
    const auto& change = reinterpret_cast<const NMUPDOWN&>(header);
    if (change.iDelta != 0)
      static_cast<widgets::UpDown&>(control_).Step(change.iDelta > 0 ? 1 : -1);
    return TRUE;  // the position stays where it is
  }
};

}  // namespace

View* CreateUpDownView(Control& control, ViewHost& host) { return new UpDownView(control, host); }

}  // namespace rukt::win32
