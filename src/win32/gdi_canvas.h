#pragma once
// The painters' canvas on a GDI device context: layout pixels scaled by the window's DPI/96,
// the context given back as it came. The boxes' icons are the system's own.

#include <windows.h>

#include <functional>

#include "widgets/canvas.h"

namespace rukt::win32 {

class Fonts;
class ImageSet;

using PaintFunction = std::function<void(widgets::Canvas&)>;

// `paint` draws on `dc`, whose top left is `origin` (layout pixels) of what it draws: a control
// shows its part of the picture of the window it lies in. `images` may be null: the boxes and
// the progress window show none of ours.
void PaintOn(HDC dc, const Fonts& fonts, const ImageSet* images, const PaintFunction& paint,
             widgets::Point origin = {});

// A BUTTON's custom draw: at the prepaint stage `paint` draws it, held down or not, where
// PaintOn puts it, and the button's own drawing is skipped.
LRESULT CustomDrawButton(const NMHDR& header, const Fonts& fonts, const ImageSet* images,
                         const std::function<void(widgets::Canvas&, bool pressed)>& paint,
                         widgets::Point origin = {});

}  // namespace rukt::win32
