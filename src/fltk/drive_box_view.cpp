#include <FL/Fl_Menu_Item.H>

#include <string>
#include <vector>

#include "fltk/draw.h"
#include "fltk/view_parts.h"

namespace rukt::fltk {

namespace {

using widgets::Control;
using widgets::FontRole;

// Menu labels give '&' and '@' a meaning of their own; doubled, they stand for themselves.
std::string MenuLabel(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&' || c == '@') out += c;
    out += c;
  }
  return out;
}

void DrawDriveIcon(int x, int y) {
  FillRect(x, y + 3, 14, 7, kFace);
  fl_color(kFrame);
  fl_rect(x, y + 3, 14, 7);
  FillRect(x + 10, y + 7, 2, 1, 0x00FF0000);
}

class DriveBoxView : public LeafView {
 public:
  using LeafView::LeafView;
  int handle(int event) override {
    if (!IsMouse(event)) return 0;
    auto& box = static_cast<widgets::DriveBox&>(control_);
    if (event != FL_PUSH || !box.AcceptsInput()) return 1;
    box.Focus();
    const auto& drives = box.Captions();
    if (drives.empty()) return 1;
    std::vector<std::string> labels;
    for (const std::string& drive : drives) labels.push_back(MenuLabel(DisplayText(drive)));
    std::vector<Fl_Menu_Item> items(labels.size() + 1);
    for (std::size_t i = 0; i < labels.size(); ++i) {
      items[i] = Fl_Menu_Item{};
      items[i].text = labels[i].c_str();
      items[i].labelsize_ = 12;
    }
    items.back() = Fl_Menu_Item{};
    const Fl_Menu_Item* current = box.ItemIndex() >= 0 ? &items[box.ItemIndex()] : nullptr;
    dropped_ = true;
    redraw();
    const Fl_Menu_Item* picked = items.front().pulldown(x(), y(), w(), h(), current, nullptr);
    dropped_ = false;
    redraw();
    if (picked) box.Select(static_cast<int>(picked - items.data()));
    return 1;
  }

 protected:
  void DrawView() override {
    auto& box = static_cast<widgets::DriveBox&>(control_);
    FillRect(x(), y(), w(), h(), kWindow);
    fl_color(kFrame);
    fl_rect(x(), y(), w(), h());
    int button_w = 16;
    int bx = x() + w() - 1 - button_w;
    FillRect(bx, y() + 1, button_w, h() - 2, kFace);
    DrawButtonEdge(bx, y() + 1, button_w, h() - 2, dropped_);
    DrawArrow(bx, y() + 1, button_w, h() - 2, false, box.Enabled());
    int index = box.ItemIndex();
    if (index < 0 || index >= static_cast<int>(box.Drives().size())) return;
    std::string text = DisplayText(box.Captions()[static_cast<std::size_t>(index)]);
    DrawDriveIcon(x() + 3, y() + (h() - 13) / 2);
    int text_x = x() + 21;
    int top = TextTop(y(), h());
    int width = TextWidthUTF8(text, FontRole::kNormal);
    fl_push_clip(x() + 1, y() + 1, bx - x() - 1, h() - 2);
    Fl_Color color = kWindowText;
    if (box.Focused()) {
      FillRect(text_x - 2, top - 1, width + 4, 14, kSelection);
      color = kWindow;
    }
    DrawText(text, text_x, top, FontRole::kNormal, color, box.Enabled());
    if (box.Focused()) DrawFocusRect(text_x - 2, top - 1, width + 4, 14);
    fl_pop_clip();
  }

 private:
  bool dropped_ = false;
};

}  // namespace

View* CreateDriveBoxView(Control& control, ViewHost& host) {
  return new DriveBoxView(control, host);
}

}  // namespace rukt::fltk
