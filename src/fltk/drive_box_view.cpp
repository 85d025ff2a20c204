#include <FL/Fl_Menu_Item.H>

#include <string>
#include <vector>

#include "fltk/view_parts.h"
#include "widgets/painters.h"

namespace rukt::fltk {

namespace {

using widgets::Control;

// Menu labels give '&' and '@' a meaning of their own; doubled, they stand for themselves.
std::string MenuLabel(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&' || c == '@') out += c;
    out += c;
  }
  return out;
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
    for (const std::string& drive : drives) labels.push_back(MenuLabel(drive));
    std::vector<Fl_Menu_Item> items(labels.size() + 1);
    for (std::size_t i = 0; i < labels.size(); ++i) {
      items[i] = Fl_Menu_Item{};
      items[i].text = labels[i].c_str();
      items[i].labelsize_ = FontFor(widgets::FontRole::kNormal).size;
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
    FltkCanvas canvas = MakeCanvas();
    widgets::PaintDriveBox(canvas, static_cast<widgets::DriveBox&>(control_), Where(), dropped_);
  }

 private:
  bool dropped_ = false;
};

}  // namespace

View* CreateDriveBoxView(Control& control, ViewHost& host) {
  return new DriveBoxView(control, host);
}

}  // namespace rukt::fltk
