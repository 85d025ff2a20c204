// ruk.exe as the front end starts it: a separate process in the target folder.

#include <gtest/gtest.h>

#include <filesystem>

#include "support.h"

namespace rukt::generator {
namespace {

using testing::Finished;
using testing::JpegBytes;
using testing::QuadrantImage;
using testing::ReadBytes;
using testing::StartProgram;
using testing::TempFolder;
using testing::WriteBytes;

Finished Start(const std::filesystem::path& folder, const std::vector<std::string>& args) {
  return StartProgram(RUK_EXE, folder, args);
}

std::size_t EntryCount(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                std::filesystem::directory_iterator()));
}

TEST(Process, BadArgumentsGiveTheCauseAndTheUsageAndExitTwoAndWriteNothing) {
  TempFolder folder;
  WriteBytes(folder / "p.jpg", JpegBytes(QuadrantImage(40, 30)));
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"Index", "/Z"}, {"a", "b", "c"}, {"x/y", "/P10"}, {"Index", "/P-3"}, {"/t", "/D2"},
           {"/P100", "/R"}}) {
    Finished f = Start(folder.path(), args);
    EXPECT_EQ(f.exit_code, 2) << args[0];
    // The cause on one line, then how the program is called.
    EXPECT_TRUE(f.err.starts_with("ruk.exe: ")) << f.err;
    EXPECT_EQ(f.err.find("\nUsage: ruk.exe NAME"), f.err.find('\n')) << f.err;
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

// The folder the window names is the one written in, whatever working folder the system
// started the program in; one that cannot be opened fails the run with nothing written.
TEST(Process, TheFolderTheWindowNamesIsTheOnlyOneWrittenIn) {
  TempFolder work;
  TempFolder target;
  WriteBytes(target / "p.jpg", JpegBytes(QuadrantImage(40, 30)));
  const std::filesystem::path whole = target.path();
  testing::SetVariable("RUKT_FOLDER", &whole);
  Finished written = Start(work.path(), {"Index", "/P100", "/R"});
  const std::filesystem::path gone = target / "gone";
  testing::SetVariable("RUKT_FOLDER", &gone);
  Finished refused = Start(work.path(), {"Index", "/P100", "/R"});
  testing::SetVariable("RUKT_FOLDER", nullptr);

  EXPECT_EQ(written.exit_code, 0) << written.err;
  EXPECT_TRUE(std::filesystem::exists(target / "Index.HTM"));
  EXPECT_EQ(refused.exit_code, 3);
  EXPECT_NE(refused.err.find("gone"), std::string::npos) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(gone));
  EXPECT_EQ(EntryCount(work.path()), 0u);
}

}  // namespace
}  // namespace rukt::generator
