#pragma once
// The log the real-window checks synchronise on: one UTF-8 line per event, written at once,
// the same lines from both windows. The dialogs, the help and the run display are logged
// here around the system's own; the run watcher tells each run's start, end and outcome; the
// renderers tell what only they see (the first complete draw with every control's place, a
// check box's tick, the close, and a few events of their own). Nothing is written until the
// system gives the log a sink, which it does only when the checks ask for one.

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "widgets/services.h"

// Declared only: the renderers include this header beside the X11 and Windows headers, whose
// macros the model's headers do not survive.
namespace rukt::widgets {
class Control;
struct Rect;
}  // namespace rukt::widgets
namespace rukt::platform {
struct ProcessEnd;
}
namespace rukt::run {
enum class RunOutcome;
}

namespace rukt::ui {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // One whole line, without its end.
  virtual void Write(std::string_view line) = 0;
};

// Lines appended to a file the system opened, each flushed at once; the file is the sink's.
class FileSink : public EventSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;
  void Write(std::string_view line) override;

 private:
  std::FILE* file_;
};

// Where the lines go from now on; nullptr: nowhere. The sink must outlive its use.
void SetEventSink(EventSink* sink);
bool EventLogOn();
void LogEvent(std::string_view line);

// A text on one log line: newlines become the two characters "\n".
std::string OneLine(std::string_view utf8);
// A CP932 text on one log line, in UTF-8 as the window shows it.
std::string LoggedText(std::string_view cp932);

// A control's place in the window, in window pixels at the window's scale; none for a
// control the window does not show.
using PlaceOf = std::function<std::optional<widgets::Rect>(const widgets::Control&)>;

// The main window is on screen and drawn whole: "place NAME LEFT TOP WIDTH HEIGHT" for every
// control under `form`, "client WIDTHxHEIGHT", then "drawn". From then on LogChanged tells
// the check boxes' ticks and the images' visibility.
void LogFirstDraw(const widgets::Control& form, int client_width, int client_height,
                  const PlaceOf& place_of);
// A control of another window, once that window is drawn: "place WINDOW:NAME LEFT TOP WIDTH
// HEIGHT", in that window's pixels at its scale. The windows and their controls: help:Close,
// progress:Cancel, and dialog:Button1, dialog:Button2, ... for a box's buttons left to right
// (a check takes a window's latest line).
void LogPlace(std::string_view window, std::string_view name, const widgets::Rect& place);
// The model changed `control`: "changed NAME 1" or "changed NAME 0" when it is a check box
// whose tick, or an image whose visibility, differs from the one last told.
void LogChanged(const widgets::Control& control);
// The main window was closed.
void LogClosed();

// A watched run: "run started FOLDER" as the watch begins, "run ended CODE" (or "run ended
// signal N") once its end is seen, "run done OUTCOME" (written, skipped, not-written or
// cancelled) once the window has told the user how it went.
void LogRunStarted(const platform::Path& folder);
void LogRunEnded(const platform::ProcessEnd& end);
void LogRunDone(run::RunOutcome outcome);

// The dialogs through the log: "dialog CAPTION TEXT" as a box opens, "answer CAPTION WORD"
// (ok, yes, no or closed) once it is answered.
class LoggedDialogs : public widgets::Dialogs {
 public:
  explicit LoggedDialogs(widgets::Dialogs& dialogs) : dialogs_(dialogs) {}
  void Message(std::string_view text, std::string_view caption, widgets::DialogIcon icon) override;
  void NamesMessage(std::string_view utf8, std::string_view caption,
                    widgets::DialogIcon icon) override;
  widgets::Answer Ask(std::string_view text, std::string_view caption,
                      widgets::DialogIcon icon) override;

 private:
  widgets::Dialogs& dialogs_;
};

// The help through the log: "help FILE" as its contents are asked for.
class LoggedHelp : public widgets::HelpService {
 public:
  explicit LoggedHelp(widgets::HelpService& help) : help_(help) {}
  bool Help(const platform::Path& help_file, widgets::HelpCommand command,
            const std::string& data) override;

 private:
  widgets::HelpService& help_;
};

// The progress windows through the log: "progress shown" once one is on screen, "progress
// N / M" as its count changes, "progress cancel" when its user cancels, "progress closed"
// once it is gone.
class LoggedRunDisplay : public widgets::RunDisplay {
 public:
  explicit LoggedRunDisplay(widgets::RunDisplay& display) : display_(display) {}
  std::unique_ptr<widgets::ProgressWindow> ShowProgress(std::string_view folder,
                                                        std::function<void()> cancel) override;
  void StartTicks(std::function<void()> tick) override { display_.StartTicks(std::move(tick)); }
  void StopTicks() override { display_.StopTicks(); }

 private:
  widgets::RunDisplay& display_;
};

}  // namespace rukt::ui
