#pragma once
// How the POSIX platform finds a name on the disk, for its files of each concern.

#include <string>
#include <string_view>

#include "platform/path.h"

namespace rukt::platform {

bool IsFolder(const std::string& disk_path);
bool Exists(const std::string& disk_path);
std::string ParentOf(const std::string& path);
// ENOENT means "path not found" when the folder part is missing as well.
int CodeForPath(int error, const std::string& disk_path);
// The disk path of `path` below the disk folder `base`, a component missing as written
// replaced by the one entry of its folder that differs from it only in ASCII letter case.
int Resolve(std::string base, std::string_view path, std::string* disk);
// The disk path of `path`, absolute or taken from the working directory.
int DiskPath(const Path& path, std::string* disk);

}  // namespace rukt::platform
