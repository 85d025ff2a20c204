#include "widgets/painters.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "text/cp932.h"

namespace rukt::widgets {

namespace {

void DrawCheckMark(Canvas& canvas, int x, int y, bool checked, bool enabled) {
  canvas.FillRect({x, y, 13, 13}, enabled ? kWindow : kFace);
  canvas.FrameRect({x, y, 13, 13}, kFrame);
  if (!checked) return;
  // The classic 7x7 tick, three pixels thick.
  Colour ink = enabled ? kWindowText : kShadow;
  for (int i = 0; i < 7; ++i) {
    int px = x + 3 + i;
    int py = i < 3 ? y + 5 + i : y + 7 - (i - 2);
    canvas.Line({px, py}, {px, py + 2}, ink);
  }
}

void DrawRadioMark(Canvas& canvas, int x, int y, bool checked, bool enabled) {
  canvas.Ellipse({x, y, 12, 12}, enabled ? kWindow : kFace, kFrame);
  if (!checked) return;
  Colour ink = enabled ? kWindowText : kShadow;
  canvas.FillRect({x + 4, y + 5, 4, 2}, ink);
  canvas.FillRect({x + 5, y + 4, 2, 4}, ink);
}

// A check box's or radio's caption and, while it has the focus, the focus frame around it.
void DrawCaptionAndFocus(Canvas& canvas, const Control& control, const Rect& where,
                         std::string_view caption) {
  int text_x = where.left + 17;
  int top = TextTop(where.top, where.height);
  DrawText(canvas, caption, text_x, top, FontRole::kNormal, kWindowText, control.Enabled());
  if (control.Focused() && !caption.empty()) {
    int width = canvas.TextWidth(caption, FontRole::kNormal);
    canvas.FocusRect(
        {text_x - 1, top - 1, std::min(width + 3, where.left + where.width - text_x + 1), 14});
  }
}

bool RadioChecked(const Control& radio) {
  if (radio.kind() == Kind::kRadioItem) return static_cast<const RadioItem&>(radio).Selected();
  return static_cast<const RadioButton&>(radio).Checked();
}

void DrawDriveIcon(Canvas& canvas, int x, int y) {
  canvas.FillRect({x, y + 3, 14, 7}, kFace);
  canvas.FrameRect({x, y + 3, 14, 7}, kFrame);
  canvas.FillRect({x + 10, y + 7, 2, 1}, 0x00FF00);  // the lamp
}

void DrawFolderIcon(Canvas& canvas, int x, int y, bool open) {
  constexpr Colour kYellow = 0xFFFF00;
  constexpr Colour kOlive = 0x808000;
  canvas.FillRect({x + 1, y, 5, 2}, kOlive);
  canvas.FillRect({x, y + 2, 14, 9}, open ? kOlive : kYellow);
  canvas.FrameRect({x, y + 1, 14, 10}, kOlive);
  if (open) {
    std::array<Point, 4> flap{{{x + 3, y + 4}, {x + 16, y + 4}, {x + 13, y + 10}, {x, y + 10}}};
    canvas.Polygon(flap, kYellow, kOlive);
  }
}

// The rows down to the list's folder are drawn open.
int OpenThrough(const FolderList& list) {
  const auto& rows = list.Rows();
  for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i) {
    if (rows[static_cast<std::size_t>(i)].path == list.Folder()) return i;
  }
  return -1;
}

}  // namespace

void DrawText(Canvas& canvas, std::string_view cp932, int x, int top, FontRole role, Colour colour,
              bool enabled) {
  if (cp932.empty()) return;
  if (!enabled) {
    canvas.Text(cp932, x + 1, top + 1, role, kHighlight);
    colour = kShadow;
  }
  canvas.Text(cp932, x, top, role, colour);
}

void DrawName(Canvas& canvas, std::string_view utf8, int x, int top, FontRole role, Colour colour,
              bool enabled) {
  if (utf8.empty()) return;
  if (!enabled) {
    canvas.Name(utf8, x + 1, top + 1, role, kHighlight);
    colour = kShadow;
  }
  canvas.Name(utf8, x, top, role, colour);
}

void DrawBevel(Canvas& canvas, const Rect& r, Colour top_left, Colour bottom_right) {
  if (r.width <= 0 || r.height <= 0) return;
  int right = r.left + r.width - 1;
  int bottom = r.top + r.height - 1;
  canvas.Line({r.left, r.top}, {right, r.top}, top_left);
  canvas.Line({r.left, r.top}, {r.left, bottom}, top_left);
  canvas.Line({r.left, bottom}, {right, bottom}, bottom_right);
  canvas.Line({right, r.top}, {right, bottom}, bottom_right);
}

