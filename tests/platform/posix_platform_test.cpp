#include "platform/posix_platform.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "platform/path_testing.h"
#include "support/temp_dir.h"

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

// Names as the POSIX system has them: bytes.
Path P(const std::string& bytes) { return Path(bytes); }

// A volume's row is its mount point, which needs no reading: the drive box starts no worker.
TEST(Volumes, RowsAreTheMountPointsKnownAtOnce) {
  PosixPlatform posix;
  for (const char* volume : {"/", "/media/usb", "/mnt/My Disk"}) {
    DriveText text = posix.DriveTextOf(P(volume));
    EXPECT_EQ(text.at_once, volume);
    EXPECT_FALSE(text.read) << volume;
  }
}

TEST(PosixProbe, FindsFilesAndFoldersCaseInsensitivelyAndHoldsTheSearch) {
  testing::TempDir dir;
  dir.Write("ruk.exe", "");
  std::filesystem::create_directory(dir / "Index.HTM");
  dir.Write("\xC3\x9Cn\xC3\xAF.htm", "");  // Ünï.htm
  PosixPlatform posix;
  EXPECT_TRUE(posix.PathExists(P(dir / "RUK.EXE")));
  EXPECT_TRUE(posix.ProbeOpen());
  EXPECT_TRUE(posix.PathExists(P(dir / "index.htm")));  // a folder counts
  EXPECT_FALSE(posix.PathExists(P(dir / "TOUR000.HTM")));
  EXPECT_FALSE(posix.ProbeOpen());
  EXPECT_FALSE(posix.PathExists(P(dir / "missing/x")));
  EXPECT_FALSE(posix.PathExists(P("")));
  EXPECT_TRUE(posix.PathExists(P(dir / "*.exe")));
  EXPECT_TRUE(posix.PathExists(P(dir / "?n?.HTM")));  // ? is one whole character
  posix.CloseProbe();
  EXPECT_FALSE(posix.ProbeOpen());
  testing::CwdGuard guard;
  ASSERT_EQ(posix.SetCurrentDir(P(dir.Path())), kOk);
  EXPECT_TRUE(posix.PathExists(P("RUK.EXE")));  // a bare name is taken from the working directory
}

TEST(PosixFolders, ChangeDirectoryResolvesCaseAndReportsCodes) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "Photos/2000");
  dir.Write("file", "");
  testing::CwdGuard guard;
  PosixPlatform posix;
  EXPECT_EQ(posix.SetCurrentDir(P(dir / "photos/2000")), kOk);
  EXPECT_EQ(posix.GetCurrentDir(), P(dir / "Photos/2000"));
  EXPECT_EQ(posix.SetCurrentDir(P(dir / "nope")), kFileNotFound);
  EXPECT_EQ(posix.SetCurrentDir(P(dir / "nope/deeper")), kPathNotFound);
  EXPECT_EQ(posix.SetCurrentDir(P(dir / "file")), kPathNotFound);
  EXPECT_EQ(posix.SetCurrentDir(P("")), kPathNotFound);
}

