#pragma once
// The few calls that need Xlib. Kept apart because X's headers define macros (KeyPress,
// Status, ...) that clash with ordinary names elsewhere.

class Fl_Window;

namespace rukt::fltk {

// Opens the display without the input method, which OpenInputMethod adds later.
void OpenDisplay();
// Opens the input method soon, from the event loop; call when the first window is drawn.
void OpenInputMethod();
// Whether the window is mapped and viewable on the X server now.
bool WindowViewable(const Fl_Window& window);
// Waits until the X server has carried out every request sent so far.
void SyncDisplay();
// Sends the requests queued so far without waiting: the server carries them out while we
// go on, instead of all at once at the next round trip.
void SendRequests();

}  // namespace rukt::fltk
