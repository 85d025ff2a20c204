#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix_platform.h"

namespace rukt::platform {

namespace {

std::string DecodeMountField(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      auto octal = field.substr(i + 1, 3);
      if (octal.size() == 3 &&
          std::all_of(octal.begin(), octal.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out += static_cast<char>((octal[0] - '0') * 64 + (octal[1] - '0') * 8 + (octal[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

bool UnderPrefix(const std::string& path, const std::string& prefix) {
  return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
         path[prefix.size()] == '/';
}

}  // namespace

std::vector<std::string> ParseVolumes(std::string_view mount_table) {
  static const char* const kPseudo[] = {
      "proc",       "sysfs",    "devpts",  "cgroup", "cgroup2", "tmpfs",     "devtmpfs",
      "securityfs", "debugfs",  "tracefs", "autofs", "mqueue",  "hugetlbfs", "binfmt_misc",
      "pstore",     "configfs", "fusectl", "bpf",    "overlay"};
  std::vector<std::string> volumes{"/"};
  // Each line: device, mount point, type, then fields this list does not need.
  auto next_field = [](std::string_view& line) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::string_view{};
    std::size_t end = line.find_first_of(" \t", start);
    std::string_view field = line.substr(start, end - start);
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    return field;
  };
  while (!mount_table.empty()) {
    std::size_t eol = mount_table.find('\n');
    std::string_view line = mount_table.substr(0, eol);
    mount_table.remove_prefix(eol == std::string_view::npos ? mount_table.size() : eol + 1);
    std::string_view device = next_field(line);
    std::string_view mount_field = next_field(line);
    std::string_view type = next_field(line);
    if (device.empty() || mount_field.empty() || type.empty()) continue;
    if (std::find(std::begin(kPseudo), std::end(kPseudo), type) != std::end(kPseudo)) continue;
    std::string mount_point = DecodeMountField(mount_field);
    if (UnderPrefix(mount_point, "/media") || UnderPrefix(mount_point, "/mnt") ||
        UnderPrefix(mount_point, "/run/media")) {
      if (std::find(volumes.begin(), volumes.end(), mount_point) == volumes.end())
        volumes.push_back(mount_point);
    }
  }
  std::sort(volumes.begin(), volumes.end());
  return volumes;
}

std::vector<Path> SystemPlatform::Volumes() {
  std::string table;
  int fd = open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char buffer[8192];
    for (;;) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      table.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
  }
  std::vector<Path> result;
  for (auto& volume : ParseVolumes(table)) result.emplace_back(std::move(volume));
  return result;
}

// A volume's row is its mount point, known without touching the volume.
DriveText SystemPlatform::DriveTextOf(const Path& drive) {
  return DriveText{drive.Shown(), {}, true};
}

Path SystemPlatform::VolumeOf(const Path& path_name) {
  const std::string& path = path_name.Native();
  std::string best = "/";
  for (const auto& volume_name : Volumes()) {
    const std::string& volume = volume_name.Native();
    if (volume == "/") continue;
    if ((path == volume || UnderPrefix(path, volume)) && volume.size() > best.size()) best = volume;
  }
  return Path(best);
}

}  // namespace rukt::platform
