#pragma once
// The event log's file on Linux: the one named by RUKT_EVENT_LOG, appended to. Without the
// variable the log stays off.

namespace rukt::fltk {

// Opens the file and gives it to the event log, for the life of the process.
void OpenEventLog();

}  // namespace rukt::fltk
