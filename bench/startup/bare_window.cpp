// The peer of the start-up benchmark: a bare 450x319 FLTK window and nothing else. Writes
// "drawn" to the file named by RUKT_EVENT_LOG after its first draw on screen, as the
// program under test does, and then that its input method is open, which FLTK does
// before any window is shown.

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/x.H>

#include <cstdio>
#include <cstdlib>

namespace {

class BareWindow : public Fl_Double_Window {
 public:
  BareWindow() : Fl_Double_Window(450, 319, "bare") {}
  void flush() override {
    Fl_Double_Window::flush();
    if (logged_) return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(fl_display, fl_xid(this), &attributes) ||
        attributes.map_state != IsViewable) {
      return;
    }
    XSync(fl_display, False);
    logged_ = true;
    if (const char* path = std::getenv("RUKT_EVENT_LOG")) {
      if (std::FILE* file = std::fopen(path, "a")) {
        std::fputs("drawn\ninput method open\n", file);
        std::fclose(file);
      }
    }
  }

 private:
  bool logged_ = false;
};

}  // namespace

int main() {
  BareWindow window;
  window.end();
  window.show();
  return Fl::run();
}
