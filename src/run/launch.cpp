#include "run/launch.h"

namespace rukt::run {

int LaunchFile(platform::Platform& platform, const std::string& file, const std::string& parameters,
               const std::string& folder, platform::ShowMode show) {
  // Texts are passed whole: the old 80-character buffers cut long paths.
  return platform.ShellExecute(file, parameters, folder, show);
}

int LaunchWatched(platform::Platform& platform, const std::string& file,
                  const std::string& parameters, const std::string& folder,
                  std::unique_ptr<platform::Process>* process) {
  return platform.ShellExecuteWatched(file, parameters, folder, platform::ShowMode::kHide, process);
}

}  // namespace rukt::run
