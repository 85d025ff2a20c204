#include "win32/gdi_canvas.h"

// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "text/wide.h"
#include "widgets/dialog_layout.h"
#include "widgets/painters.h"
#include "win32/fonts.h"
#include "win32/images.h"
#include "win32/view_parts.h"

namespace rukt::win32 {

namespace {

using widgets::Colour;
using widgets::Point;
using widgets::Rect;

// The system's icon that stands for one of the boxes' (widgets::DialogIconName).
const wchar_t* BoxIcon(std::string_view name) {
  using widgets::DialogIcon;
  for (auto [icon, system] : {std::pair{DialogIcon::kStop, IDI_HAND},
                              std::pair{DialogIcon::kExclamation, IDI_EXCLAMATION},
                              std::pair{DialogIcon::kQuestion, IDI_QUESTION}}) {
    if (name == widgets::DialogIconName(icon)) return system;
  }
  return nullptr;
}

class GdiCanvas : public widgets::Canvas {
 public:
  GdiCanvas(HDC dc, const Fonts& fonts, const ImageSet* images, Point origin)
      : dc_(dc), fonts_(fonts), images_(images), saved_(SaveDC(dc)) {
    SetBkMode(dc_, TRANSPARENT);
    OffsetViewportOrgEx(dc_, -fonts_.Px(origin.x), -fonts_.Px(origin.y), nullptr);
  }
  ~GdiCanvas() override { RestoreDC(dc_, saved_); }
  GdiCanvas(const GdiCanvas&) = delete;
  GdiCanvas& operator=(const GdiCanvas&) = delete;

  void FillRect(const Rect& rect, Colour colour) override {
    RECT r = Scaled(rect);
    ::FillRect(dc_, &r, Brush(Ref(colour)));
  }
  void FrameRect(const Rect& rect, Colour colour) override {
    RECT r = Scaled(rect);
    ::FrameRect(dc_, &r, Brush(Ref(colour)));
  }
  // Only level and upright lines are drawn: a one-pixel-wide rectangle, scaled whole.
  void Line(Point from, Point to, Colour colour) override {
    FillRect({std::min(from.x, to.x), std::min(from.y, to.y), std::abs(to.x - from.x) + 1,
              std::abs(to.y - from.y) + 1},
             colour);
  }
  void Polygon(std::span<const Point> points, Colour fill, Colour edge) override {
    std::vector<POINT> scaled;
    for (const Point& p : points) scaled.push_back({fonts_.Px(p.x), fonts_.Px(p.y)});
    WithPens(fill, edge, [&] { ::Polygon(dc_, scaled.data(), static_cast<int>(scaled.size())); });
  }
  void Ellipse(const Rect& rect, Colour fill, Colour edge) override {
    RECT r = Scaled(rect);
    WithPens(fill, edge, [&] { ::Ellipse(dc_, r.left, r.top, r.right, r.bottom); });
  }
  void Text(std::string_view cp932, int x, int top, widgets::FontRole role,
            Colour colour) override {
    Draw(text::WideForShowing(cp932), x, top, role, colour);
  }
  void Name(std::string_view utf8, int x, int top, widgets::FontRole role, Colour colour) override {
    Draw(text::WideFromUtf8(utf8), x, top, role, colour);
  }
  int TextWidth(std::string_view cp932, widgets::FontRole role) override {
    return Win32TextMetrics(fonts_).TextWidth(cp932, role);
  }
  int NameWidth(std::string_view utf8, widgets::FontRole role) override {
    return Win32TextMetrics(fonts_).NameWidth(utf8, role);
  }
  void FocusRect(const Rect& rect) override {
    RECT r = Scaled(rect);
    DrawFocusRect(dc_, &r);
  }
  void PushClip(const Rect& rect) override {
    SaveDC(dc_);
    RECT r = Scaled(rect);
    IntersectClipRect(dc_, r.left, r.top, r.right, r.bottom);
  }
  void PopClip() override { RestoreDC(dc_, -1); }
  void Picture(std::string_view name, bool enabled, int x, int y) override {
    if (const wchar_t* icon = BoxIcon(name)) {
      int size = fonts_.Px(widgets::kDialogIconSize);
      DrawIconEx(dc_, fonts_.Px(x), fonts_.Px(y), LoadIconW(nullptr, icon), size, size, 0, nullptr,
                 DI_NORMAL);
      return;
    }
    HBITMAP image = Find(name, enabled);
    if (!image) return;
    BITMAP info{};
    GetObjectW(image, sizeof(info), &info);
    HDC source = CreateCompatibleDC(dc_);
    HGDIOBJ old = SelectObject(source, image);
    BitBlt(dc_, fonts_.Px(x), fonts_.Px(y), info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  }
  widgets::Size PictureSize(std::string_view name) override {
    HBITMAP image = Find(name, true);
    if (!image) return {};
    BITMAP info{};
    GetObjectW(image, sizeof(info), &info);
    return {fonts_.Layout(info.bmWidth), fonts_.Layout(info.bmHeight)};
  }

 private:
  void Draw(const std::wstring& text, int x, int top, widgets::FontRole role, Colour colour) {
    if (text.empty()) return;
    HGDIOBJ old = SelectObject(dc_, fonts_.Get(role));
    SetTextColor(dc_, Ref(colour));
    TextOutW(dc_, fonts_.Px(x), fonts_.Px(top), text.c_str(), static_cast<int>(text.size()));
    SelectObject(dc_, old);
  }
  RECT Scaled(const Rect& r) const {
    return {fonts_.Px(r.left), fonts_.Px(r.top), fonts_.Px(r.left + r.width),
            fonts_.Px(r.top + r.height)};
  }
  HBITMAP Find(std::string_view name, bool enabled) const {
    if (!images_) return nullptr;
    if (HBITMAP glyph = images_->Glyph(name, enabled)) return glyph;
    return images_->Picture(name);
  }
  template <class Draw>
  void WithPens(Colour fill, Colour edge, Draw draw) {
    HGDIOBJ old_brush = SelectObject(dc_, Brush(Ref(fill)));
    HPEN pen = CreatePen(PS_SOLID, 1, Ref(edge));
    HGDIOBJ old_pen = SelectObject(dc_, pen);
    draw();
    SelectObject(dc_, old_pen);
    SelectObject(dc_, old_brush);
    DeleteObject(pen);
  }

  HDC dc_;
  const Fonts& fonts_;
  const ImageSet* images_;
  int saved_;  // the context as it came, given back at the end
};

}  // namespace

void PaintOn(HDC dc, const Fonts& fonts, const ImageSet* images, const PaintFunction& paint,
             Point origin) {
  GdiCanvas canvas(dc, fonts, images, origin);
  paint(canvas);
}

LRESULT CustomDrawButton(const NMHDR& header, const Fonts& fonts, const ImageSet* images,
                         const std::function<void(widgets::Canvas&, bool pressed)>& paint,
                         Point origin) {
  if (header.code != NM_CUSTOMDRAW) return 0;
  const auto& draw = reinterpret_cast<const NMCUSTOMDRAW&>(header);
  if (draw.dwDrawStage != CDDS_PREPAINT) return CDRF_DODEFAULT;
  bool pressed = (SendMessageW(header.hwndFrom, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
  PaintOn(
      draw.hdc, fonts, images, [&](widgets::Canvas& canvas) { paint(canvas, pressed); }, origin);
  return CDRF_SKIPDEFAULT;
}

}  // namespace rukt::win32
