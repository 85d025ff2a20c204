#include "fltk/scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "fltk/fltk_canvas.h"
#include "fltk/fonts.h"
#include "fltk/images.h"
#include "widgets/controls.h"
// After gtest and the model's header: X11's macros (None, KeyPress) would clash with them.
#include <FL/Fl.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/x.H>

namespace rukt::fltk {
namespace {

using std::nullopt;

class AtDpi {
 public:
  explicit AtDpi(int dpi) { SetDpi(dpi); }
  ~AtDpi() { SetDpi(96); }
};

TEST(DesktopDpi, XftDpiWhenUsableElseGdkScaleTimes96NeverTheirProduct) {
  struct Case {
    std::optional<std::string_view> xft, gdk;
    int dpi;
  } cases[] = {
      {nullopt, nullopt, 96},  {"96", nullopt, 96},     {"144", nullopt, 144},
      {"120.0", nullopt, 120}, {" 168 ", nullopt, 168}, {"143.6", nullopt, 144},
      {"96.4", nullopt, 96},   {nullopt, "1", 96},      {nullopt, "2", 192},
      {nullopt, "3", 288},     {nullopt, "two", 96},    {nullopt, "1.5", 96},
      {nullopt, "0", 96},      {nullopt, "-2", 96},     {nullopt, "", 96},
      {"144", "2", 144},  // not 288
      {"96", "2", 96},    // Xft.dpi set to 96 is a choice, not a blank
      {"abc", "2", 192},  // an unusable Xft.dpi is as none
      {"0", "2", 192},         {"-144", nullopt, 96},   {"144dpi", nullopt, 96},
      {"1e9", nullopt, 96},    {"", nullopt, 96},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DesktopDpi(c.xft, c.gdk), c.dpi)
        << "Xft.dpi=" << c.xft.value_or("(unset)") << " GDK_SCALE=" << c.gdk.value_or("(unset)");
  }
}

TEST(Scale, RoundsAsMulDivAndKeepsNeighboursTouching) {
  {
    AtDpi at(144);
    EXPECT_EQ(Px(450), 675);
    EXPECT_EQ(Px(319), 479);  // 478.5 rounds away from zero, as MulDiv does
    EXPECT_EQ(Px(1), 2);
    EXPECT_EQ(Px(3), 5);
    EXPECT_EQ(Px(-1), -2);
    EXPECT_EQ(Layout(675), 450);
    EXPECT_EQ(Layout(479), 319);
    widgets::Rect a = PxRect({1, 1, 2, 1});
    EXPECT_EQ(a.left, 2);
    EXPECT_EQ(a.top, 2);
    EXPECT_EQ(a.width, 3);  // 1.5 .. 4.5 -> 2 .. 5
    EXPECT_EQ(a.height, 1);
    widgets::Rect b = PxRect({3, 1, 2, 1});
    EXPECT_EQ(b.left, a.left + a.width);
    for (int x = 0; x < 500; ++x) EXPECT_EQ(Layout(Px(x)), x) << x;
  }
  {
    AtDpi at(192);
    widgets::Rect r = PxRect({5, 7, 10, 3});
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 14);
    EXPECT_EQ(r.width, 20);
    EXPECT_EQ(r.height, 6);
    EXPECT_EQ(Layout(21), 11);  // 10.5 rounds up, as MulDiv does
  }
  {
    AtDpi at(96);
    for (int x = -5; x < 500; ++x) {
      EXPECT_EQ(Px(x), x);
      EXPECT_EQ(Layout(x), x);
    }
  }
}

TEST(ScaledImages, NearestPixelsByTheWindowsRule) {
  for (int dpi : {96, 144, 192}) {
    ImageSet images(dpi);
    Fl_RGB_Image* sphere = images.Picture(kSpherePicture);
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->w(), 32 * dpi / 96);
    EXPECT_EQ(sphere->h(), 32 * dpi / 96);
    EXPECT_EQ(images.Glyph(kHelpGlyph, false)->w(), 16 * dpi / 96);
    EXPECT_EQ(images.WindowIcon()->w(), 32);  // the window manager scales its own icon
    std::vector<unsigned char> art = PicturePixels(kSpherePicture);
    const auto* scaled = reinterpret_cast<const unsigned char*>(sphere->data()[0]);
    for (int y = 0; y < sphere->h(); ++y) {
      for (int x = 0; x < sphere->w(); ++x) {
        int from = ((y * 96 / dpi) * 32 + x * 96 / dpi) * 4;
        int to = (y * sphere->w() + x) * 4;
        for (int k = 0; k < 4; ++k) ASSERT_EQ(scaled[to + k], art[from + k]) << dpi << " " << x;
      }
    }
  }
}

