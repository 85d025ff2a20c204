#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "generator/channel.h"
#include "support.h"

namespace rukt::generator::testing {
namespace {

// The descriptor the channel has in the child.
constexpr int kChildChannel = 3;

// Starts `program` in `folder` with its output in `streams`; `channel`, when not -1,
// becomes the child's descriptor kChildChannel and is named in its environment.
pid_t Spawn(const std::filesystem::path& program, const std::filesystem::path& folder,
            const std::vector<std::string>& args, const TempFolder& streams, int channel) {
  std::filesystem::path out = streams / "out";
  std::filesystem::path err = streams / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // dup2 onto itself clears close-on-exec as well.
  if (channel >= 0) posix_spawn_file_actions_adddup2(&actions, channel, kChildChannel);
  std::string name = program.string();
  std::vector<std::string> words = args;
  std::vector<char*> argv = {name.data()};
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  for (char** v = environ; *v; ++v) {
    if (!std::string_view(*v).starts_with(Cat(kChannelVariable, "="))) variables.push_back(*v);
  }
  if (channel >= 0) variables.push_back(Cat(kChannelVariable, "=", kChildChannel));
  std::vector<char*> envp;
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, name.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(rc, 0);
  return rc == 0 ? pid : -1;
}

void Wait(pid_t pid, const TempFolder& streams, Finished* finished) {
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    finished->exit_code = WEXITSTATUS(status);
  }
  finished->out = ReadBytes(streams / "out");
  finished->err = ReadBytes(streams / "err");
}

}  // namespace

void SetVariable(const char* name, const std::filesystem::path* value) {
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
}

Finished StartProgram(const std::filesystem::path& program, const std::filesystem::path& folder,
                      const std::vector<std::string>& args) {
  TempFolder streams;
  Finished finished;
  Wait(Spawn(program, folder, args, streams, -1), streams, &finished);
  return finished;
}

ChannelRun StartWithChannel(const std::filesystem::path& program,
                            const std::filesystem::path& folder,
                            const std::vector<std::string>& args,
                            const std::function<Reply(const std::string& line)>& on_line) {
  TempFolder streams;
  ChannelRun run;
  int ends[2];
  EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  pid_t pid = Spawn(program, folder, args, streams, ends[1]);
  ::close(ends[1]);
  std::string pending;
  bool reading = static_cast<bool>(on_line);
  while (reading) {
    char buffer[4096];
    ssize_t n = ::read(ends[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; reading && (end = pending.find('\n')) != std::string::npos;) {
      run.lines.push_back(pending.substr(0, end));
      pending.erase(0, end + 1);
      switch (on_line(run.lines.back())) {
        case Reply::kGoOn:
          break;
        case Reply::kCancel:
          if (pid > 0) ::kill(pid, SIGTERM);
          break;
        case Reply::kStopReading:
          reading = false;
          break;
      }
    }
  }
  ::close(ends[0]);
  if (!pending.empty()) run.lines.push_back(pending);  // a line cut short shows as one
  Wait(pid, streams, &run.finished);
  return run;
}

void WriteSparseFile(const std::filesystem::path& path, std::string_view head, std::uint64_t size) {
  WriteBytes(path, head);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0) << path;
}

void SetModificationTime(const std::filesystem::path& path, std::int64_t seconds) {
  timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

bool MakeLink(const std::filesystem::path& link, std::string_view target) {
  return ::symlink(std::string(target).c_str(), link.c_str()) == 0;
}

bool SystemTakesName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace rukt::generator::testing
