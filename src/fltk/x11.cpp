#include "fltk/x11.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace rukt::fltk {

void OpenDisplay() { fl_open_display(); }

bool WindowViewable(const Fl_Window& window) {
  Window xid = fl_xid(&window);
  if (!xid) return false;
  XWindowAttributes attributes;
  return XGetWindowAttributes(fl_display, xid, &attributes) && attributes.map_state == IsViewable;
}

void SyncDisplay() { XSync(fl_display, False); }

}  // namespace rukt::fltk
