#pragma once
// What the window logic needs from the screen, as interfaces: FLTK implements them on
// screen, tests use fakes. Texts are CP932.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/path.h"
#include "text/cp932.h"

namespace rukt::widgets {

enum class DialogIcon { kNone, kStop, kExclamation, kQuestion };

// A Yes/No question has three results: the close box is its own.
enum class Answer { kYes, kNo, kClosed };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // A modal box with one "OK" button.
  virtual void Message(std::string_view text, std::string_view caption, DialogIcon icon) = 0;
  // A modal question with "はい(&Y)" (default) and "いいえ(&N)"; Esc answers No.
  virtual Answer Ask(std::string_view text, std::string_view caption, DialogIcon icon) = 0;
  // The box of Message for a text that holds file or folder names as the system has them,
  // all of it in UTF-8. Where a box cannot show that, it shows the text in CP932 with "?" for
  // what CP932 cannot hold.
  virtual void NamesMessage(std::string_view utf8, std::string_view caption, DialogIcon icon) {
    Message(text::FromFileName(utf8, nullptr, '?'), caption, icon);
  }
};

// Which font a text is drawn in: the window's, Label2's (same face, aqua on black) or
// Label5's (15 px bold italic); the help text's 13 px, plain and bold, and its headings' 18
// and 15 px bold.
enum class FontRole { kNormal, kPath, kTitle, kHelp, kHelpBold, kHelpHeading, kHelpSubheading };

class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  virtual int TextWidth(std::string_view cp932, FontRole role) const = 0;
  // The width of a name as shown (UTF-8).
  virtual int NameWidth(std::string_view utf8, FontRole role) const = 0;
};

enum class HelpCommand { kContents, kMacro };

class HelpService {
 public:
  virtual ~HelpService() = default;
  // Returns true when the request was taken.
  virtual bool Help(const platform::Path& help_file, HelpCommand command,
                    const std::string& data) = 0;
  // Hides the service's own window, if it has one: when the main window goes.
  virtual void Hide() {}
};

// The small window that shows a run: caption "RUK Tolvane", the folder, a bar with "N / M"
// and a Cancel button. It closes when the object goes. Both renderers lay it out so, in
// layout pixels (client area; the bar and the button centred).
struct ProgressLayout {
  static constexpr int kWidth = 340;
  static constexpr int kHeight = 110;
  static constexpr int kMargin = 12;
  static constexpr int kBarTop = 34;
  static constexpr int kBarHeight = 20;
  static constexpr int kButtonWidth = 75;
  static constexpr int kButtonHeight = 23;
};

class ProgressWindow {
 public:
  virtual ~ProgressWindow() = default;
  virtual void SetProgress(int done, int total) = 0;
};

// What watching a run needs of the screen.
class RunDisplay {
 public:
  virtual ~RunDisplay() = default;
  // Shows a progress window for a run in `folder` (UTF-8). `cancel` runs when its Cancel
  // button or its close box is used; the window stays until it is destroyed.
  virtual std::unique_ptr<ProgressWindow> ShowProgress(std::string_view folder,
                                                       std::function<void()> cancel) = 0;
  // Calls `tick` about 20 times a second from the event loop, also while a modal box is open,
  // until StopTicks. A tick may open a modal box itself; ticks then go on inside it.
  virtual void StartTicks(std::function<void()> tick) = 0;
  virtual void StopTicks() = 0;
};

}  // namespace rukt::widgets