void DrawButtonEdge(Canvas& canvas, const Rect& r, bool pressed) {
  Rect inner{r.left + 1, r.top + 1, r.width - 2, r.height - 2};
  if (pressed) {
    DrawBevel(canvas, r, kDarkShadow, kHighlight);
    DrawBevel(canvas, inner, kShadow, kLight);
  } else {
    DrawBevel(canvas, r, kHighlight, kDarkShadow);
    DrawBevel(canvas, inner, kLight, kShadow);
  }
}

void DrawArrow(Canvas& canvas, const Rect& r, bool up, bool enabled) {
  int cx = r.left + r.width / 2;
  int cy = r.top + r.height / 2;
  auto draw = [&](int dx, int dy, Colour colour) {
    // Three rows: 5, 3 and 1 pixels wide.
    for (int row = 0; row < 3; ++row) {
      int half = 2 - row;
      int py = (up ? cy + 1 - row : cy - 1 + row) + dy;
      canvas.Line({cx - half + dx, py}, {cx + half + dx, py}, colour);
    }
  };
  if (!enabled) draw(1, 1, kHighlight);
  draw(0, 0, enabled ? kWindowText : kShadow);
}

void PaintCheckBox(Canvas& canvas, const CheckBox& box, const Rect& where, bool pressed) {
  canvas.FillRect(where, kFace);
  DrawCheckMark(canvas, where.left, where.top + (where.height - 13) / 2, box.Checked(),
                box.Enabled() && !pressed);
  DrawCaptionAndFocus(canvas, box, where, box.Caption());
}

void PaintRadio(Canvas& canvas, const Control& radio, const Rect& where, bool pressed,
                const std::vector<Control*>& above) {
  canvas.FillRect(where, kFace);
  bool enabled = radio.Enabled();
  DrawRadioMark(canvas, where.left, where.top + (where.height - 12) / 2, RadioChecked(radio),
                enabled && !pressed);
  const std::string& caption = radio.Caption();
  std::size_t run = caption.find("  ");
  std::size_t tail = run == std::string::npos ? run : caption.find_first_not_of(' ', run);
  if (tail == std::string::npos) {
    DrawCaptionAndFocus(canvas, radio, where, caption);
    return;
  }
  std::string_view head = std::string_view(caption).substr(0, run);
  std::string_view rest = std::string_view(caption).substr(tail);
  int text_x = where.left + 17;
  int top = TextTop(where.top, where.height);
  int head_end = text_x + canvas.TextWidth(head, FontRole::kNormal);
  int tail_x =
      text_x + canvas.TextWidth(std::string_view(caption).substr(0, tail), FontRole::kNormal);
  int tail_end = tail_x + canvas.TextWidth(rest, FontRole::kNormal);
  // The controls above are placed in the form; `where` may be elsewhere on the canvas.
  Rect self = radio.ScreenBounds();
  for (const Control* control : above) {
    Rect r = control->ScreenBounds();
    int left = r.left - self.left + where.left;
    if (left >= head_end && left < tail_end) tail_x = std::max(tail_x, left + r.width + 3);
  }
  DrawText(canvas, head, text_x, top, FontRole::kNormal, kWindowText, enabled);
  DrawText(canvas, rest, tail_x, top, FontRole::kNormal, kWindowText, enabled);
  if (radio.Focused()) canvas.FocusRect({text_x - 1, top - 1, head_end - text_x + 3, 14});
}

void PaintGroupFrame(Canvas& canvas, const Control& box, const Rect& where) {
  constexpr int kLineOffset = 6;  // middle of the 12 px caption
  canvas.FillRect(where, kFace);
  canvas.FrameRect({where.left, where.top + kLineOffset, where.width, where.height - kLineOffset},
                   kFrame);
  const std::string& caption = box.Caption();
  if (caption.empty()) return;
  int width = canvas.TextWidth(caption, FontRole::kNormal);
  canvas.FillRect({where.left + 8, where.top, width, 13}, kFace);
  canvas.Text(caption, where.left + 8, where.top, FontRole::kNormal, kWindowText);
}

void PaintPanel(Canvas& canvas, const Rect& where) {
  canvas.FillRect(where, kFace);
  DrawBevel(canvas, where, kHighlight, kShadow);
  DrawBevel(canvas, {where.left + 1, where.top + 1, where.width - 2, where.height - 2}, kShadow,
            kHighlight);
}

