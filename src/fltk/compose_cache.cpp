#include "fltk/compose_cache.h"

#include <filesystem>
#include <system_error>

namespace rukt::fltk {

std::optional<std::string> ComposeCacheFolder(const ComposeCacheEnvironment& environment) {
  if (environment.root) return std::nullopt;
  if (environment.xcomposecache && *environment.xcomposecache) return std::nullopt;
  // A relative XDG_CACHE_HOME is to be ignored, as if it were unset.
  std::string base;
  if (environment.xdg_cache_home && environment.xdg_cache_home[0] == '/') {
    base = environment.xdg_cache_home;
  } else if (environment.home && environment.home[0] == '/') {
    base = std::string(environment.home) + "/.cache";
  } else {
    return std::nullopt;
  }
  return base + "/rukt/compose";
}

bool MakeComposeCacheFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories(folder, error);
  if (error || !fs::is_directory(folder, error)) return false;
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
  return !error;
}

}  // namespace rukt::fltk
