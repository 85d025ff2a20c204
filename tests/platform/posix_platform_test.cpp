#include "platform/posix_platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "support/temp_dir.h"
#include "text/cp932.h"

namespace rukt::platform {
namespace {

TEST(ErrorTable, MapsErrnoToWindowsCodes) {
  struct Case {
    int error;
    bool folder_missing;
    int code;
  } cases[] = {
      {ENOENT, false, kFileNotFound},
      {ENOENT, true, kPathNotFound},
      {ENOTDIR, false, kPathNotFound},
      {EMFILE, false, kTooManyOpenFiles},
      {ENFILE, false, kTooManyOpenFiles},
      {EACCES, false, kAccessDenied},
      {EPERM, false, kAccessDenied},
      {EROFS, false, kAccessDenied},
      {EISDIR, false, kAccessDenied},
      {ENOSPC, false, kDiskFull},
      {EIO, false, 1117},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrorCodeFromErrno(c.error, c.folder_missing), c.code) << c.error;
}

TEST(Volumes, ParsedFromTheMountTable) {
  const char* table =
      "/dev/vda1 / ext4 rw 0 0\n"
      "proc /proc proc rw 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "/dev/sdb1 /media/usb vfat rw 0 0\n"
      "/dev/sdc1 /run/media/u/disk ext4 rw 0 0\n"
      "/dev/sdd1 /mnt/My\\040Disk ntfs rw 0 0\n"
      "tmpfs /media/ram tmpfs rw 0 0\n"
      "/dev/sde1 /mediaX ext4 rw 0 0\n"
      "/dev/sdf1 /home ext4 rw 0 0\n";
  EXPECT_EQ(ParseVolumes(table),
            (std::vector<std::string>{"/", "/media/usb", "/mnt/My Disk", "/run/media/u/disk"}));
}

TEST(PosixProbe, FindsFilesAndFoldersCaseInsensitivelyAndHoldsTheSearch) {
  testing::TempDir dir;
  dir.Write("ruk.exe", "");
  std::filesystem::create_directory(dir / "Index.HTM");
  PosixPlatform posix;
  EXPECT_TRUE(posix.PathExists(dir / "RUK.EXE"));
  EXPECT_TRUE(posix.ProbeOpen());
  EXPECT_TRUE(posix.PathExists(dir / "index.htm"));  // a folder counts
  EXPECT_FALSE(posix.PathExists(dir / "TOUR000.HTM"));
  EXPECT_FALSE(posix.ProbeOpen());
  EXPECT_FALSE(posix.PathExists(dir / "missing/x"));
  EXPECT_FALSE(posix.PathExists(""));
  EXPECT_TRUE(posix.PathExists(dir / "*.exe"));
  posix.CloseProbe();
  EXPECT_FALSE(posix.ProbeOpen());
  testing::CwdGuard guard;
  ASSERT_EQ(posix.SetCurrentDir(dir.Path()), kOk);
  EXPECT_TRUE(posix.PathExists("RUK.EXE"));  // a bare name is taken from the working directory
}

TEST(PosixFolders, ChangeDirectoryResolvesCaseAndReportsCodes) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "Photos/2000");
  std::filesystem::create_directories(dir / "\xE3\x82\xBD");  // ソ
  dir.Write("file", "");
  testing::CwdGuard guard;
  PosixPlatform posix;
  EXPECT_EQ(posix.SetCurrentDir(dir / "photos/2000"), kOk);
  EXPECT_EQ(posix.GetCurrentDir(), text::FromFileName(dir / "Photos/2000"));
  EXPECT_EQ(posix.SetCurrentDir(dir.Path() + "/\x83\x5C"), kOk);
  EXPECT_EQ(posix.SetCurrentDir(dir / "nope"), kFileNotFound);
  EXPECT_EQ(posix.SetCurrentDir(dir / "nope/deeper"), kPathNotFound);
  EXPECT_EQ(posix.SetCurrentDir(dir / "file"), kPathNotFound);
  EXPECT_EQ(posix.SetCurrentDir("\x83"), kPathNotFound);  // not a name any file system holds
  // A folder whose name CP932 cannot hold is listed with a byte no name holds, so its row
  // cannot be entered, not even when a folder named with "?" in its place exists.
  std::filesystem::create_directory(dir / "\xF0\x9F\x98\x80x");  // 😀x
  std::filesystem::create_directory(dir / "?x");
  auto names = posix.Subfolders(dir.Path());
  const std::string unheld = std::string(1, text::kNoCharacter) + "x";
  EXPECT_NE(std::find(names.begin(), names.end(), unheld), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "?x"), names.end());
  EXPECT_EQ(posix.SetCurrentDir(dir.Path() + "/" + unheld), kPathNotFound);
  EXPECT_EQ(posix.SetCurrentDir(dir / "?x"), kOk);
  EXPECT_EQ(posix.SetCurrentDir(dir.Path() + "/\x83\x5C"), kOk);
  std::filesystem::remove(dir / "\xF0\x9F\x98\x80x");
  std::filesystem::remove(dir / "?x");
  EXPECT_EQ(posix.GetCurrentDir(), text::FromFileName(dir.Path()) + "/\x83\x5C");
  auto subfolders = posix.Subfolders(dir.Path());
  std::sort(subfolders.begin(), subfolders.end());
  EXPECT_EQ(subfolders, (std::vector<std::string>{"Photos", "\x83\x5C"}));
}

