#include "fltk/event_log.h"

#include <cstdio>
#include <cstdlib>

#include "ui/event_log.h"

namespace rukt::fltk {

void OpenEventLog() {
  const char* path = std::getenv("RUKT_EVENT_LOG");
  // A pipe or FIFO works as well.
  std::FILE* file = path && *path ? std::fopen(path, "a") : nullptr;
  if (!file) return;
  static ui::FileSink sink(file);
  ui::SetEventSink(&sink);
}

}  // namespace rukt::fltk
