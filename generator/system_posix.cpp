#include <sched.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "generator/system.h"
#include "generator/thumbnails.h"
#include "platform/command_line.h"

namespace rukt::generator {

std::optional<unsigned> AffinityCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
  return std::nullopt;
}

std::optional<unsigned> QuotaCpus() {
  std::ifstream self("/proc/self/cgroup");
  std::string line;
  std::string path;
  while (std::getline(self, line)) {
    if (line.starts_with("0::")) path = line.substr(3);
  }
  if (path.empty()) return std::nullopt;
  // The quota of any cgroup above this one binds as well.
  std::optional<unsigned> limit;
  std::filesystem::path root = "/sys/fs/cgroup";
  std::filesystem::path relative = std::filesystem::path(path).relative_path();
  for (;;) {
    std::ifstream file(root / relative / "cpu.max");
    std::stringstream text;
    text << file.rdbuf();
    if (auto cpus = CpusFromCpuMax(text.str())) limit = std::min(limit.value_or(*cpus), *cpus);
    if (relative.empty()) break;
    relative = relative.parent_path();
  }
  return limit;
}

std::optional<std::uint64_t> PhysicalMemory() {
  struct sysinfo info;
  if (::sysinfo(&info) != 0) return std::nullopt;
  return std::uint64_t{info.totalram} * info.mem_unit;
}

std::tm LocalTime(std::int64_t seconds) {
  std::tm local{};
  auto when = static_cast<time_t>(seconds);
  localtime_r(&when, &local);
  return local;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::optional<std::string> ExactParameterText() {
  const char* text = std::getenv(platform::kParameterTextVariable);
  if (!text) return std::nullopt;
  return std::string(text);
}

bool ErrorsGoToTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace rukt::generator