namespace {

// The face, the frame and the edge; returns how far the content moves while held down.
int DrawButtonBody(Canvas& canvas, const Rect& where, bool framed, bool pressed) {
  canvas.FillRect(where, kFace);
  int inset = framed ? 1 : 0;
  if (framed) canvas.FrameRect(where, kFrame);
  if (pressed && framed) {
    canvas.FrameRect({where.left + 1, where.top + 1, where.width - 2, where.height - 2}, kShadow);
  } else {
    DrawButtonEdge(
        canvas,
        {where.left + inset, where.top + inset, where.width - 2 * inset, where.height - 2 * inset},
        false);
  }
  return pressed ? 1 : 0;
}

void DrawButtonFocus(Canvas& canvas, const Rect& where) {
  int m = where.width < 30 ? 3 : 4;
  canvas.FocusRect({where.left + m, where.top + m, where.width - 2 * m, where.height - 2 * m});
}

}  // namespace

void PaintPushButton(Canvas& canvas, std::string_view caption, const Rect& where,
                     const PushButtonState& state) {
  int shift = DrawButtonBody(canvas, where, state.focused || state.framed, state.pressed);
  int width = canvas.TextWidth(caption, FontRole::kNormal);
  int text_x = where.left + (where.width - width) / 2 + shift;
  int top = TextTop(where.top, where.height) + shift;
  DrawText(canvas, caption, text_x, top, FontRole::kNormal, kWindowText, state.enabled);
  if (state.underline < caption.size()) {
    int from = text_x + canvas.TextWidth(caption.substr(0, state.underline), FontRole::kNormal);
    int to = text_x + canvas.TextWidth(caption.substr(0, state.underline + state.underline_length),
                                       FontRole::kNormal);
    canvas.Line({from, top + 11}, {to - 1, top + 11}, kWindowText);
  }
  if (state.focused) DrawButtonFocus(canvas, where);
}

void PaintButton(Canvas& canvas, const Button& button, const Rect& where, bool pressed) {
  bool focused = button.Focused();
  if (button.kind() != Kind::kBitButton) {
    PaintPushButton(canvas, button.Caption(), where,
                    {.focused = focused, .pressed = pressed, .enabled = button.Enabled()});
    return;
  }
  int shift = DrawButtonBody(canvas, where, focused, pressed);
  const std::string& glyph = static_cast<const BitButton&>(button).Glyph();
  Size size = canvas.PictureSize(glyph);
  canvas.Picture(glyph, button.Enabled(), where.left + (where.width - size.width) / 2 + shift,
                 where.top + (where.height - size.height) / 2 + shift);
  if (focused) DrawButtonFocus(canvas, where);
}

void PaintLabel(Canvas& canvas, const Label& label, const Rect& where) {
  FontRole role = label.Font();
  canvas.FillRect(where, role == FontRole::kPath ? kBlack : kFace);
  Colour colour = role == FontRole::kPath ? kAqua : role == FontRole::kTitle ? kNavy : kWindowText;
  (label.ShowsName() ? DrawName : DrawText)(canvas, label.Caption(), where.left, where.top, role,
                                            colour, label.Enabled());
}

void PaintImage(Canvas& canvas, const Image& image, const Rect& where) {
  // The picture is drawn transparent: blend it onto the face, never onto itself.
  canvas.FillRect(where, kFace);
  canvas.Picture(image.Picture(), true, where.left, where.top);
}

void PaintUpDown(Canvas& canvas, const UpDown& up_down, const Rect& where, int held) {
  int half = where.height / 2;
  for (bool up : {true, false}) {
    Rect r = up ? Rect{where.left, where.top, where.width, half}
                : Rect{where.left, where.top + half, where.width, where.height - half};
    bool down = held == (up ? 1 : -1);
    canvas.FillRect(r, kFace);
    DrawButtonEdge(canvas, r, down);
    int shift = down ? 1 : 0;
    DrawArrow(canvas, {r.left + shift, r.top + shift, r.width, r.height}, up, up_down.Enabled());
  }
}

void PaintDriveBox(Canvas& canvas, const DriveBox& box, const Rect& where, bool dropped) {
  canvas.FillRect(where, kWindow);
  canvas.FrameRect(where, kFrame);
  constexpr int kButtonWidth = 16;
  int button_x = where.left + where.width - 1 - kButtonWidth;
  Rect button{button_x, where.top + 1, kButtonWidth, where.height - 2};
  canvas.FillRect(button, kFace);
  DrawButtonEdge(canvas, button, dropped);
  DrawArrow(canvas, button, false, box.Enabled());
  int index = box.ItemIndex();
  if (index < 0 || index >= static_cast<int>(box.Drives().size())) return;
  if (index >= static_cast<int>(box.Captions().size())) return;
  canvas.PushClip({where.left + 1, where.top + 1, button_x - where.left - 1, where.height - 2});
  PaintDriveRow(canvas, box.Captions()[static_cast<std::size_t>(index)],
                {where.left + 2, where.top, button_x - where.left - 2, where.height}, box.Focused(),
                false, box.Enabled());
  canvas.PopClip();
}