// The canvas on a real surface: what a layout rectangle covers at 1.5 and 2.
class CanvasOnSurface : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    fl_open_display();
  }

  // Draws on a white surface (40x40 unless told) and returns its pixels (RGB).
  template <typename Draw>
  std::vector<unsigned char> Render(Draw draw, int width = 40, int height = 40) {
    Fl_Image_Surface surface(width, height);
    surface.set_current();
    fl_color(FL_WHITE);
    fl_rectf(0, 0, width, height);
    ImageSet images(Dpi());
    FltkCanvas canvas(images);
    draw(canvas);
    std::unique_ptr<Fl_RGB_Image> image(surface.image());
    Fl_Display_Device::display_device()->set_current();
    const auto* data = reinterpret_cast<const unsigned char*>(image->data()[0]);
    std::vector<unsigned char> rgb;
    for (int i = 0; i < width * height; ++i)
      rgb.insert(rgb.end(), data + i * image->d(), data + i * image->d() + 3);
    return rgb;
  }

  // The rectangle of black pixels, as left, top, width, height.
  static widgets::Rect Black(const std::vector<unsigned char>& rgb) {
    int left = 40, top = 40, right = -1, bottom = -1;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        if (rgb[(y * 40 + x) * 3] != 0) continue;
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
    }
    return {left, top, right - left + 1, bottom - top + 1};
  }
};

TEST_F(CanvasOnSurface, LayoutRectanglesAndLinesLandOnScaledPixels) {
  struct Case {
    int dpi;
    widgets::Rect fill;
    widgets::Point from, to;
    widgets::Rect filled, line;
  } cases[] = {
      {96, {1, 1, 2, 1}, {2, 3}, {6, 3}, {1, 1, 2, 1}, {2, 3, 5, 1}},
      {144, {1, 1, 2, 1}, {2, 3}, {6, 3}, {2, 2, 3, 1}, {3, 5, 8, 1}},
      {192, {1, 1, 2, 1}, {2, 3}, {6, 3}, {2, 2, 4, 2}, {4, 6, 10, 2}},
  };
  for (const Case& c : cases) {
    AtDpi at(c.dpi);
    widgets::Rect filled =
        Black(Render([&](FltkCanvas& canvas) { canvas.FillRect(c.fill, widgets::kBlack); }));
    EXPECT_EQ(filled.left, c.filled.left) << c.dpi;
    EXPECT_EQ(filled.top, c.filled.top) << c.dpi;
    EXPECT_EQ(filled.width, c.filled.width) << c.dpi;
    EXPECT_EQ(filled.height, c.filled.height) << c.dpi;
    widgets::Rect line =
        Black(Render([&](FltkCanvas& canvas) { canvas.Line(c.from, c.to, widgets::kBlack); }));
    EXPECT_EQ(line.left, c.line.left) << c.dpi;
    EXPECT_EQ(line.top, c.line.top) << c.dpi;
    EXPECT_EQ(line.width, c.line.width) << c.dpi;
    EXPECT_EQ(line.height, c.line.height) << c.dpi;
  }
}

// A scaled font rounds each character's width on its own: drawn as one string, a caption
// came out wider than its scaled place, and CheckBox7 lost the ")" of "(Jpn)" to its clip.
TEST_F(CanvasOnSurface, ATextCoversAtScaleWhatItCoversAt96) {
  SetUpFonts();
  constexpr int kWidth = 400;
  const std::string_view caption = "YYYY/MM/DD(Jpn)";
  auto ink_right = [&](int dpi, int* layout_width) {
    AtDpi at(dpi);
    std::vector<unsigned char> rgb = Render(
        [&](FltkCanvas& canvas) {
          *layout_width = canvas.TextWidth(caption, widgets::FontRole::kNormal);
          canvas.Text(caption, 2, 2, widgets::FontRole::kNormal, widgets::kBlack);
        },
        kWidth, 60);
    int right = -1;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
      if (rgb[i] < 160) right = std::max(right, static_cast<int>(i / 3 % kWidth));
    }
    return right;
  };
  int width_96 = 0;
  int right_96 = ink_right(96, &width_96);
  ASSERT_GT(right_96, 2 + width_96 / 2);
  for (int dpi : {120, 144, 192}) {
    int width = 0;
    int right = ink_right(dpi, &width);
    EXPECT_EQ(width, width_96) << dpi;  // the layout is the 96-DPI one
    AtDpi at(dpi);
    EXPECT_LE(right, Px(right_96 + 1))
        << dpi << ": ink to " << right << " past " << Px(right_96 + 1) - 1;
  }
}

}  // namespace
}  // namespace rukt::fltk
