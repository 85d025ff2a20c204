#pragma once
// Each control kind drawn once, from the model and its state alone, on a Canvas: the same
// calls make the Linux and the Windows window. `where` is the control's rectangle on the
// canvas; what only a view knows (a button held down, a list dropped) comes as a parameter.

#include <string_view>
#include <vector>

#include "widgets/canvas.h"
#include "widgets/controls.h"

namespace rukt::widgets {

// Where a text of the window's font starts vertically in a control `height` high at `top`.
inline int TextTop(int top, int height) { return top + (height - 12) / 2; }

// A text in `role`'s font; disabled, it is embossed: white one pixel down and right, grey on top.
void DrawText(Canvas& canvas, std::string_view cp932, int x, int top, FontRole role, Colour colour,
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
void PaintLabel(Canvas& canvas, const Label& label, const Rect& where);
void PaintImage(Canvas& canvas, const Image& image, const Rect& where);
// `held`: +1 or -1 while the upper or lower half is held down, else 0.
void PaintUpDown(Canvas& canvas, const UpDown& up_down, const Rect& where, int held);

// The drive box closed, its button sunken while `dropped`.
void PaintDriveBox(Canvas& canvas, const DriveBox& box, const Rect& where, bool dropped);
// One drive: its image 1 px in, then its caption. A `marked` row shows its caption
// selected with the focus around it; in an open list (`whole_row`) the mark runs to the
// row's end and has no focus frame.
void PaintDriveRow(Canvas& canvas, std::string_view caption, const Rect& row, bool marked,
                   bool whole_row, bool enabled);

// One folder row `index` in `row` (kRowHeight high): indent, open or closed folder, name.
void PaintFolderRow(Canvas& canvas, const FolderList& list, int index, const Rect& row);
// The list's frame and the rows in sight from its top row, in `where` less `bar_width` at the
// right (the scroll bar is the system's).
void PaintFolderList(Canvas& canvas, const FolderList& list, const Rect& where, int bar_width);

}  // namespace rukt::widgets
