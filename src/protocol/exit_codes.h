#pragma once
// How a run of the generator ends: its exit code, which its channel's "end" line repeats.

namespace rukt::protocol {

inline constexpr int kExitDone = 0;
inline constexpr int kExitSkipped = 1;  // pages written, some files could not be read
inline constexpr int kExitBadArguments = 2;
inline constexpr int kExitNotWritten = 3;
inline constexpr int kExitBusy = 4;       // another run is writing in the folder; nothing written
inline constexpr int kExitCancelled = 5;  // the window cancelled the run; no page changed

}  // namespace rukt::protocol
