#include <string>

#include "win32/images.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Control;

class ImageView : public View {
 public:
  ImageView(Control& control, ViewHost& host) : View(control, host) {
    Create(L"STATIC", SS_OWNERDRAW | SS_NOTIFY);
  }
  void Command(int code) override {
    if (code == STN_CLICKED) control_.Click();
  }
  void DrawItem(const DRAWITEMSTRUCT& item) override {
    FillSolid(item.hDC, item.rcItem, kFace);
    const std::string& name = static_cast<widgets::Image&>(control_).Picture();
    HBITMAP image = host_.Images().Picture(name);
    if (!image) return;
    BITMAP info{};
    GetObjectW(image, sizeof(info), &info);
    HDC source = CreateCompatibleDC(item.hDC);
    HGDIOBJ old = SelectObject(source, image);
    BitBlt(item.hDC, item.rcItem.left, item.rcItem.top, info.bmWidth, info.bmHeight, source, 0, 0,
           SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  }
};

}  // namespace

View* CreateImageView(Control& control, ViewHost& host) { return new ImageView(control, host); }

}  // namespace rukt::win32