// Every name is the system's own, held as its bytes: it stands for the entry it came from and
// for no other, whatever CP932 or Unicode would make of it.
TEST(PosixNames, ANameStandsForItsOwnEntry) {
  const std::string nfc = "Caf\xC3\xA9";   // Café, é as one character
  const std::string nfd = "Cafe\xCC\x81";  // Café, e and a combining accent
  const std::string bad = "pic\xFF\xFEs";  // no UTF-8
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    std::string name;
    int code;
    std::string entered;  // the entry the name stands for
  } cases[] = {
      {"latin with accents",
       {"\xC3\x9Cn\xC3\xAF"
        "code"},
       "\xC3\x9Cn\xC3\xAF"
       "code",
       kOk,
       "\xC3\x9Cn\xC3\xAF"
       "code"},
      {"hangul, kanji and an emoji outside the BMP",
       {"\xEC\x82\xAC\xEC\xA7\x84 \xE5\x86\x99\xE7\x9C\x9F \xF0\x9F\x8C\xB8"},
       "\xEC\x82\xAC\xEC\xA7\x84 \xE5\x86\x99\xE7\x9C\x9F \xF0\x9F\x8C\xB8",
       kOk,
       "\xEC\x82\xAC\xEC\xA7\x84 \xE5\x86\x99\xE7\x9C\x9F \xF0\x9F\x8C\xB8"},
      {"NFC beside NFD, the NFC one", {nfc, nfd}, nfc, kOk, nfc},
      {"NFC beside NFD, the NFD one", {nfc, nfd}, nfd, kOk, nfd},
      {"NFC alone is not NFD", {nfc}, nfd, kFileNotFound, ""},
      {"an emoji is no question mark",
       {"\xF0\x9F\x98\x80"
        "x",
        "?x"},
       "?x",
       kOk,
       "?x"},
      {"no UTF-8, by its bytes", {bad, "pic??s"}, bad, kOk, bad},
      {"yen sign and backslash",
       {"x\xC2\xA5"
        "b",
        "x\\b"},
       "x\xC2\xA5"
       "b",
       kOk,
       "x\xC2\xA5"
       "b"},
      {"one case variant", {"Photos"}, "PHOTOS", kOk, "Photos"},
      {"two case variants", {"Photos", "PHOTOS"}, "photos", kPathNotFound, ""},
      {"exact case first", {"Photos", "photos"}, "photos", kOk, "photos"},
      {"only ASCII letters fold", {"caf\xC3\xA9"}, "CAF\xC3\x89", kFileNotFound, ""},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    for (const auto& entry : c.entries) {
      std::filesystem::create_directory(dir / entry);
      dir.Write(entry + "/RUKT.CFG", entry);
    }
    const Path folder = P(dir.Path() + "/" + c.name);
    const Path record = folder.Join(P("RUKT.CFG"), '/');
    testing::CwdGuard guard;
    PosixPlatform posix;
    EXPECT_EQ(posix.SetCurrentDir(folder), c.code) << c.what;
    EXPECT_EQ(std::filesystem::current_path().string(), c.code ? guard.Saved() : dir / c.entered)
        << c.what;
    if (c.code == kOk) {
      EXPECT_EQ(posix.GetCurrentDir(), P(dir / c.entered)) << c.what;
    }
    EXPECT_EQ(posix.PathExists(record), c.code == kOk) << c.what;
    int handle = -1;
    int open = posix.OpenRecord(record, &handle);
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
    int saved = posix.SaveReplacing(record, "new", 3, &short_write, &step);
    EXPECT_EQ(saved, open) << c.what;
    for (const auto& entry : c.entries)
      EXPECT_EQ(dir.Read(entry + "/RUKT.CFG"), entry == c.entered ? "new" : entry) << c.what;
  }
}

TEST(PosixNames, SubfoldersAreListedAsTheSystemHasThem) {
  testing::TempDir dir;
  const std::vector<std::string> names = {"Photos",
                                          "\xF0\x9F\x98\x80x",
                                          "?x",
                                          "pic\xFF"
                                          "s",
                                          "Caf\xC3\xA9",
                                          "Cafe\xCC\x81"};
  for (const auto& name : names) std::filesystem::create_directory(dir / name);
  dir.Write("file", "");
  PosixPlatform posix;
  std::vector<std::string> listed;
  for (const Path& name : posix.Subfolders(P(dir.Path()))) listed.push_back(name.Native());
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
  // Each listed name enters its own folder.
  testing::CwdGuard guard;
  for (const auto& name : names) {
    ASSERT_EQ(posix.SetCurrentDir(P(dir.Path()).Join(P(name), '/')), kOk) << name;
    EXPECT_EQ(std::filesystem::current_path().string(), dir / name);
  }
  EXPECT_EQ(P("pic\xFF"
              "s")
                .Shown(),
            "pic\xEF\xBF\xBDs");
}

