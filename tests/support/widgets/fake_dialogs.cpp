#include "widgets/fake_dialogs.h"

namespace rukt::widgets {

void ScriptedDialogs::Message(std::string_view text, std::string_view caption, DialogIcon icon) {
  calls.push_back(Call{CallKind::kMessage, std::string(text), std::string(caption), icon});
  if (trace) trace->push_back("message " + std::string(text));
  if (while_open) while_open(calls.back());
}

void ScriptedDialogs::NamesMessage(std::string_view utf8, std::string_view caption,
                                   DialogIcon icon) {
  names.emplace_back(utf8);
  Dialogs::NamesMessage(utf8, caption, icon);
}

Answer ScriptedDialogs::Ask(std::string_view text, std::string_view caption, DialogIcon icon) {
  calls.push_back(Call{CallKind::kAsk, std::string(text), std::string(caption), icon});
  if (trace) trace->push_back("ask " + std::string(caption));
  if (while_open) while_open(calls.back());
  if (answers.empty()) {
    ++unscripted_asks;
    return default_answer;
  }
  Answer answer = answers.front();
  answers.pop_front();
  return answer;
}

}  // namespace rukt::widgets
