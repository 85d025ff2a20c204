// The peers of the start-up benchmark: a bare 450x319 FLTK window and nothing else. Writes
// "drawn" to the file named by RUKT_EVENT_LOG after its first draw on screen, as the
// program under test does, and then whether its input method is open.
//
//   startup_bare_window [--input-method-later] [--labels]
//
// By default FLTK opens the input method with the display, before any window is shown.
// With --input-method-later the window opens it after its first draw, the way rukt does:
// FLTK first opens the display with an input method server no one runs, and then opens it
// again. With --labels it also shows a few Japanese labels in rukt's font, set up by rukt's
// own code. Otherwise nothing of rukt's is used, so that its own start-up work shows.

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <FL/x.H>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fltk/fonts.h"

// FLTK's input context, exported by the library but not declared in its headers.
extern XIC fl_xim_ic;

namespace {

bool input_method_later = false;

void Log(const char* line) {
  static std::FILE* file = [] {
    const char* path = std::getenv("RUKT_EVENT_LOG");
    return path ? std::fopen(path, "a") : nullptr;
  }();
  if (!file) return;
  std::fputs(line, file);
  std::fflush(file);
}

void Quiet(const char*, ...) {}

void OpenWithoutInputMethod() {
  setenv("XMODIFIERS", "@im=bench-later", 1);
  void (*warning)(const char*, ...) = Fl::warning;
  Fl::warning = Quiet;
  fl_open_display();
  Fl::warning = warning;
  unsetenv("XMODIFIERS");
}

void OpenInputMethod(void*) {
  XSetLocaleModifiers("");
  Fl::remove_fd(ConnectionNumber(fl_display));
  fl_open_display(fl_display);
  if (fl_xim_ic) Fl::enable_im();
  Log(fl_xim_ic ? "input method ready\n" : "input method none\n");
}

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
    Log("drawn\n");
    if (input_method_later) {
      Fl::add_timeout(0.0, OpenInputMethod);
    } else {
      Log(fl_xim_ic ? "input method ready\n" : "input method none\n");
    }
  }

 private:
  bool logged_ = false;
};

// Texts of rukt's window: kanji, kana and half-width katakana, so the same glyphs load.
constexpr const char* kLabels[] = {
    "対象ﾌｫﾙﾀﾞ：", "ﾘﾝｸ形式 (出力ﾌｧｲﾙ名)", "参照の形式", "出力形式 (画像ﾌｧｲﾙ)", "開始", "終了"};

}  // namespace

int main(int argc, char** argv) {
  bool labels = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--input-method-later") == 0) {
      input_method_later = true;
    } else if (std::strcmp(argv[i], "--labels") == 0) {
      labels = true;
    } else {
      std::fprintf(stderr, "usage: %s [--input-method-later] [--labels]\n", argv[0]);
      return 2;
    }
  }
  if (input_method_later) OpenWithoutInputMethod();
  if (labels) {
    fl_open_display();
    rukt::fltk::SetUpFonts();
  }
  BareWindow window;
  if (labels) {
    int y = 8;
    for (const char* text : kLabels) {
      auto* box = new Fl_Box(8, y, 200, 16, text);  // the window owns it
      box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
      box->labelfont(FL_HELVETICA);
      box->labelsize(12);
      y += 20;
    }
  }
  window.end();
  window.show();
  return Fl::run();
}
