#include "fltk/help_view.h"

#include <FL/Fl.H>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "fltk/fltk_canvas.h"
#include "fltk/scale.h"
#include "fltk/views.h"
#include "widgets/painters.h"
// After the model's header: fl_draw.H brings in X11, whose KeyPress macro would clash with it.
#include <FL/fl_draw.H>

namespace rukt::fltk {
namespace {

// In layout pixels, as the main window's, scaled with it.
constexpr int kBarWidth = 16;
constexpr int kMargin = 10;
constexpr int kTextSize = 13;
constexpr int kStep = 20;  // pixels an arrow moves

struct BlockFont {
  Fl_Font face;
  int size;
};

BlockFont FontOf(int heading, bool bold) {
  if (heading == 1) return {FL_HELVETICA_BOLD, Px(18)};
  if (heading == 2) return {FL_HELVETICA_BOLD, Px(15)};
  return {bold ? FL_HELVETICA_BOLD : FL_HELVETICA, Px(kTextSize)};
}

int CharWidth(char32_t c, int heading, bool bold) {
  static std::map<std::pair<char32_t, int>, int> cache;
  BlockFont font = FontOf(heading, bold);
  int key = font.face * 100 + font.size;
  auto [it, added] = cache.try_emplace({c, key}, 0);
  if (added) {
    fl_font(font.face, font.size);
    std::string utf8 = help::ToUtf8(std::u32string(1, c));
    it->second =
        static_cast<int>(std::lround(fl_width(utf8.c_str(), static_cast<int>(utf8.size()))));
  }
  return it->second;
}

int LineHeight(int heading) {
  BlockFont font = FontOf(heading, heading != 0);
  fl_font(font.face, font.size);
  return fl_height() + Px(heading == 0 ? 3 : 4);
}

}  // namespace

HelpView::HelpView(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}

void HelpView::SetBlocks(std::vector<help::Block> blocks) {
  blocks_ = std::move(blocks);
  laid_out_width_ = -1;
  top_ = 0;
  redraw();
}

widgets::Rect HelpView::Field() const {
  widgets::Rect where = LayoutOf(*this);
  return {where.left + 1, where.top + 1, where.width - 2 - kBarWidth, where.height - 2};
}

int HelpView::TextWidth() const { return std::max(1, PxRect(Field()).width - 2 * Px(kMargin)); }

void HelpView::Layout() {
  if (laid_out_width_ == TextWidth()) return;
  laid_out_width_ = TextWidth();
  placed_.clear();
  int y = Px(kMargin);
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    const help::Block& block = blocks_[b];
    int line_height = LineHeight(block.heading);
    if (block.heading != 0 && b > 0) y += line_height / 2;  // a heading stands apart
    auto width = [&](char32_t c, bool bold) { return CharWidth(c, block.heading, bold); };
    for (const help::Line& line : help::Wrap(block, laid_out_width_, width)) {
      placed_.push_back({b, line, y, line_height});
      y += line_height;
    }
    y += line_height / 2;
  }
  total_height_ = y + Px(kMargin);
  top_ = std::clamp(top_, 0, MaxScroll());
}

int HelpView::MaxScroll() {
  Layout();
  return std::max(0, total_height_ - PxRect(Field()).height);
}

void HelpView::ScrollTo(int top) {
  int clamped = std::clamp(top, 0, MaxScroll());
  if (clamped == top_) return;
  top_ = clamped;
  redraw();
}

void HelpView::StepBy(int pixels) { ScrollTo(top_ + pixels); }

std::vector<std::string> HelpView::LaidOutLines() {
  Layout();
  std::vector<std::string> lines;
  for (const Placed& placed : placed_) {
    std::u32string text;
    const help::Block& block = blocks_[placed.block];
    for (std::size_t i = placed.line.begin; i < placed.line.end; ++i) text += block.text[i].c;
    lines.push_back(help::ToUtf8(text));
  }
  return lines;
}

void HelpView::resize(int x, int y, int w, int h) {
  Fl_Widget::resize(x, y, w, h);
  laid_out_width_ = -1;
  redraw();
}

