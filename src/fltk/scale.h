#pragma once
// The window's scale: layout pixels (96 DPI) to the screen's, rounded as MulDiv rounds, so
// that the window lands on the same pixels as the Windows one at the same DPI.

#include <optional>
#include <string_view>

// Not the model's header: files that take FLTK's X11 headers first include this one.
namespace rukt::widgets {
struct Rect;
}

namespace rukt::fltk {

// The DPI the desktop asks for: Xft.dpi when it holds a usable number, else GDK_SCALE
// (a whole factor) times 96, else 96. Never both.
int DesktopDpi(std::optional<std::string_view> xft_dpi, std::optional<std::string_view> gdk_scale);

// Xft.dpi from the display's resource database and GDK_SCALE from the environment.
int ReadDesktopDpi();

// The scale every view, font and image of the program's windows follows; 96 until set.
void SetDpi(int dpi);
int Dpi();

// a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c);

inline int Px(int layout) { return MulDiv(layout, Dpi(), 96); }
inline int Layout(int px) { return MulDiv(px, 96, Dpi()); }

// Edges are scaled, not sizes, so neighbours stay neighbours.
widgets::Rect PxRect(const widgets::Rect& layout);

}  // namespace rukt::fltk