void PaintDriveRow(Canvas& canvas, std::string_view caption, const Rect& row, bool marked,
                   bool whole_row, bool enabled) {
  canvas.FillRect(row, kWindow);
  int icon_x = row.left + 1;
  DrawDriveIcon(canvas, icon_x, row.top + (row.height - 13) / 2);
  int text_x = icon_x + 18;
  int top = TextTop(row.top, row.height);
  Rect mark = whole_row
                  ? Rect{text_x - 2, row.top, row.left + row.width - text_x + 2, row.height}
                  : Rect{text_x - 2, top - 1, canvas.NameWidth(caption, FontRole::kNormal) + 4, 14};
  if (marked) canvas.FillRect(mark, kSelection);
  DrawName(canvas, caption, text_x, top, FontRole::kNormal, marked ? kWindow : kWindowText,
           enabled);
  if (marked && !whole_row) canvas.FocusRect(mark);
}

void PaintFolderRow(Canvas& canvas, const FolderList& list, int index, const Rect& row) {
  constexpr int kIndent = 8;
  const auto& rows = list.Rows();
  canvas.FillRect(row, kWindow);
  if (index < 0 || index >= static_cast<int>(rows.size())) return;
  const FolderList::Row& folder = rows[static_cast<std::size_t>(index)];
  int fx = row.left + 2 + folder.depth * kIndent;
  DrawFolderIcon(canvas, fx, row.top + 2, index <= OpenThrough(list));
  int text_x = fx + 19;
  Colour colour = kWindowText;
  if (index == list.Selected()) {
    Rect mark{text_x - 2, row.top + 1, canvas.NameWidth(folder.label, FontRole::kNormal) + 4, 14};
    canvas.FillRect(mark, kSelection);
    colour = kWindow;
    if (list.Focused()) canvas.FocusRect(mark);
  }
  DrawName(canvas, folder.label, text_x, row.top + 2, FontRole::kNormal, colour, list.Enabled());
}

void PaintFolderList(Canvas& canvas, const FolderList& list, const Rect& where, int bar_width) {
  canvas.FillRect(where, kWindow);
  canvas.FrameRect(where, kFrame);
  Rect content{where.left + 1, where.top + 1, where.width - 2 - bar_width, where.height - 2};
  canvas.PushClip(content);
  constexpr int kRowHeight = FolderList::kRowHeight;
  // Only the rows in sight are drawn, however long the list.
  int last = std::min(static_cast<int>(list.Rows().size()),
                      list.TopRow() + content.height / kRowHeight + 1);
  for (int i = list.TopRow(); i < last; ++i) {
    PaintFolderRow(
        canvas, list, i,
        {content.left, content.top + (i - list.TopRow()) * kRowHeight, content.width, kRowHeight});
  }
  canvas.PopClip();
}

int ScrollBar::ThumbLength() const {
  int length = TrackLength() * page / std::max(1, std::max(page, total));
  return std::min(std::max(8, length), TrackLength());
}

int ScrollBar::ThumbTop() const {
  int range = Range();
  return TrackTop() + (range == 0 ? 0 : (TrackLength() - ThumbLength()) * position / range);
}

ScrollPart ScrollBar::PartAt(int y) const {
  if (y < TrackTop()) return ScrollPart::kUp;
  if (y >= TrackTop() + TrackLength()) return ScrollPart::kDown;
  if (y < ThumbTop()) return ScrollPart::kPageUp;
  if (y >= ThumbTop() + ThumbLength()) return ScrollPart::kPageDown;
  return ScrollPart::kThumb;
}

int ScrollBar::PositionAt(int thumb_top) const {
  int travel = TrackLength() - ThumbLength();
  if (travel <= 0) return position;
  int offset = std::clamp(thumb_top - TrackTop(), 0, travel);
  return (offset * Range() + travel / 2) / travel;
}

void PaintScrollBar(Canvas& canvas, const ScrollBar& bar, ScrollPart pressed) {
  const Rect& r = bar.where;
  bool usable = bar.Range() > 0;
  // The track: the light dither of the classic scroll bar.
  canvas.FillRect(r, kLight);
  for (ScrollPart part : {ScrollPart::kUp, ScrollPart::kDown}) {
    bool up = part == ScrollPart::kUp;
    Rect arrow{r.left, up ? r.top : r.top + r.height - r.width, r.width, r.width};
    canvas.FillRect(arrow, kFace);
    DrawButtonEdge(canvas, arrow, pressed == part);
    int shift = pressed == part ? 1 : 0;
    DrawArrow(canvas, {arrow.left + shift, arrow.top + shift, r.width, r.width}, up, usable);
  }
  if (!usable) return;
  Rect thumb{r.left, bar.ThumbTop(), r.width, bar.ThumbLength()};
  canvas.FillRect(thumb, kFace);
  DrawButtonEdge(canvas, thumb, false);
}

