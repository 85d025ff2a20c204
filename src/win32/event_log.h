#pragma once
// The event log's file on Windows: the one named by RUKT_EVENT_LOG, appended to and open to
// other readers. Without the variable the log stays off.

namespace rukt::win32 {

// Opens the file and gives it to the event log, for the life of the process.
void OpenEventLog();

}  // namespace rukt::win32
