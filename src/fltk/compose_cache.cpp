#include "fltk/compose_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), error);
  if (error) return false;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // Only a real folder of ours: a link would have the mode and libX11's file put elsewhere.
  struct stat named;
  if (::lstat(folder.c_str(), &named) != 0 || !S_ISDIR(named.st_mode) ||
      named.st_uid != ::geteuid())
    return false;
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened;
  bool ours = ::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev &&
              opened.st_ino == named.st_ino && ::fchmod(fd, 0700) == 0;
  ::close(fd);
  return ours;
}

}  // namespace rukt::fltk