// Deeper than the system can report: no name.
// Names that begin with a dot are hidden, as the file browsers hide them, also behind a link;
// a dot inside or at the end of a name hides nothing. A hidden folder can still be entered.
TEST(PosixNames, SubfoldersWhoseNameBeginsWithADotAreHidden) {
  testing::TempDir dir;
  struct Case {
    const char* name;
    bool listed;
  };
  const Case cases[] = {
      {".config", false}, {"...", false}, {".git", false}, {"Photos", true},
      {"a.b", true},      {"x.", true},   {"_.x", true},   {"\xE5\x86\x99.", true},
  };
  // "." and ".." come from every folder; they are never rows either.
  for (const Case& c : cases)
    ASSERT_TRUE(std::filesystem::create_directory(dir / c.name)) << c.name;
  std::filesystem::create_directory_symlink(dir / "Photos", dir / ".link");
  std::filesystem::create_directory_symlink(dir / ".config", dir / "link");
  PosixPlatform posix;
  std::vector<std::string> listed;
  for (const Path& name : posix.Subfolders(P(dir.Path()))) listed.push_back(name.Native());
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> expected{"link"};
  for (const Case& c : cases)
    if (c.listed) expected.push_back(c.name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
  testing::CwdGuard guard;
  ASSERT_EQ(posix.SetCurrentDir(P(dir / ".config")), kOk);
  EXPECT_EQ(posix.GetCurrentDir(), P(dir / ".config"));
}

TEST(PosixFolders, WorkingDirectoryWithoutAName) {
  testing::TempDir dir;
  testing::CwdGuard guard;
  PosixPlatform posix;
  ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
  const std::string level(200, 'd');
  int depth = 0;
  for (; depth * (level.size() + 1) <= PATH_MAX; ++depth) {
    ASSERT_EQ(::mkdir(level.c_str(), 0755), 0);
    ASSERT_EQ(::chdir(level.c_str()), 0);
  }
  EXPECT_EQ(posix.GetCurrentDir(), P(""));
  // Relative names still reach the folder the system cannot name.
  EXPECT_EQ(posix.SetCurrentDir(P(".")), kOk);
  EXPECT_FALSE(posix.PathExists(P("RUKT.CFG")));
  bool short_write = false;
  SaveStep step = SaveStep::kCreate;
  EXPECT_EQ(posix.SaveReplacing(P("RUKT.CFG"), "new", 3, &short_write, &step), kOk);
  EXPECT_TRUE(posix.PathExists(P("rukt.cfg")));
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
  EXPECT_EQ(posix.VolumeOf(P("/")), P("/"));
  ASSERT_EQ(posix.SetCurrentDir(P(dir.Path())), kOk);
  const Path entered = posix.GetCurrentDir();
  ASSERT_EQ(posix.SetCurrentDir(P("/")), kOk);
  Path volume = posix.VolumeOf(P(dir.Path()));
  if (volume != P("/")) GTEST_SKIP() << "temporary folder lies on another volume";
  ASSERT_EQ(posix.ChangeToVolume(P("/")), kOk);
  EXPECT_EQ(posix.GetCurrentDir(), P("/"));
  // Back on the folder last entered there, not on the volume's root.
  ASSERT_EQ(posix.SetCurrentDir(P(dir.Path())), kOk);
  ASSERT_EQ(posix.ChangeToVolume(P("/")), kOk);
  EXPECT_EQ(posix.GetCurrentDir(), entered);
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
    ::_exit(posix.SetCurrentDir(P(dir / "closed")) == kAccessDenied ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

std::vector<Path> Paths(const std::vector<std::string>& bytes) {
  std::vector<Path> paths;
  for (const auto& name : bytes) paths.push_back(P(name));
  return paths;
}

TEST(CommandLine, ArgumentsArriveWholeAsTheSystemGaveThem) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"/pics"},
      {"/My Pics", "second"},
      {"/x/\xE3\x82\xBD"},                   // ソ
      {"/" + std::string(1000, 'a')},        // no 256-byte limit
      {"/x/\xF0\x9F\x98\x80 \xEC\x82\xAC"},  // what CP932 cannot hold
      {"/x/pic\xFF"},                        // no UTF-8
  };
  for (const auto& argv : cases) EXPECT_EQ(PosixPlatform(Paths(argv)).Arguments(), Paths(argv));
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
  PosixPlatform posix(Paths({"target", "later"}));
  ASSERT_EQ(posix.SetCurrentDir(P("target")), 0);
  EXPECT_EQ(posix.Arguments(), Paths({dir / "target", "later"}));
  EXPECT_EQ(posix.SetCurrentDir(posix.Arguments().front()), 0);
}

