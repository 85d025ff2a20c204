#include "platform/system_platform.h"

#include <algorithm>

namespace rukt::platform {

void SystemPlatform::Remember(const Path& folder) {
  Path volume = VolumeOf(folder);
  auto it = std::find_if(remembered_.begin(), remembered_.end(),
                         [&](const auto& entry) { return entry.first == volume; });
  if (it == remembered_.end())
    remembered_.emplace_back(volume, folder);
  else
    it->second = folder;
}

int SystemPlatform::ChangeToVolume(const Path& volume) {
  for (const auto& [vol, folder] : remembered_)
    if (vol == volume) return SetCurrentDir(folder);
  return SetCurrentDir(volume);
}

}  // namespace rukt::platform
