// A child for launch tests: appends its working folder and arguments to the file named by
// RUKT_RECORD_TO, one per line, then a line "end". Reads stdin to show where it points.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv) {
  const char* out = std::getenv("RUKT_RECORD_TO");
  if (!out) return 3;
  char cwd[PATH_MAX];
  if (!::getcwd(cwd, sizeof cwd)) return 4;
  char stdout_target[PATH_MAX] = {};
  ssize_t n = ::readlink("/proc/self/fd/1", stdout_target, sizeof stdout_target - 1);
  if (n < 0) n = 0;
  stdout_target[n] = '\0';
  std::ofstream file(out, std::ios::app);
  file << "program=" << argv[0] << "\n"
       << "cwd=" << cwd << "\n"
       << "stdout=" << stdout_target << "\n";
  for (int i = 1; i < argc; ++i) file << "arg=" << argv[i] << "\n";
  file << "end\n";
  return 0;
}
