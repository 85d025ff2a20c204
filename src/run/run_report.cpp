#include "run/run_report.h"

#include <charconv>
#include <cstddef>

#include "platform/path.h"
#include "protocol/channel.h"
#include "protocol/exit_codes.h"
#include "text/cp932.h"

namespace rukt::run {

namespace {

namespace words = protocol::channel;

// The boxes' own words are written in CP932, as all of the window's are, and said in UTF-8.
std::string Utf8(const char* cp932) { return text::ToFileName(cp932); }

// ページを作成しましたが、読めないファイルがありました。
const std::string kSkippedHeading = Utf8(
    "\x83\x79\x81\x5b\x83\x57\x82\xf0\x8d\xec\x90\xac\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x82\xaa"
    "\x81\x41\x93\xc7\x82\xdf\x82\xc8\x82\xa2\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x82\xa0"
    "\x82\xe8\x82\xdc\x82\xb5\x82\xbd\x81\x42");
// ページを作成できませんでした。
const std::string kFailedHeading = Utf8(
    "\x83\x79\x81\x5b\x83\x57\x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1"
    "\x82\xc5\x82\xb5\x82\xbd\x81\x42");
// ページを作成しましたが、問題がありました。
const std::string kTroubleHeading = Utf8(
    "\x83\x79\x81\x5b\x83\x57\x82\xf0\x8d\xec\x90\xac\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x82\xaa"
    "\x81\x41\x96\xe2\x91\xe8\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb5\x82\xbd\x81\x42");
const std::string kNameCauseSeparator = Utf8("\x81\x46");   // ：
const std::string kMoreBefore = Utf8("\x82\xd9\x82\xa9 ");  // ほか
const std::string kMoreAfter = Utf8(" \x8c\x8f");           // 件
// ruk.exe が途中で終わりました（シグナル N）。
const std::string kSignalBefore = Utf8(
    "ruk.exe \x82\xaa\x93\x72\x92\x86\x82\xc5\x8f\x49\x82\xed\x82\xe8\x82\xdc\x82\xb5\x82\xbd"
    "\x81\x69\x83\x56\x83\x4f\x83\x69\x83\x8b ");
const std::string kSignalAfter = Utf8("\x81\x6a\x81\x42");
// ruk.exe が結果を知らせずに終わりました（終了コード N）。
const std::string kSilentBefore = Utf8(
    "ruk.exe \x82\xaa\x8c\x8b\x89\xca\x82\xf0\x92\x6d\x82\xe7\x82\xb9\x82\xb8\x82\xc9"
    "\x8f\x49\x82\xed\x82\xe8\x82\xdc\x82\xb5\x82\xbd\x81\x69\x8f\x49\x97\xb9\x83\x52\x81\x5b"
    "\x83\x68 ");
// ruk.exe が終了コード N で終わりました。
const std::string kCodeBefore = Utf8("ruk.exe \x82\xaa\x8f\x49\x97\xb9\x83\x52\x81\x5b\x83\x68 ");
const std::string kCodeAfter =
    Utf8(" \x82\xc5\x8f\x49\x82\xed\x82\xe8\x82\xdc\x82\xb5\x82\xbd\x81\x42");

// The window's names of the numbers a run may refuse: the captions of their controls.
struct SubjectName {
  std::string_view subject;
  const char* name;
};
constexpr SubjectName kSubjectNames[] = {
    {words::kThumbnailSize, "\xbb\xb2\xbd\xde"},                // ｻｲｽﾞ
    {words::kRowsPerPage, "\x8d\x73\x81\x5e\xcc\xa7\xb2\xd9"},  // 行／ﾌｧｲﾙ
    {words::kPerRow, "\xbb\xd1\xc8\xb2\xd9\x81\x5e\x8d\x73"},   // ｻﾑﾈｲﾙ／行
};
const std::string kOpenQuote = Utf8("\x81\x75");   // 「
const std::string kCloseQuote = Utf8("\x81\x76");  // 」
// は数ではありません
const std::string kIsNoNumber =
    Utf8("\x82\xcd\x90\x94\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1");
// に数がありません
const std::string kHasNoNumber =
    Utf8("\x82\xc9\x90\x94\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1");
// は範囲の外です
const std::string kIsOutOfRange = Utf8("\x82\xcd\x94\xcd\x88\xcd\x82\xcc\x8a\x4f\x82\xc5\x82\xb7");
// （LOW から HIGH までの数字で書きます）。
const std::string kRangeBefore = Utf8("\x81\x69");
const std::string kRangeMiddle = Utf8(" \x82\xa9\x82\xe7 ");
const std::string kRangeAfter = Utf8(
    " \x82\xdc\x82\xc5\x82\xcc\x90\x94\x8e\x9a\x82\xc5\x8f\x91\x82\xab\x82\xdc\x82\xb7\x81\x6a\x81"
    "\x42");

// A box taller than the screen hides its OK button: the rest is counted, not listed.
constexpr std::size_t kListedLines = 12;

// The channel is UTF-8, and so are the boxes' texts, which hold names as the system has them.
std::string Inside(std::string_view utf8) { return platform::ValidUtf8(utf8); }

// Accepts only text that is a number to its last character: "12" passes, while "12x", " 12" and
// "+12" fail. "12x" still stores 12 in *value, so callers must ignore it on false.
bool ParseInt(std::string_view text, int* value) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size();
}

std::vector<std::string_view> SplitTabs(std::string_view text) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    std::size_t tab = text.find('\t', start);
    fields.push_back(text.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// The sentence for a "cause" line, in the names of the window's own controls; nullopt for a
// cause it does not know or fields it cannot read.
std::optional<std::string> CauseSentence(std::string_view fields_text) {
  std::vector<std::string_view> fields = SplitTabs(fields_text);
  int low = 0;
  int high = 0;
  if (fields.size() < 5 || !ParseInt(fields[3], &low) || !ParseInt(fields[4], &high)) {
    return std::nullopt;
  }
  const std::string_view cause = fields[0];
  if (cause != words::kNotANumber && cause != words::kOutOfRange) return std::nullopt;
  std::string out = Inside(fields[1]);
  for (const SubjectName& known : kSubjectNames) {
    if (known.subject == fields[1]) out = Utf8(known.name);
  }
  const std::string value = Inside(fields[2]);
  if (cause == words::kNotANumber && value.empty()) {
    out += kHasNoNumber;
  } else {
    out += kOpenQuote + value + kCloseQuote;
    out += cause == words::kOutOfRange ? kIsOutOfRange : kIsNoNumber;
  }
  return out + kRangeBefore + std::to_string(low) + kRangeMiddle + std::to_string(high) +
         kRangeAfter;
}

void AppendList(std::string& out, const std::vector<std::string>& lines) {
  // Twelve lines are listed whole; thirteen become eleven plus a count of 2, so the list never
  // exceeds kListedLines.
  std::size_t shown = lines.size() > kListedLines ? kListedLines - 1 : lines.size();
  for (std::size_t i = 0; i < shown; ++i) out += "\n" + lines[i];
  if (shown < lines.size())
    out += "\n" + std::string(kMoreBefore) + std::to_string(lines.size() - shown) + kMoreAfter;
}

// The code a run that sent its end line ended with. Its exit code may have been lost by a
// program in between, so its own word counts too.
int SaidCode(const RunReport& report, const platform::ProcessEnd& end) {
  return end.code != protocol::kExitDone ? end.code : *report.end_code;
}

}  // namespace

void ChannelReader::Feed(std::string_view bytes, RunReport& report) {
  // A read can stop in mid-line or mid-character, so the bytes wait here undecoded until their
  // newline comes.
  partial_.append(bytes);
  std::size_t start = 0;
  for (std::size_t newline; (newline = partial_.find('\n', start)) != std::string::npos;
       start = newline + 1) {
    std::string_view line(partial_.data() + start, newline - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    TakeLine(line, report);
  }
  // Erased only after the loop, since each line passed to TakeLine is a view into partial_. After
  // "a\nb" the "b" stays for the next call.
  partial_.erase(0, start);
}

void ChannelReader::TakeLine(std::string_view line, RunReport& report) {
  std::size_t blank = line.find(' ');
  std::string_view kind = line.substr(0, blank);
  std::string_view rest = blank == std::string_view::npos ? "" : line.substr(blank + 1);
  if (kind == words::kProgress) {
    std::size_t second = rest.find(' ');
    int done = 0;
    int total = 0;
    if (second != std::string_view::npos && ParseInt(rest.substr(0, second), &done) &&
        ParseInt(rest.substr(second + 1), &total) && done >= 0 && total >= 0) {
      report.done = done;
      report.total = total;
    }
  } else if (kind == words::kSkipped) {
    std::size_t tab = rest.find('\t');
    report.skipped.push_back({Inside(rest.substr(0, tab)),
                              tab == std::string_view::npos ? "" : Inside(rest.substr(tab + 1))});
  } else if (kind == words::kMessage) {
    report.messages.push_back(Inside(rest));
  } else if (kind == words::kCause) {
    if (std::optional<std::string> sentence = CauseSentence(rest))
      report.messages.push_back(std::move(*sentence));
  } else if (kind == words::kEnd) {
    int code = 0;
    if (ParseInt(rest, &code)) report.end_code = code;
  }
}

RunOutcome OutcomeOf(const RunReport& report, const platform::ProcessEnd& end, bool cancel_asked) {
  if (end.by_signal) return RunOutcome::kNotWritten;
  // A generator that does not report on the channel has only its exit code to tell.
  if (!report.end_code)
    return end.code == protocol::kExitDone ? RunOutcome::kWritten : RunOutcome::kNotWritten;
  const int code = SaidCode(report, end);
  if (code == protocol::kExitDone) return RunOutcome::kWritten;
  if (code == protocol::kExitSkipped) return RunOutcome::kWrittenWithSkipped;
  if (code == protocol::kExitCancelled && cancel_asked) return RunOutcome::kCancelled;
  return RunOutcome::kNotWritten;
}

std::string OutcomeText(RunOutcome outcome, const RunReport& report,
                        const platform::ProcessEnd& end) {
  std::vector<std::string> lines;
  switch (outcome) {
    case RunOutcome::kWritten:
    case RunOutcome::kCancelled:
      return {};
    case RunOutcome::kWrittenWithSkipped: {
      // What the run said of itself first: a list of many files would count it out.
      lines = report.messages;
      for (const SkippedFile& file : report.skipped)
        lines.push_back(file.cause.empty() ? file.name
                                           : file.name + kNameCauseSeparator + file.cause);
      std::string out =
          report.skipped.empty() && !lines.empty() ? kTroubleHeading : kSkippedHeading;
      if (!lines.empty()) out += "\n";
      AppendList(out, lines);
      return out;
    }
    case RunOutcome::kNotWritten: {
      lines = report.messages;
      // An end the generator could not report itself is said in our words.
      if (end.by_signal)
        lines.push_back(kSignalBefore + std::to_string(end.code) + kSignalAfter);
      else if (!report.end_code)
        lines.push_back(kSilentBefore + std::to_string(end.code) + kSignalAfter);
      else if (lines.empty())
        lines.push_back(kCodeBefore + std::to_string(SaidCode(report, end)) + kCodeAfter);
      std::string out = kFailedHeading;
      out += "\n";
      AppendList(out, lines);
      return out;
    }
  }
  return {};
}

namespace {

// ruk.exe を起動できませんでした（…）。
const std::string kNotStartedBefore = Utf8(
    "ruk.exe \x82\xf0\x8b\x4e\x93\xae\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5"
    "\x82\xb5\x82\xbd\x81\x69");
const std::string kNotStartedAfter = Utf8("\x81\x6a\x81\x42");
// （… がありません）
const std::string kMissing = Utf8(" \x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1");
// （… を実行できません）
const std::string kNotRunnable =
    Utf8(" \x82\xf0\x8e\xc0\x8d\x73\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1");
// （フォルダ … を開けません）
const std::string kFolderBefore = Utf8("\x83\x74\x83\x48\x83\x8b\x83\x5f ");
const std::string kFolderAfter = Utf8(" \x82\xf0\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1");
// （エラー N）
const std::string kErrorBefore = Utf8("\x83\x47\x83\x89\x81\x5b ");

}  // namespace

std::string LaunchFailureText(int code, const platform::Path& generator_path,
                              const platform::Path& folder_path) {
  const std::string generator = generator_path.Shown();
  const std::string folder = folder_path.Shown();
  std::string reason;
  switch (code) {
    case platform::kFileNotFound:
    case platform::kPathNotFound:
      reason = generator + kMissing;
      break;
    case platform::kAccessDenied:
    case platform::kBadExeFormat:
      reason = generator + kNotRunnable;
      break;
    case platform::kInvalidDirectory:
      reason = kFolderBefore + folder + kFolderAfter;
      break;
    default:
      reason = kErrorBefore + std::to_string(code);
      break;
  }
  return std::string(kFailedHeading) + "\n\n" + kNotStartedBefore + reason + kNotStartedAfter;
}

}  // namespace rukt::run
