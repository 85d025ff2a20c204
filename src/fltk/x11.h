#pragma once
// The few calls that need Xlib. Kept apart because X's headers define macros (KeyPress,
// Status, ...) that clash with ordinary names elsewhere.

class Fl_Window;

namespace rukt::fltk {

void OpenDisplay();
// Whether the window is mapped and viewable on the X server now.
bool WindowViewable(const Fl_Window& window);
// Waits until the X server has carried out every request sent so far.
void SyncDisplay();

}  // namespace rukt::fltk