// A CP932 name stands for the one entry of its folder whose CP932 form it is. Names that
// come back different from the trip UTF-8 -> CP932 -> UTF-8 ("〜" comes back as "～") are
// found, and a form that two entries share ("x¥b" and "x\b") stands for neither of them:
// entering, probing, reading and saving all refuse it with code 3.
TEST(PosixNames, ACP932NameStandsOnlyForTheOneEntryOfThatForm) {
  struct Case {
    const char* what;
    std::vector<std::string> entries;  // UTF-8 folder names
    std::string name;                  // CP932
    int code;
    std::string entered;  // the entry the name stands for
  } cases[] = {
      {"wave dash",
       {"\xE6\x97\x85\xE8\xA1\x8C\xE3\x80\x9C"
        "2024"},
       "\x97\xB7\x8D\x73\x81\x60"
       "2024",
       kOk,
       "\xE6\x97\x85\xE8\xA1\x8C\xE3\x80\x9C"
       "2024"},  // 旅行〜2024
      {"yen sign alone",
       {"x\xC2\xA5"
        "b"},
       "x\\b",
       kFileNotFound,
       ""},  // "¥" would be the delimiter on Windows: CP932 holds no such name
      {"yen sign and backslash",
       {"x\xC2\xA5"
        "b",
        "x\\b"},
       "x\\b",
       kOk,
       "x\\b"},
      {"em dash and horizontal bar",
       {"a\xE2\x80\x94"
        "b",
        "a\xE2\x80\x95"
        "b"},
       "a\x81\x5C"
       "b",
       kPathNotFound,
       ""},
      {"minus and full-width hyphen",
       {"1\xE2\x88\x92"
        "2",
        "1\xEF\xBC\x8D"
        "2"},
       "1\x81\x7C"
       "2",
       kPathNotFound,
       ""},
      {"one case variant", {"Photos"}, "PHOTOS", kOk, "Photos"},
      {"two case variants", {"Photos", "PHOTOS"}, "photos", kPathNotFound, ""},
      {"exact case first", {"Photos", "photos"}, "photos", kOk, "photos"},
      {"not held by CP932",
       {"\xF0\x9F\x98\x80"
        "x"},
       "?x",
       kFileNotFound,
       ""},
      {"cut lead byte", {"_"}, "\x83", kPathNotFound, ""},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    for (const auto& entry : c.entries) {
      std::filesystem::create_directory(dir / entry);
      dir.Write(entry + "/RUKT.CFG", entry);
    }
    const std::string folder = text::FromFileName(dir.Path()) + "/" + c.name;
    testing::CwdGuard guard;
    PosixPlatform posix;
    EXPECT_EQ(posix.SetCurrentDir(folder), c.code) << c.what;
    EXPECT_EQ(std::filesystem::current_path().string(), c.code ? guard.Saved() : dir / c.entered)
        << c.what;
    EXPECT_EQ(posix.PathExists(folder + "/RUKT.CFG"), c.code == kOk) << c.what;
    int handle = -1;
    int open = posix.OpenRecord(folder + "/RUKT.CFG", &handle);
    EXPECT_EQ(open, c.code == kOk             ? kOk
                    : c.code == kFileNotFound ? kPathNotFound
                                              : c.code)
        << c.what;
    if (open == kOk) {
      char buffer[64] = {};
      std::size_t delivered = 0;
      posix.ReadRecord(handle, buffer, sizeof buffer, &delivered);
      posix.CloseRecord(handle);
      EXPECT_EQ(std::string(buffer, delivered), c.entered) << c.what;
    }
    bool short_write = false;
    SaveStep step = SaveStep::kCreate;
    int saved = posix.SaveReplacing(folder + "/RUKT.CFG", "new", 3, &short_write, &step);
    EXPECT_EQ(saved, open) << c.what;
    for (const auto& entry : c.entries)
      EXPECT_EQ(dir.Read(entry + "/RUKT.CFG"), entry == c.entered ? "new" : entry) << c.what;
  }
}

