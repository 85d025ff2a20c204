#include "run/launch.h"

namespace rukt::run {

int LaunchFile(platform::Platform& platform, const platform::Path& file,
               const platform::Path& parameters, const platform::Path& folder,
               platform::ShowMode show) {
  // Texts are passed whole: the old 80-character buffers cut long paths.
  return platform.ShellExecute(file, parameters, folder, show);
}

int LaunchWatched(platform::Platform& platform, const platform::Path& file,
                  const std::string& parameters, const platform::Path& folder,
                  std::unique_ptr<platform::Process>* process) {
  return platform.ShellExecuteWatched(file, platform::Path::FromCp932(parameters), folder,
                                      platform::ShowMode::kHide, process);
}

}  // namespace rukt::run
