#include "fltk/event_log.h"

#include <cstdio>
#include <cstdlib>

namespace rukt::fltk {

namespace {

std::FILE* LogFile() {
  // Opened once and kept for the life of the process; a pipe or FIFO works as well.
  static std::FILE* file = [] {
    const char* path = std::getenv("RUKT_EVENT_LOG");
    return path && *path ? std::fopen(path, "a") : nullptr;
  }();
  return file;
}

}  // namespace

bool EventLogEnabled() { return LogFile() != nullptr; }

void LogEvent(std::string_view line) {
  std::FILE* file = LogFile();
  if (!file) return;
  std::fwrite(line.data(), 1, line.size(), file);
  std::fputc('\n', file);
  std::fflush(file);
}

std::string OneLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

}  // namespace rukt::fltk