// Deeper than the system can report, or named with what CP932 cannot hold: no name.
TEST(PosixFolders, WorkingDirectoryWithoutAName) {
  testing::TempDir dir;
  testing::CwdGuard guard;
  PosixPlatform posix;
  std::filesystem::create_directory(dir / "\xF0\x9F\x98\x80");  // 😀
  std::filesystem::create_directory(dir / "?");                 // what the name would have become
  ASSERT_EQ(::chdir((dir / "\xF0\x9F\x98\x80").c_str()), 0);
  EXPECT_EQ(posix.GetCurrentDir(), "");
  ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
  const std::string level(200, 'd');
  int depth = 0;
  for (; depth * (level.size() + 1) <= PATH_MAX; ++depth) {
    ASSERT_EQ(::mkdir(level.c_str(), 0755), 0);
    ASSERT_EQ(::chdir(level.c_str()), 0);
  }
  EXPECT_EQ(posix.GetCurrentDir(), "");
  // Relative names still reach the folder the system cannot name.
  EXPECT_EQ(posix.SetCurrentDir("."), kOk);
  EXPECT_FALSE(posix.PathExists("RUKT.CFG"));
  bool short_write = false;
  SaveStep step = SaveStep::kCreate;
  EXPECT_EQ(posix.SaveReplacing("RUKT.CFG", "new", 3, &short_write, &step), kOk);
  EXPECT_TRUE(posix.PathExists("rukt.cfg"));
  ::unlink("RUKT.CFG");
  for (; depth > 0; --depth) {
    ASSERT_EQ(::chdir(".."), 0);
    ASSERT_EQ(::rmdir(level.c_str()), 0);
  }
}

TEST(PosixFolders, VolumeRemembersItsCurrentFolder) {
  testing::TempDir dir;
  testing::CwdGuard guard;
  PosixPlatform posix;
  EXPECT_EQ(posix.VolumeOf("/"), "/");
  ASSERT_EQ(posix.SetCurrentDir(dir.Path()), kOk);
  ASSERT_EQ(posix.SetCurrentDir("/"), kOk);
  std::string volume = posix.VolumeOf(dir.Path());
  if (volume != "/") GTEST_SKIP() << "temporary folder lies on another volume";
  ASSERT_EQ(posix.ChangeToVolume("/"), kOk);
  EXPECT_EQ(posix.GetCurrentDir(), "/");
  // Back on the folder last entered there, not on the volume's root.
  ASSERT_EQ(posix.SetCurrentDir(dir.Path()), kOk);
  ASSERT_EQ(posix.ChangeToVolume("/"), kOk);
  EXPECT_EQ(posix.GetCurrentDir(), posix.ResolveCase(dir.Path()));
}

TEST(PosixFolders, EnteringAFolderWithoutPermissionAsUnprivilegedUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to an unprivileged user";
  testing::TempDir dir;
  ::chmod(dir.Path().c_str(), 0755);
  std::filesystem::create_directory(dir / "closed");
  ::chmod((dir / "closed").c_str(), 0700);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
    PosixPlatform posix;
    ::_exit(posix.SetCurrentDir(dir / "closed") == kAccessDenied ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(CommandLine, ArgumentsArriveWholeInCP932) {
  struct Case {
    std::vector<std::string> argv;
    std::vector<std::string> expected;
  } cases[] = {
      {{}, {}},
      {{"/pics"}, {"/pics"}},
      {{"/My Pics", "second"}, {"/My Pics", "second"}},
      {{"/x/\xE3\x82\xBD"}, {"/x/\x83\x5C"}},                            // ソ
      {{"/" + std::string(1000, 'a')}, {"/" + std::string(1000, 'a')}},  // no 256-byte limit
      {{"/x/\xF0\x9F\x98\x80"}, {"/x/\xFF"}},  // 😀: a byte no name holds
  };
  for (const auto& c : cases) EXPECT_EQ(PosixPlatform(c.argv).Arguments(), c.expected);
}

// A relative folder is read once, in the start folder: later moves of the working
// directory do not change which folder it names.
TEST(CommandLine, TheFolderIsMadeAbsoluteAgainstTheStartFolder) {
  struct Case {
    std::string folder, start, expected;
  } cases[] = {
      {"sub", "/start", "/start/sub"},
      {"sub", "/", "/sub"},
      {"./a//b/", "/start", "/start/a/b"},
      {".", "/start", "/start"},
      {"../pics", "/start", "/start/../pics"},  // ".." is the system's to read
      {"/pics/./x", "/start", "/pics/./x"},     // an absolute one stays as given
      {"", "/start", ""},                       // no folder, as with none
  };
  for (const auto& c : cases) EXPECT_EQ(AbsoluteFolder(c.folder, c.start), c.expected) << c.folder;

  testing::TempDir dir;
  std::filesystem::create_directories(dir / "target");
  testing::CwdGuard guard;
  ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
  PosixPlatform posix({"target", "later"});
  ASSERT_EQ(posix.SetCurrentDir("target"), 0);
  EXPECT_EQ(posix.Arguments(), (std::vector<std::string>{dir / "target", "later"}));
  EXPECT_EQ(posix.SetCurrentDir(posix.Arguments().front()), 0);
}

// An argument CP932 cannot hold names no folder, not even one named as "?" would show it.
TEST(CommandLine, ArgumentCP932CannotHoldNamesNoFolder) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "\xF0\x9F\x98\x80");  // 😀
  std::filesystem::create_directory(dir / "?");
  testing::CwdGuard guard;
  PosixPlatform posix({dir / "\xF0\x9F\x98\x80"});
  EXPECT_EQ(posix.SetCurrentDir(posix.Arguments().at(0)), kPathNotFound);
  EXPECT_EQ(std::filesystem::current_path().string(), guard.Saved());
}

}  // namespace
}  // namespace rukt::platform