void HelpView::draw() {
  Layout();
  // A sunken field, as the window's edit boxes and list are.
  FltkCanvas canvas;
  widgets::DrawBevel(canvas, LayoutOf(*this), widgets::kShadow, widgets::kHighlight);
  canvas.FillRect(Field(), widgets::kWindow);
  widgets::Rect inner = PxRect(Field());
  fl_push_clip(inner.left, inner.top, inner.width, inner.height);
  for (const Placed& placed : placed_) {
    int top = inner.top + placed.y - top_;
    if (top + placed.height < inner.top || top > inner.top + inner.height) continue;
    const help::Block& block = blocks_[placed.block];
    int pen = inner.left + Px(kMargin);
    std::size_t i = placed.line.begin;
    while (i < placed.line.end) {
      // One run of characters in one font at a time.
      bool bold = block.text[i].bold;
      std::u32string run;
      std::size_t j = i;
      int run_width = 0;
      for (; j < placed.line.end && block.text[j].bold == bold; ++j) {
        run += block.text[j].c;
        run_width += CharWidth(block.text[j].c, block.heading, bold);
      }
      BlockFont font = FontOf(block.heading, bold);
      fl_font(font.face, font.size);
      fl_color(FlColour(block.heading != 0 ? widgets::kNavy : widgets::kWindowText));
      std::string utf8 = help::ToUtf8(run);
      fl_draw(utf8.c_str(), static_cast<int>(utf8.size()), pen,
              top + placed.height - fl_descent() - Px(2));
      pen += run_width;
      i = j;
    }
  }
  fl_pop_clip();
  widgets::PaintScrollBar(canvas, Bar(), press_);
}

// The bar in layout pixels, as the folder list's; the text's measures in screen pixels.
widgets::ScrollBar HelpView::Bar() {
  Layout();
  widgets::Rect where = LayoutOf(*this);
  return {{where.left + where.width - 1 - kBarWidth, where.top + 1, kBarWidth, where.height - 2},
          total_height_,
          PxRect(Field()).height,
          top_};
}

int HelpView::handle(int event) {
  const int step = Px(kStep);
  int page = std::max(step, PxRect(Field()).height - step);
  int ey = rukt::fltk::Layout(Fl::event_y());
  switch (event) {
    case FL_MOUSEWHEEL:
      StepBy(Fl::event_dy() * 3 * step);
      return 1;
    case FL_FOCUS:
    case FL_UNFOCUS:
      return 1;
    case FL_KEYBOARD:
      switch (Fl::event_key()) {
        case FL_Up:
          StepBy(-step);
          return 1;
        case FL_Down:
          StepBy(step);
          return 1;
        case FL_Page_Up:
          StepBy(-page);
          return 1;
        case FL_Page_Down:
        case ' ':
          StepBy(page);
          return 1;
        case FL_Home:
          ScrollTo(0);
          return 1;
        case FL_End:
          ScrollTo(MaxScroll());
          return 1;
        default:
          return 0;
      }
    case FL_PUSH: {
      Fl::focus(this);
      widgets::ScrollBar bar = Bar();
      if (rukt::fltk::Layout(Fl::event_x()) < bar.where.left || MaxScroll() == 0) return 1;
      press_ = bar.PartAt(ey);
      if (press_ == widgets::ScrollPart::kUp) StepBy(-step);
      if (press_ == widgets::ScrollPart::kDown) StepBy(step);
      if (press_ == widgets::ScrollPart::kPageUp) StepBy(-page);
      if (press_ == widgets::ScrollPart::kPageDown) StepBy(page);
      if (press_ == widgets::ScrollPart::kThumb) drag_offset_ = ey - bar.ThumbTop();
      redraw();
      return 1;
    }
    case FL_DRAG:
      if (press_ == widgets::ScrollPart::kThumb) ScrollTo(Bar().PositionAt(ey - drag_offset_));
      return 1;
    case FL_RELEASE:
      press_ = widgets::ScrollPart::kNone;
      redraw();
      return 1;
    default:
      return Fl_Widget::handle(event);
  }
}

}  // namespace rukt::fltk
