#include "ui/event_log.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/platform.h"
#include "run/run_report.h"
#include "text/cp932.h"
#include "widgets/controls.h"
#include "widgets/painters.h"

namespace rukt::ui {

namespace {

struct LogState {
  EventSink* sink = nullptr;
  // The states last told, by control; empty until the window is first drawn.
  std::map<std::string, bool, std::less<>> states;
};

LogState& State() {
  static LogState state;
  return state;
}

// The state "changed" tells: a check box's tick, an image's visibility.
std::optional<bool> ToldState(const widgets::Control& control) {
  if (control.kind() == widgets::Kind::kCheckBox)
    return static_cast<const widgets::CheckBox&>(control).Checked();
  if (control.kind() == widgets::Kind::kImage) return control.Visible();
  return std::nullopt;
}

std::string PlaceLine(const std::string& name, const widgets::Rect& r) {
  return "place " + name + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
         std::to_string(r.width) + " " + std::to_string(r.height);
}

void LogPlaces(const widgets::Control& parent, const PlaceOf& place_of) {
  for (const widgets::Control* child : parent.Children()) {
    if (std::optional<widgets::Rect> place = place_of(*child))
      LogEvent(PlaceLine(child->Name(), *place));
    if (std::optional<bool> state = ToldState(*child)) State().states[child->Name()] = *state;
    LogPlaces(*child, place_of);
  }
}

const char* OutcomeWord(run::RunOutcome outcome) {
  switch (outcome) {
    case run::RunOutcome::kWritten:
      return "written";
    case run::RunOutcome::kWrittenWithSkipped:
      return "skipped";
    case run::RunOutcome::kNotWritten:
      return "not-written";
    case run::RunOutcome::kCancelled:
      return "cancelled";
  }
  return "unknown";
}

const char* AnswerWord(widgets::Answer answer) {
  switch (answer) {
    case widgets::Answer::kYes:
      return "yes";
    case widgets::Answer::kNo:
      return "no";
    case widgets::Answer::kClosed:
      break;
  }
  return "closed";
}

class LoggedProgressWindow : public widgets::ProgressWindow {
 public:
  explicit LoggedProgressWindow(std::unique_ptr<widgets::ProgressWindow> window)
      : window_(std::move(window)) {
    LogEvent("progress shown");
  }
  ~LoggedProgressWindow() override {
    window_.reset();
    LogEvent("progress closed");
  }
  LoggedProgressWindow(const LoggedProgressWindow&) = delete;
  LoggedProgressWindow& operator=(const LoggedProgressWindow&) = delete;

  void SetProgress(int done, int total) override {
    // A window starts with no count: "0 / 0" is not told.
    if (done != done_ || total != total_)
      LogEvent("progress " + widgets::ProgressText(done, total));
    done_ = done;
    total_ = total;
    window_->SetProgress(done, total);
  }

 private:
  std::unique_ptr<widgets::ProgressWindow> window_;
  int done_ = 0;
  int total_ = 0;
};

}  // namespace

FileSink::~FileSink() {
  if (file_) std::fclose(file_);
}

void FileSink::Write(std::string_view line) {
  if (!file_) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

void SetEventSink(EventSink* sink) {
  State().sink = sink;
  State().states.clear();
}

bool EventLogOn() { return State().sink != nullptr; }

void LogEvent(std::string_view line) {
  if (EventSink* sink = State().sink) sink->Write(line);
}

std::string OneLine(std::string_view utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

std::string LoggedText(std::string_view cp932) {
  // As the window shows it: what CP932 could not hold of a name is "?", a byte that is no
  // character "_".
  std::string shown(cp932);
  std::replace(shown.begin(), shown.end(), text::kNoCharacter, '?');
  std::optional<std::string> utf8 = text::ToUTF8(shown);
  return OneLine(utf8 ? *utf8 : text::ToFileName(shown));
}

void LogFirstDraw(const widgets::Control& form, int client_width, int client_height,
                  const PlaceOf& place_of) {
  if (!EventLogOn()) return;
  State().states.clear();
  LogPlaces(form, place_of);
  LogEvent("client " + std::to_string(client_width) + "x" + std::to_string(client_height));
  LogEvent("drawn");
}

void LogPlace(std::string_view window, std::string_view name, const widgets::Rect& place) {
  LogEvent(PlaceLine(std::string(window) + ":" + std::string(name), place));
}

void LogChanged(const widgets::Control& control) {
  const std::optional<bool> state = ToldState(control);
  auto told = State().states.find(control.Name());
  if (!state || told == State().states.end() || told->second == *state) return;
  told->second = *state;
  LogEvent("changed " + control.Name() + (*state ? " 1" : " 0"));
}

void LogClosed() { LogEvent("closed"); }

void LogRunStarted(const platform::Path& folder) {
  if (EventLogOn()) LogEvent("run started " + OneLine(folder.Shown()));
}

void LogRunEnded(const platform::ProcessEnd& end) {
  LogEvent(std::string("run ended ") + (end.by_signal ? "signal " : "") + std::to_string(end.code));
}

void LogRunDone(run::RunOutcome outcome) {
  LogEvent(std::string("run done ") + OutcomeWord(outcome));
}

void LoggedDialogs::Message(std::string_view text, std::string_view caption,
                            widgets::DialogIcon icon) {
  const bool on = EventLogOn();
  if (on) LogEvent("dialog " + LoggedText(caption) + " " + LoggedText(text));
  dialogs_.Message(text, caption, icon);
  if (on) LogEvent("answer " + LoggedText(caption) + " ok");
}

void LoggedDialogs::NamesMessage(std::string_view utf8, std::string_view caption,
                                 widgets::DialogIcon icon) {
  const bool on = EventLogOn();
  if (on) LogEvent("dialog " + LoggedText(caption) + " " + OneLine(utf8));
  dialogs_.NamesMessage(utf8, caption, icon);
  if (on) LogEvent("answer " + LoggedText(caption) + " ok");
}

widgets::Answer LoggedDialogs::Ask(std::string_view text, std::string_view caption,
                                   widgets::DialogIcon icon) {
  const bool on = EventLogOn();
  if (on) LogEvent("dialog " + LoggedText(caption) + " " + LoggedText(text));
  const widgets::Answer answer = dialogs_.Ask(text, caption, icon);
  if (on) LogEvent("answer " + LoggedText(caption) + " " + AnswerWord(answer));
  return answer;
}

bool LoggedHelp::Help(const platform::Path& help_file, widgets::HelpCommand command,
                      const std::string& data) {
  if (command == widgets::HelpCommand::kContents && EventLogOn())
    LogEvent("help " + OneLine(help_file.Shown()));
  return help_.Help(help_file, command, data);
}

std::unique_ptr<widgets::ProgressWindow> LoggedRunDisplay::ShowProgress(
    std::string_view folder, std::function<void()> cancel) {
  auto logged_cancel = [cancel = std::move(cancel)] {
    LogEvent("progress cancel");
    cancel();
  };
  return std::make_unique<LoggedProgressWindow>(display_.ShowProgress(folder, logged_cancel));
}

}  // namespace rukt::ui
