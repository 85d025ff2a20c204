#pragma once
// The platform on POSIX: UTF-8 file system, "/" paths, volumes from the mount table,
// launches through posix_spawn (never a shell) and xdg-open.

#include <string>
#include <string_view>
#include <vector>

#include "platform/system_platform.h"

namespace rukt::platform {

// errno -> code. `folder_part_missing` tells ENOENT apart: 3 when the folder part of the
// path does not exist, 2 otherwise.
int ErrorCodeFromErrno(int error, bool folder_part_missing = false);

// Mount points that stand in for drives, from the text of /proc/self/mounts: "/" and
// every real file system mounted under /media, /mnt and /run/media; sorted.
std::vector<std::string> ParseVolumes(std::string_view mount_table);

// `folder` (UTF-8) taken from `start` when relative, without its "." and empty components;
// an absolute or empty one as it is.
std::string AbsoluteFolder(const std::string& folder, const std::string& start);

using PosixPlatform = SystemPlatform;

}  // namespace rukt::platform
