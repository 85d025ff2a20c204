#include "fltk/x11.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

#include "fltk/compose_cache.h"
#include "ui/event_log.h"

// FLTK's input context, exported by the library but not declared in its headers.
extern XIC fl_xim_ic;

namespace rukt::fltk {

namespace {

// An input method server no one runs: with it, XOpenIM gives up at once.
constexpr char kNoServer[] = "@im=rukt-later";

bool input_method_pending = false;

void Quiet(const char*, ...) {}

// FLTK's atoms, which it asks for one at a time as it opens a display: a round trip to the
// server each. Asked for together beforehand they take one, and FLTK finds them in Xlib's
// cache. A name FLTK no longer asks for costs nothing, one it adds only its round trip.
// clang-format off
const char* const kFltkAtoms[] = {
    "WM_DELETE_WINDOW", "WM_PROTOCOLS", "_MOTIF_WM_HINTS", "TARGETS", "CLIPBOARD", "TIMESTAMP",
    "PRIMARY_TIMESTAMP", "CLIPBOARD_TIMESTAMP", "XdndAware", "XdndSelection", "XdndEnter",
    "XdndTypeList", "XdndPosition", "XdndLeave", "XdndDrop", "XdndStatus", "XdndActionCopy",
    "XdndFinished", "text/uri-list", "text/plain;charset=UTF-8", "text/plain;charset=utf-8",
    "text/plain", "TEXT", "COMPOUND_TEXT", "UTF8_STRING", "image/bmp", "image/png", "INCR",
    "_NET_WM_PID", "_NET_WM_NAME", "_NET_WM_ICON_NAME", "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_FULLSCREEN_MONITORS", "_NET_WORKAREA",
    "_NET_WM_ICON", "_NET_ACTIVE_WINDOW"};
// clang-format on

// As FLTK's own: a lost connection ends the program, a failed request is only reported.
int ConnectionLost(Display*) {
  Fl::fatal("X I/O error");
  return 0;
}

int RequestFailed(Display* display, XErrorEvent* error) {
  char request[128], text[128], name[128];
  std::snprintf(request, sizeof request, "XRequest.%d", error->request_code);
  XGetErrorDatabaseText(display, "", request, request, name, sizeof name);
  XGetErrorText(display, error->error_code, text, sizeof text);
  Fl::warning("%s: %s 0x%lx", name, text, error->resourceid);
  return 0;
}

void OpenInputMethodNow(void*) {
  if (!input_method_pending || !fl_display) return;
  input_method_pending = false;
  XSetLocaleModifiers("");  // the user's XMODIFIERS again
  // Named for this call only, so that the programs we start keep the user's setting.
  std::optional<std::string> cache =
      ComposeCacheFolder({std::getenv("XCOMPOSECACHE"), std::getenv("XDG_CACHE_HOME"),
                          std::getenv("HOME"), geteuid() == 0});
  if (cache && !MakeComposeCacheFolder(*cache)) cache.reset();
  if (cache) setenv("XCOMPOSECACHE", cache->c_str(), 1);
  // FLTK opens its input method only while it opens a display; opening the same display
  // again redoes just that and the atoms and requests it already had. It adds the
  // connection to its poll set once more, so take the first one out.
  Fl::remove_fd(ConnectionNumber(fl_display));
  fl_open_display(fl_display);
  if (cache) unsetenv("XCOMPOSECACHE");
  Fl_Window* window = Fl::first_window();
  if (fl_xim_ic && window && window->shown()) Fl::enable_im();  // binds it to the focused window
  // FLTK's own warning was silenced on the first try and is not given on the second.
  if (!fl_xim_ic) Fl::warning("XOpenIM() failed");
  ui::LogEvent(fl_xim_ic ? "input method ready" : "input method none");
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
  // What fl_open_display() does, with the atoms asked for before FLTK's own requests.
  std::setlocale(LC_CTYPE, "");
  XSetLocaleModifiers("");
  XSetIOErrorHandler(ConnectionLost);
  XSetErrorHandler(RequestFailed);
  Display* display = XOpenDisplay(nullptr);
  if (!display) Fl::fatal("Can't open display: %s", XDisplayName(nullptr));
  Atom atoms[std::size(kFltkAtoms)];
  XInternAtoms(display, const_cast<char**>(kFltkAtoms), static_cast<int>(std::size(kFltkAtoms)),
               False, atoms);
  void (*warning)(const char*, ...) = Fl::warning;
  Fl::warning = Quiet;  // FLTK would say that XOpenIM failed
  fl_open_display(display);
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

void SendRequests() { XFlush(fl_display); }

}  // namespace rukt::fltk
