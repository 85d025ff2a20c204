#pragma once
// What a watched generator run says on its channel, and what its end means for the pages.
// Pure: the bytes come from the platform's process, the texts go to the window's boxes.
//
// The channel carries UTF-8 lines: "progress N M", "skipped NAME<TAB>CAUSE", "message TEXT",
// "cause CAUSE<TAB>FIELDS..." (said here in the window's words) and last "end CODE"; their
// words are in protocol/channel.h. Texts here are UTF-8: they hold the names of files and
// folders as the system has them (Dialogs::NamesMessage shows them).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace rukt::run {

struct SkippedFile {
  std::string name;
  std::string cause;
  bool operator==(const SkippedFile&) const = default;
};

struct RunReport {
  int done = 0;
  int total = 0;
  std::vector<SkippedFile> skipped;
  std::vector<std::string> messages;
  std::optional<int> end_code;  // from the "end" line
};

// Splits the channel's bytes into lines as they come; a line counts once it is whole. A line
// of a kind it does not know is left out, so a newer generator can say more.
class ChannelReader {
 public:
  void Feed(std::string_view bytes, RunReport& report);

 private:
  void TakeLine(std::string_view line, RunReport& report);
  std::string partial_;
};

enum class RunOutcome { kWritten, kWrittenWithSkipped, kNotWritten, kCancelled };

// A run that ended by a signal, with a code from 2 up, or with an "end" line saying such a
// code is kNotWritten; a cancel that the user asked for and the generator confirmed is
// kCancelled. A generator that says nothing on the channel (an older one, or another
// program in its place) has written its page when it ends with code 0.
RunOutcome OutcomeOf(const RunReport& report, const platform::ProcessEnd& end, bool cancel_asked);

inline bool PageWritten(RunOutcome outcome) {
  return outcome == RunOutcome::kWritten || outcome == RunOutcome::kWrittenWithSkipped;
}

// The text of the box that tells the user how the run went (the skipped files, or why no
// page was written); empty when the run needs no box.
std::string OutcomeText(RunOutcome outcome, const RunReport& report,
                        const platform::ProcessEnd& end);

// The box of a Start that started no generator: the launch's code, the generator's path and
// the folder it was to run in.
std::string LaunchFailureText(int code, const platform::Path& generator,
                              const platform::Path& folder);

}  // namespace rukt::run
