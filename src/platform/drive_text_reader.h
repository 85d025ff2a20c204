#pragma once
// Reads the drives' row texts off the window's thread: each drive on a worker of its own, so
// that one that does not answer holds up no other, and the window takes what has arrived when
// it polls. A worker whose drive never answers is left behind; what it brings once the reader
// is gone goes nowhere.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/path.h"

namespace rukt::platform {

class DriveTextReader {
 public:
  struct Arrival {
    Path drive;
    std::string text;  // empty when the reading failed
  };

  DriveTextReader();
  ~DriveTextReader();
  DriveTextReader(const DriveTextReader&) = delete;
  DriveTextReader& operator=(const DriveTextReader&) = delete;

  // Starts `read` for `drive` on a worker, unless a reading of that drive is under way.
  // `local` as DriveText has it. True when it started one.
  bool Read(const Path& drive, std::function<std::string()> read, bool local);
  // Waits until every local reading has arrived, or `limit` has passed.
  void WaitForLocal(std::chrono::milliseconds limit);
  // What arrived since the last call, in the order it came.
  std::vector<Arrival> Take();
  // Readings under way, or arrived and not yet taken.
  bool Pending() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace rukt::platform
