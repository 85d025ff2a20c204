#include "fltk/help.h"

#include <FL/Fl_Help_View.H>
#include <sys/stat.h>
#include <unistd.h>

#include "fltk/event_log.h"
#include "fltk/fonts.h"
#include "fltk/window.h"

namespace rukt::fltk {

namespace {

constexpr int kWidth = 520;
constexpr int kHeight = 460;

std::string EscapeHTML(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool Readable(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0;
}

}  // namespace

FltkHelp::FltkHelp() = default;
FltkHelp::~FltkHelp() = default;

std::string MissingHelpPage(const std::string& file_utf8) {
  return "<html><body><p>ヘルプファイル " + EscapeHTML(file_utf8) +
         " が見つかりません。</p></body></html>";
}

bool FltkHelp::Help(const std::string& help_file, widgets::HelpCommand command,
                    const std::string&) {
  if (command == widgets::HelpCommand::kMacro) return true;
  std::string path = DisplayText(help_file);
  LogEvent("help " + path);
  if (!window_) {
    window_ = std::make_unique<ShownWindow>(kWidth, kHeight, "RUK Tolvane ヘルプ");
    view_ = new Fl_Help_View(0, 0, kWidth, kHeight);
    view_->textfont(FontFor(widgets::FontRole::kNormal).face);
    view_->textsize(13);
    window_->resizable(view_);
    window_->end();
    window_->CentreOnScreen();
  }
  if (Readable(path) && view_->load(path.c_str()) == 0) {
    view_->topline(0);
  } else {
    view_->value(MissingHelpPage(path).c_str());
  }
  window_->show();
  return true;
}

void FltkHelp::Hide() {
  if (window_) window_->hide();
}

}  // namespace rukt::fltk
