#include "platform/drive_text_reader.h"

#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace rukt::platform {

struct DriveTextReader::Shared {
  std::mutex mutex;
  std::condition_variable arrived_one;
  std::map<Path, bool> under_way;  // the drive, and whether it is local
  std::vector<Arrival> arrived;
};

DriveTextReader::DriveTextReader() : shared_(std::make_shared<Shared>()) {}

DriveTextReader::~DriveTextReader() = default;

bool DriveTextReader::Read(const Path& drive, std::function<std::string()> read, bool local) {
  {
    std::lock_guard lock(shared_->mutex);
    if (!shared_->under_way.emplace(drive, local).second) return false;
  }
  try {
    std::thread([shared = shared_, drive, read = std::move(read)] {
      std::string text;
      try {
        text = read();
      } catch (const std::exception&) {
        // No text: the row keeps what it shows.
      }
      std::lock_guard lock(shared->mutex);
      shared->under_way.erase(drive);
      shared->arrived.push_back(Arrival{drive, std::move(text)});
      shared->arrived_one.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    std::lock_guard lock(shared_->mutex);
    shared_->under_way.erase(drive);
    return false;
  }
  return true;
}

void DriveTextReader::WaitForLocal(std::chrono::milliseconds limit) {
  std::unique_lock lock(shared_->mutex);
  shared_->arrived_one.wait_for(lock, limit, [this] {
    for (const auto& [drive, local] : shared_->under_way)
      if (local) return false;
    return true;
  });
}

std::vector<DriveTextReader::Arrival> DriveTextReader::Take() {
  std::lock_guard lock(shared_->mutex);
  return std::exchange(shared_->arrived, {});
}

bool DriveTextReader::Pending() const {
  std::lock_guard lock(shared_->mutex);
  return !shared_->under_way.empty() || !shared_->arrived.empty();
}

}  // namespace rukt::platform
