#pragma once
// A scripted stand-in for the dialogs in tests: records every box in order and answers the
// questions from a queue.

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/services.h"

namespace rukt::widgets {

class ScriptedDialogs : public Dialogs {
 public:
  enum class CallKind { kMessage, kAsk };
  struct Call {
    CallKind kind;
    std::string text;
    std::string caption;
    DialogIcon icon;
    bool operator==(const Call&) const = default;
  };

  void Message(std::string_view text, std::string_view caption, DialogIcon icon) override;
  // Takes the next queued answer. With the queue empty it answers `default_answer` and counts
  // the question in `unscripted_asks`, so a test can insist that it scripted every one.
  Answer Ask(std::string_view text, std::string_view caption, DialogIcon icon) override;
  // Recorded in `names` as it came, and in `calls` as a box that shows CP932 would show it.
  void NamesMessage(std::string_view utf8, std::string_view caption, DialogIcon icon) override;

  std::vector<Call> calls;
  std::vector<std::string> names;  // the texts of NamesMessage, UTF-8
  // When set, each box is also written here ("message " and its text, "ask " and its
  // caption), in one order with whatever else a test records there (the platform's launches).
  std::vector<std::string>* trace = nullptr;
  // Runs while each box is open, after it was recorded: what the event loop would do meanwhile.
  std::function<void(const Call&)> while_open;
  std::deque<Answer> answers;
  Answer default_answer = Answer::kYes;
  int unscripted_asks = 0;
};

}  // namespace rukt::widgets
