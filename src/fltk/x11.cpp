#include "fltk/x11.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdlib>
#include <optional>
#include <string>

#include "fltk/event_log.h"

// FLTK's input context, exported by the library but not declared in its headers.
extern XIC fl_xim_ic;

namespace rukt::fltk {

namespace {

// An input method server no one runs: with it, XOpenIM gives up at once.
constexpr char kNoServer[] = "@im=rukt-later";

bool input_method_pending = false;

void Quiet(const char*, ...) {}

void OpenInputMethodNow(void*) {
  if (!input_method_pending || !fl_display) return;
  input_method_pending = false;
  XSetLocaleModifiers("");  // the user's XMODIFIERS again
  // FLTK opens its input method only while it opens a display; opening the same display
  // again redoes just that and the atoms and requests it already had. It adds the
  // connection to its poll set once more, so take the first one out.
  Fl::remove_fd(ConnectionNumber(fl_display));
  fl_open_display(fl_display);
  Fl_Window* window = Fl::first_window();
  if (fl_xim_ic && window && window->shown()) Fl::enable_im();  // binds it to the focused window
  // FLTK's own warning was silenced on the first try and is not given on the second.
  if (!fl_xim_ic) Fl::warning("XOpenIM() failed");
  LogEvent(fl_xim_ic ? "input method ready" : "input method none");
}

}  // namespace

void OpenDisplay() {
  if (fl_display) return;
  // XOpenIM reads the locale's whole compose table, which takes longer than everything
  // else before the window is drawn. So FLTK first opens the display with a server that
  // cannot be found, and OpenInputMethod opens the real one once the window is on screen.
  std::optional<std::string> modifiers;
  if (const char* value = std::getenv("XMODIFIERS")) modifiers = value;
  setenv("XMODIFIERS", kNoServer, 1);
  void (*warning)(const char*, ...) = Fl::warning;
  Fl::warning = Quiet;  // FLTK would say that XOpenIM failed
  fl_open_display();
  Fl::warning = warning;
  if (modifiers) {
    setenv("XMODIFIERS", modifiers->c_str(), 1);
  } else {
    unsetenv("XMODIFIERS");
  }
  input_method_pending = true;
}

void OpenInputMethod() {
  // From the event loop, not from inside a draw; keys that come before wait in the queue.
  if (input_method_pending) Fl::add_timeout(0.0, OpenInputMethodNow);
}

bool WindowViewable(const Fl_Window& window) {
  Window xid = fl_xid(&window);
  if (!xid) return false;
  XWindowAttributes attributes;
  return XGetWindowAttributes(fl_display, xid, &attributes) && attributes.map_state == IsViewable;
}

void SyncDisplay() { XSync(fl_display, False); }

}  // namespace rukt::fltk
