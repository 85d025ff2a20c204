#include "fltk/scale.h"

#include "widgets/controls.h"
// After the model's header: X11's KeyPress macro would clash with it.
#include <FL/x.H>
#include <X11/Xresource.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace rukt::fltk {

namespace {

// Beyond these a value is a typing error, not a screen.
constexpr double kLowestDpi = 24;
constexpr double kHighestDpi = 960;
constexpr int kHighestFactor = 10;

int dpi = 96;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<int> XftDpi(std::string_view text) {
  text = Trimmed(text);
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!(value >= kLowestDpi && value <= kHighestDpi)) return std::nullopt;
  return static_cast<int>(std::lround(value));
}

std::optional<int> GdkScale(std::string_view text) {
  text = Trimmed(text);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < 1 || value > kHighestFactor) return std::nullopt;
  return value;
}

}  // namespace

int DesktopDpi(std::optional<std::string_view> xft_dpi, std::optional<std::string_view> gdk_scale) {
  if (xft_dpi) {
    if (std::optional<int> value = XftDpi(*xft_dpi)) return *value;
  }
  if (gdk_scale) {
    if (std::optional<int> factor = GdkScale(*gdk_scale)) return *factor * 96;
  }
  return 96;
}

int ReadDesktopDpi() {
  std::optional<std::string> xft;
  // As Xft reads it: the resource string the server holds, not the files Xlib would add.
  if (const char* resources = fl_display ? XResourceManagerString(fl_display) : nullptr) {
    XrmInitialize();
    if (XrmDatabase db = XrmGetStringDatabase(resources)) {
      char* type = nullptr;
      XrmValue value{};
      if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        xft = std::string(value.addr);
      }
      XrmDestroyDatabase(db);
    }
  }
  const char* gdk = std::getenv("GDK_SCALE");
  return DesktopDpi(xft ? std::optional<std::string_view>(*xft) : std::nullopt,
                    gdk ? std::optional<std::string_view>(gdk) : std::nullopt);
}

void SetDpi(int value) { dpi = value > 0 ? value : 96; }

int Dpi() { return dpi; }

int MulDiv(int a, int b, int c) {
  long long product = static_cast<long long>(a) * b;
  long long magnitude = (std::llabs(product) * 2 + c) / (2LL * c);
  return static_cast<int>(product < 0 ? -magnitude : magnitude);
}

widgets::Rect PxRect(const widgets::Rect& r) {
  int left = Px(r.left);
  int top = Px(r.top);
  return {left, top, Px(r.left + r.width) - left, Px(r.top + r.height) - top};
}

}  // namespace rukt::fltk