// An argument CP932 cannot hold is a folder like any other, and never one named "?".
TEST(CommandLine, AnArgumentCP932CannotHoldNamesItsFolder) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir / "\xF0\x9F\x98\x80");  // 😀
  std::filesystem::create_directory(dir / "?");
  testing::CwdGuard guard;
  PosixPlatform posix(Paths({dir / "\xF0\x9F\x98\x80"}));
  EXPECT_EQ(posix.SetCurrentDir(posix.Arguments().at(0)), kOk);
  EXPECT_EQ(std::filesystem::current_path().string(), dir / "\xF0\x9F\x98\x80");
}

// Where the folder of the last run is kept: an absolute XDG_STATE_HOME, else ~/.local/state.
TEST(LastFolder, KeptInTheStateFolderAndOnlyWhileItIsThere) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "home");
  const std::string folder = dir / "Ünïcode 写真 🌸 사진";
  std::filesystem::create_directories(folder);
  const std::string state = dir / "state";
  struct Case {
    const char* state;  // nullptr: unset
    std::string file;
  } cases[] = {
      {state.c_str(), dir / "state/rukt/last-folder"},
      {nullptr, dir / "home/.local/state/rukt/last-folder"},
      {"relative/state", dir / "home/.local/state/rukt/last-folder"},
  };
  const char* old_home = std::getenv("HOME");
  const char* old_state = std::getenv("XDG_STATE_HOME");
  const std::string saved_home = old_home ? old_home : "";
  const std::string saved_state = old_state ? old_state : "";
  ::setenv("HOME", (dir / "home").c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state ? c.state : "unset");
    if (c.state)
      ::setenv("XDG_STATE_HOME", c.state, 1);
    else
      ::unsetenv("XDG_STATE_HOME");
    PosixPlatform posix;
    EXPECT_EQ(PosixPlatform::LastFolderFile(), P(c.file));
    EXPECT_EQ(posix.LastFolder(), P(""));
    posix.KeepLastFolder(P(folder));
    EXPECT_EQ(dir.Read(c.file.substr(dir.Path().size() + 1)), folder);
    EXPECT_EQ(posix.LastFolder(), P(folder));
    // Replaced whole, with nothing left beside it.
    posix.KeepLastFolder(P(dir / "home"));
    EXPECT_EQ(posix.LastFolder(), P(dir / "home"));
    int files = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(c.file).parent_path()))
      files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
    // A relative folder is never kept; a folder that is gone is no place to open.
    posix.KeepLastFolder(P("relative"));
    EXPECT_EQ(posix.LastFolder(), P(dir / "home"));
    dir.Write(c.file.substr(dir.Path().size() + 1), "relative");
    EXPECT_EQ(posix.LastFolder(), P(""));
    dir.Write(c.file.substr(dir.Path().size() + 1), dir / "gone");
    EXPECT_EQ(posix.LastFolder(), P(""));
    std::filesystem::remove_all(std::filesystem::path(c.file).parent_path());
  }
  if (old_home) ::setenv("HOME", saved_home.c_str(), 1);
  if (old_state)
    ::setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
  else
    ::unsetenv("XDG_STATE_HOME");
}

}  // namespace
}  // namespace rukt::platform
