#pragma once
// Each control kind drawn once, from the model and its state alone, on a Canvas: the same
// calls make the Linux and the Windows window. `where` is the control's rectangle on the
// canvas; what only a view knows (a button held down, a list dropped) comes as a parameter.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/canvas.h"
#include "widgets/controls.h"
#include "widgets/dialog_layout.h"
#include "widgets/services.h"

namespace rukt::widgets {

// Where a text of the window's font starts vertically in a control `height` high at `top`.
inline int TextTop(int top, int height) { return top + (height - 12) / 2; }

// A text in `role`'s font; disabled, it is embossed: white one pixel down and right, grey on top.
void DrawText(Canvas& canvas, std::string_view cp932, int x, int top, FontRole role, Colour colour,
              bool enabled);
// The same for a file or folder name (UTF-8).
void DrawName(Canvas& canvas, std::string_view utf8, int x, int top, FontRole role, Colour colour,
              bool enabled);
// One-pixel bevel: `top_left` on the top and left lines, `bottom_right` on the others.
void DrawBevel(Canvas& canvas, const Rect& rect, Colour top_left, Colour bottom_right);
// The classic push-button edge (two pixels); `pressed` draws it sunken.
void DrawButtonEdge(Canvas& canvas, const Rect& rect, bool pressed);
// A small solid triangle pointing up or down, centred in `rect`.
void DrawArrow(Canvas& canvas, const Rect& rect, bool up, bool enabled);

// `pressed`: held down by the pointer, which greys the box as the classic look does.
void PaintCheckBox(Canvas& canvas, const CheckBox& box, const Rect& where, bool pressed);
// A radio item or a radio button. A caption with a run of blanks followed by more text
// (".HTM" after the name box) keeps that trailing part clear of the controls `above` lying
// over the blanks, whatever the width of a blank in the font.
void PaintRadio(Canvas& canvas, const Control& radio, const Rect& where, bool pressed,
                const std::vector<Control*>& above);
// Group boxes and radio groups: a one-pixel frame with the caption 8 px in.
void PaintGroupFrame(Canvas& canvas, const Control& box, const Rect& where);
// The panel: the raised outer and the lowered inner bevel.
void PaintPanel(Canvas& canvas, const Rect& where);
// Buttons and glyph buttons; `pressed` while held down inside.
void PaintButton(Canvas& canvas, const Button& button, const Rect& where, bool pressed);
// A push button with a text caption, for the form's buttons and the boxes' alike.
struct PushButtonState {
  bool focused = false;
  bool pressed = false;  // held down inside; only a framed button shows it sunken
  bool enabled = true;
  bool framed = false;  // a box's default button keeps its dark frame without the focus
  std::size_t underline = std::string::npos;  // the accelerator's character, bytes in
  std::size_t underline_length = 0;
};
void PaintPushButton(Canvas& canvas, std::string_view caption, const Rect& where,
                     const PushButtonState& state);
void PaintLabel(Canvas& canvas, const Label& label, const Rect& where);
void PaintImage(Canvas& canvas, const Image& image, const Rect& where);
// `held`: +1 or -1 while the upper or lower half is held down, else 0.
void PaintUpDown(Canvas& canvas, const UpDown& up_down, const Rect& where, int held);

// The drive box closed, its button sunken while `dropped`.
void PaintDriveBox(Canvas& canvas, const DriveBox& box, const Rect& where, bool dropped);
// One drive: its image 1 px in, then its caption (UTF-8). A `marked` row shows its caption
// selected with the focus around it; in an open list (`whole_row`) the mark runs to the
// row's end and has no focus frame.
void PaintDriveRow(Canvas& canvas, std::string_view caption, const Rect& row, bool marked,
                   bool whole_row, bool enabled);

// One folder row `index` in `row` (kRowHeight high): indent, open or closed folder, name.
void PaintFolderRow(Canvas& canvas, const FolderList& list, int index, const Rect& row);
// The list's frame and the rows in sight from its top row, in `where` less `bar_width` at the
// right (the scroll bar is the system's).
void PaintFolderList(Canvas& canvas, const FolderList& list, const Rect& where, int bar_width);

// A classic vertical scroll bar in `where` (square arrow buttons as wide as the bar) over
// `total` units, `page` of them in sight from `position` (0 to Range()): the folder list's
// and the help's where the bar is ours.
enum class ScrollPart { kNone, kUp, kDown, kPageUp, kPageDown, kThumb };
struct ScrollBar {
  Rect where;
  int total = 0;
  int page = 0;
  int position = 0;

  int Range() const { return std::max(0, total - page); }
  int TrackTop() const { return where.top + where.width; }
  int TrackLength() const { return std::max(0, where.height - 2 * where.width); }
  int ThumbLength() const;
  int ThumbTop() const;
  ScrollPart PartAt(int y) const;
  // The position that puts the thumb's top at `thumb_top`, rounded, within the range; the
  // position as it is while the thumb fills the track.
  int PositionAt(int thumb_top) const;
};
// The arrows grey while there is nothing to scroll, and the thumb is left out.
void PaintScrollBar(Canvas& canvas, const ScrollBar& bar, ScrollPart pressed);

// The names Canvas::Picture knows the boxes' icons by: each system draws its own.
std::string_view DialogIconName(DialogIcon icon);
// A message or question box: the face, the icon and the text lines where `layout` puts
// them (the buttons are drawn one by one, by PaintDialogButton).
void PaintDialog(Canvas& canvas, const DialogLayout& layout, DialogIcon icon);
// One button of a box; `caption` carries its accelerator mark, as "\x82\xcd\x82\xa2(&Y)".
void PaintDialogButton(Canvas& canvas, std::string_view caption, const Rect& where, bool focused,
                       bool pressed);

// What the progress window shows: the run's folder (UTF-8), the count once the run has told one,
// the Cancel button held down or used.
struct ProgressState {
  std::string_view folder;
  int done = 0;
  int total = 0;
  bool pressed = false;
  bool cancelled = false;
};
// "done / total", or nothing while the run has told no count: a generator may never tell.
std::string ProgressText(int done, int total);
// The folder (UTF-8) as it fits in `width`: its end counts most, so a long path loses its start.
std::string FitFolder(Canvas& canvas, std::string_view folder, int width);
// The Cancel button's place in the client area.
Rect ProgressButton();
// The client area (ProgressLayout) at the canvas's origin.
void PaintProgress(Canvas& canvas, const ProgressState& state);

}  // namespace rukt::widgets