std::string_view DialogIconName(DialogIcon icon) {
  switch (icon) {
    case DialogIcon::kStop:
      return "box-stop";
    case DialogIcon::kExclamation:
      return "box-exclamation";
    case DialogIcon::kQuestion:
      return "box-question";
    case DialogIcon::kNone:
      break;
  }
  return {};
}

void PaintDialog(Canvas& canvas, const DialogLayout& layout, DialogIcon icon) {
  canvas.FillRect({0, 0, layout.width, layout.height}, kFace);
  if (layout.icon.width > 0 && icon != DialogIcon::kNone) {
    canvas.Picture(DialogIconName(icon), true, layout.icon.left, layout.icon.top);
  }
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    (layout.utf8 ? DrawName : DrawText)(canvas, layout.lines[i], layout.text_x,
                                        layout.text_y + static_cast<int>(i) * layout.line_height,
                                        FontRole::kNormal, kWindowText, true);
  }
}

void PaintDialogButton(Canvas& canvas, std::string_view caption, const Rect& where, bool focused,
                       bool pressed) {
  Accelerator accelerator = ParseAccelerator(caption);
  PaintPushButton(canvas, accelerator.text, where,
                  {.focused = focused,
                   .pressed = pressed,
                   .underline = accelerator.underline,
                   .underline_length = accelerator.underline_length});
}

std::string ProgressText(int done, int total) {
  return total > 0 ? std::to_string(done) + " / " + std::to_string(total) : std::string();
}

std::string FitFolder(Canvas& canvas, std::string_view folder, int width) {
  if (canvas.NameWidth(folder, FontRole::kNormal) <= width) return std::string(folder);
  const std::string dots = "...";
  while (!folder.empty() && canvas.NameWidth(dots + std::string(folder), FontRole::kNormal) > width)
    folder.remove_prefix(platform::Utf8CharLength(folder, 0));
  return dots + std::string(folder);
}

Rect ProgressButton() {
  using L = ProgressLayout;
  return {(L::kWidth - L::kButtonWidth) / 2, L::kHeight - L::kMargin - L::kButtonHeight,
          L::kButtonWidth, L::kButtonHeight};
}

void PaintProgress(Canvas& canvas, const ProgressState& state) {
  using L = ProgressLayout;
  canvas.FillRect({0, 0, L::kWidth, L::kHeight}, kFace);
  DrawName(canvas, FitFolder(canvas, state.folder, L::kWidth - 2 * L::kMargin), L::kMargin,
           L::kMargin, FontRole::kNormal, kWindowText, true);

  Rect bar{L::kMargin, L::kBarTop, L::kWidth - 2 * L::kMargin, L::kBarHeight};
  DrawBevel(canvas, bar, kShadow, kHighlight);
  Rect inner{bar.left + 1, bar.top + 1, bar.width - 2, bar.height - 2};
  canvas.FillRect(inner, kWindow);
  int filled = 0;
  if (state.total > 0) {
    filled = static_cast<int>(static_cast<long long>(inner.width) *
                              std::min(state.done, state.total) / state.total);
  }
  Rect full{inner.left, inner.top, filled, inner.height};
  Rect empty{inner.left + filled, inner.top, inner.width - filled, inner.height};
  if (filled > 0) canvas.FillRect(full, kNavy);
  const std::string text = ProgressText(state.done, state.total);
  if (!text.empty()) {
    int text_x = inner.left + (inner.width - canvas.TextWidth(text, FontRole::kNormal)) / 2;
    int top = TextTop(bar.top, bar.height);
    // Black on the empty part, white on the filled one.
    for (const auto& [part, colour] : {std::pair{empty, kWindowText}, std::pair{full, kWindow}}) {
      if (part.width <= 0) continue;
      canvas.PushClip(part);
      canvas.Text(text, text_x, top, FontRole::kNormal, colour);
      canvas.PopClip();
    }
  }

  PaintPushButton(canvas, "\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b", ProgressButton(),
                  {.focused = !state.cancelled,
                   .pressed = state.pressed,
                   .enabled = !state.cancelled,
                   .framed = true});
}

}  // namespace rukt::widgets
