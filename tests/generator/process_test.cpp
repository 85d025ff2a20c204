// ruk.exe as the front end starts it: a separate process in the target folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support.h"

namespace rukt::generator {
namespace {

using testing::JpegBytes;
using testing::QuadrantImage;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

struct Finished {
  int exit_code = -1;
  std::string out;
  std::string err;
};

Finished Start(const std::filesystem::path& folder, std::vector<std::string> args) {
  TempFolder streams;
  std::filesystem::path out = streams / "out";
  std::filesystem::path err = streams / "err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string program = RUK_EXE;
  std::vector<char*> argv = {program.data()};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  Finished finished;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(rc, 0);
  int status = 0;
  if (rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    finished.exit_code = WEXITSTATUS(status);
  }
  finished.out = ReadBytes(out);
  finished.err = ReadBytes(err);
  return finished;
}

std::size_t EntryCount(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                std::filesystem::directory_iterator()));
}

TEST(Process, BadArgumentsGiveOneLineAndExitTwoAndWriteNothing) {
  TempFolder folder;
  WriteBytes(folder / "p.jpg", JpegBytes(QuadrantImage(40, 30)));
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"Index", "/Z"}, {"a", "b", "c"}, {"x/y", "/P10"}, {"Index", "/P-3"}, {"/t", "/D2"}}) {
    Finished f = Start(folder.path(), args);
    EXPECT_EQ(f.exit_code, 2) << args[0];
    EXPECT_EQ(std::count(f.err.begin(), f.err.end(), '\n'), 1) << f.err;
    EXPECT_TRUE(f.err.starts_with("ruk.exe: ")) << f.err;
    EXPECT_EQ(EntryCount(folder.path()), 1u);
  }
}

TEST(Process, HelpAndVersionGoToStandardOutput) {
  TempFolder folder;
  Finished help = Start(folder.path(), {"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Usage"), std::string::npos);
  Finished version = Start(folder.path(), {"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_TRUE(version.out.starts_with("ruk.exe "));
  EXPECT_EQ(EntryCount(folder.path()), 0u);
}

TEST(Process, RunsInItsWorkingFolderQuietlyWhenStderrIsNoTerminal) {
  TempFolder folder;
  WriteBytes(folder / "p.jpg", JpegBytes(QuadrantImage(40, 30)));
  Finished f = Start(folder.path(), {"Index", "/P100", "/M", "/R", "/L", "/S2", "/C"});
  EXPECT_EQ(f.exit_code, 0);
  EXPECT_EQ(f.err, "");
  EXPECT_EQ(f.out, "");
  EXPECT_TRUE(std::filesystem::exists(folder / "Index.HTM"));
  EXPECT_TRUE(std::filesystem::is_directory(folder / "ruk_thumbs"));
}

}  // namespace
}  // namespace rukt::generator
