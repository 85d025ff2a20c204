// The Windows platform against the real system (Wine in the cross build's test run).
#include "platform/windows_platform.h"

#include <gtest/gtest.h>
#include <windows.h>
// These need windows.h first.
#include <aclapi.h>
#include <objbase.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/path_testing.h"
#include "support/temp_dir.h"
#include "text/wide.h"

namespace rukt::platform {
namespace {

namespace fs = std::filesystem;

// Names as tests write them: UTF-8.
const std::string kJapanese = "ソフト写真";
// A name no CP932 text holds.
const std::string kUnicode = "Ünïcode 写真 🌸 사진";

Path P(const std::string& utf8) { return Path::FromUtf8(utf8); }

// A fresh folder per test, named with what CP932 cannot hold, removed afterwards with its
// contents.
class TempFolder {
 public:
  TempFolder() : path_(rukt::testing::NewTempFolder(text::WideFromUtf8(kUnicode))) {
    EXPECT_FALSE(path_.empty());
  }
  ~TempFolder() {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder, or `name` in it, in UTF-8.
  std::string Path() const { return text::Utf8FromWide(path_.wstring()); }
  std::string operator/(const std::string& name) const { return Path() + "\\" + name; }
  fs::path Wide(const std::string& name) const { return path_ / text::WideFromUtf8(name); }

  void Write(const std::string& name, const std::string& content) const {
    std::ofstream(Wide(name), std::ios::binary) << content;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Wide(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::size_t EntryCount() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(path_), fs::directory_iterator()));
  }

 private:
  fs::path path_;
};

class CwdGuard {
 public:
  CwdGuard() : saved_(fs::current_path()) {}
  ~CwdGuard() {
    std::error_code ignored;
    fs::current_path(saved_, ignored);
  }

 private:
  fs::path saved_;
};

TEST(WindowsCommandLine, SplitByTheLaunchersRuleWithoutTheProgram) {
  struct Case {
    std::wstring line;
    std::vector<std::wstring> arguments;
  } cases[] = {
      {L"", {}},
      {L"rukt.exe", {}},
      {L"\"C:\\Program Files\\rukt.exe\" \"C:\\My Pics\" x", {L"C:\\My Pics", L"x"}},
      {L"rukt.exe \"C:\\\"", {L"C:\\"}},  // the backslash before the quote is plain
      {L"rukt.exe C:\\ソフト写真", {L"C:\\ソフト写真"}},
      {L"rukt.exe  C:\\a\tC:\\b ", {L"C:\\a", L"C:\\b"}},
      {L"rukt.exe C:\\x\U0001F600\xD55C", {L"C:\\x\U0001F600\xD55C"}},  // as the system has it
      {L"rukt.exe C:\\x\xD800", {L"C:\\x\xD800"}},  // a lone surrogate, which NTFS allows
  };
  for (const Case& c : cases) {
    std::vector<Path> expected;
    for (const auto& argument : c.arguments) expected.emplace_back(argument);
    EXPECT_EQ(ArgumentsOfCommandLine(c.line), expected);
  }
  // The process's own: the test program's options, none of them dropped but its name, read
  // as the window reads the ones it is given.
  auto own = ArgumentsOfCommandLine(GetCommandLineW());
  EXPECT_EQ(WindowsPlatform().Arguments(), WindowsPlatform(own).Arguments());
}

// A relative folder, also one relative to the drive's root or to the drive's current
// folder, is read once, in the start folder: later moves of the working directory do not
// change which folder it names.
TEST(WindowsCommandLine, TheFolderIsMadeAbsoluteAgainstTheStartFolder) {
  TempFolder temp;
  CwdGuard guard;
  fs::create_directories(temp.Wide("target"));
  ASSERT_TRUE(SetCurrentDirectoryW(temp.Wide("").c_str()));
  const std::string drive = temp.Path().substr(0, 2);  // "C:"
  struct Case {
    std::string folder, expected;
  } cases[] = {
      {"target", temp / "target"},
      {".\\target\\", temp / "target\\"},
      {drive + "target", temp / "target"},
      {"\\x", drive + "\\x"},
      {"C:\\x\\..\\y", "C:\\x\\..\\y"},  // whole: as given
      {"\\\\server\\share", "\\\\server\\share"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AbsoluteFolder(P(c.folder)), c.expected) << c.folder;

  WindowsPlatform platform({P("target"), P("later")});
  ASSERT_EQ(platform.SetCurrentDir(P("target")), 0);
  EXPECT_EQ(platform.Arguments(), (std::vector<Path>{P(temp / "target"), P("later")}));
  EXPECT_EQ(platform.SetCurrentDir(platform.Arguments().front()), 0);
}

TEST(WindowsProgramFolder, AsTheSystemNamesIt) {
  struct Case {
    std::wstring program;
    std::wstring folder;
  } cases[] = {
      {L"C:\\Tools\\rukt.exe", L"C:\\Tools"},
      {L"C:\\ソフト写真\\rukt.exe", L"C:\\ソフト写真"},
      {L"C:\\Users\\Jos\xE9\\rukt.exe", L"C:\\Users\\Jos\xE9"},
      {L"C:\\x\xD55C\\rukt.exe", L"C:\\x\xD55C"},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderOfProgram(c.program), Path(c.folder));
  EXPECT_TRUE(WindowsPlatform().PathExists(ProgramFolder().Join(P("platform_test.exe"), '\\')));
}

TEST(WindowsCurrentDir, AnyNameAndTheSystemsCodes) {
  TempFolder temp;
  CwdGuard guard;
  WindowsPlatform platform;
  ASSERT_EQ(platform.SetCurrentDir(P(temp.Path())), kOk);
  EXPECT_EQ(platform.GetCurrentDir(), temp.Path());
  // Names CP932 cannot hold, Japanese ones, and ones that differ in normalisation only.
  for (const std::string& name :
       {std::string("ソ"), kUnicode, std::string("Jos\xC3\xA9"), std::string("Cafe\xCC\x81")}) {
    ASSERT_TRUE(fs::create_directory(temp.Wide(name))) << name;
    ASSERT_EQ(platform.SetCurrentDir(P(temp.Path())), kOk);
    ASSERT_EQ(platform.SetCurrentDir(P(name)), kOk) << name;  // relative
    EXPECT_EQ(platform.GetCurrentDir(), temp / name);
  }
  // Letter case does not matter to the system, in any alphabet it folds.
  ASSERT_EQ(platform.SetCurrentDir(P(temp / "JOS\xC3\x89")), kOk);
  EXPECT_TRUE(fs::equivalent(platform.GetCurrentDir().Native(), temp.Wide("Jos\xC3\xA9")));
  EXPECT_NE(platform.SetCurrentDir(P(temp / "Caf\xC3\xA9")), kOk);  // NFC is not the NFD folder

  // A name ending with a dot or a blank, which the system's paths drop: its path would enter
  // the folder beside it named without that ending, so it enters none. That it is refused is
  // our decision, whatever the system would do with it.
  ASSERT_TRUE(fs::create_directory(temp.Wide("x")));
  ASSERT_EQ(platform.SetCurrentDir(P(temp / "JOS\xC3\x89")), kOk);
  struct Case {
    std::string path;
    int code;
  } cases[] = {
      {temp / "missing", kFileNotFound},
      {temp / "missing\\deeper", kPathNotFound},
      {"", kPathNotFound},
      {temp / "x.", kInvalidName},
      {temp / "x ", kInvalidName},
      {temp / "x. \\deeper", kInvalidName},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform.SetCurrentDir(P(c.path)), c.code) << c.path;
    EXPECT_TRUE(fs::equivalent(platform.GetCurrentDir().Native(), temp.Wide("Jos\xC3\xA9")))
        << "the folder stays";
  }
}

// The folder shown is held as a path: the working directory, which would keep a removable
// drive from being taken out, is that folder only during the calls that resolve a name
// against it, and what it was before afterwards.
TEST(WindowsCurrentDir, HeldAsAPathNotAsTheWorkingDirectory) {
  TempFolder temp;
  CwdGuard guard;
  const fs::path start = fs::current_path();
  ASSERT_NE(start, fs::path(temp.Wide("")).parent_path());
  ASSERT_TRUE(fs::create_directories(temp.Wide("sub\\inner")));
  temp.Write("sub\\page.htm", "x");
  WindowsPlatform platform;
  ASSERT_EQ(platform.SetCurrentDir(P(temp.Path())), kOk);
  EXPECT_EQ(fs::current_path(), start);
  ASSERT_EQ(platform.SetCurrentDir(P("sub")), kOk);  // relative to the folder held
  EXPECT_EQ(platform.GetCurrentDir(), temp / "sub");
  EXPECT_EQ(fs::current_path(), start);
  EXPECT_TRUE(platform.PathExists(P("page.htm")));
  platform.CloseProbe();
  EXPECT_EQ(platform.Subfolders(P(".")), std::vector<Path>{P("inner")});
  int handle = -1;
  ASSERT_EQ(platform.OpenRecord(P("page.htm"), &handle), kOk);
  EXPECT_EQ(platform.CloseRecord(handle), kOk);
  EXPECT_EQ(fs::current_path(), start);
  EXPECT_EQ(platform.SetCurrentDir(P("missing")), kFileNotFound);
  EXPECT_EQ(platform.GetCurrentDir(), temp / "sub");
  EXPECT_EQ(fs::current_path(), start);
}

// CreateProcessW fails for a working folder past MAX_PATH (260 with its "\" and the null),
// and the shell then starts the program elsewhere; Wine enforces no such limit, so the rule
// and the folder it picks are checked as our own decision.
TEST(WindowsLongFolders, TheWorkingFolderIsOneTheSystemCanStartIn) {
  const std::wstring root = L"C:\\";
  const std::wstring fits = L"C:\\" + std::wstring(255, L'a');  // 258 characters
  const std::wstring one_more = fits + L"b";                    // 259
  EXPECT_TRUE(FitsWorkingFolder(root));
  EXPECT_TRUE(FitsWorkingFolder(fits));
  EXPECT_TRUE(FitsWorkingFolder(fits + L"\\"));  // the "\" it already has
  EXPECT_FALSE(FitsWorkingFolder(one_more + L"\\"));
  EXPECT_FALSE(FitsWorkingFolder(one_more));
  EXPECT_FALSE(FitsWorkingFolder(one_more + L"\\c"));

  const std::wstring parent = L"C:\\" + std::wstring(200, L'p');
  const std::wstring deep = parent + L"\\" + std::wstring(100, L'q');
  auto none = [](const std::wstring&) { return std::wstring(); };
  auto short_form = [](const std::wstring&) { return std::wstring(L"C:\\PPPPPP~1\\QQQQQQ~1"); };
  auto too_long = [&](const std::wstring&) { return one_more; };
  struct Case {
    std::wstring folder;
    std::function<std::wstring(const std::wstring&)> short_name;
    std::wstring working;
  };
  const Case cases[] = {
      {fits, none, fits},
      {deep, short_form, L"C:\\PPPPPP~1\\QQQQQQ~1"},
      {deep, none, parent},      // no short names on the volume: the folder above
      {deep, too_long, parent},  // a short name that does not fit either
      {L"C:\\" + std::wstring(300, L'r'), none, root},
      {std::wstring(300, L'r'), none, L""},  // no folder above it to take
  };
  for (const Case& c : cases) EXPECT_EQ(WorkingFolderFor(c.folder, c.short_name), c.working);
}

TEST(WindowsProbe, SearchStaysOpenUntilTheNext) {
  TempFolder temp;
  temp.Write("RUK.EXE", "x");
  temp.Write(kJapanese + ".jpg", "x");
  ASSERT_TRUE(fs::create_directory(temp.Wide("RUKT.CFG")));
  WindowsPlatform platform;
  struct Case {
    std::string pattern;
    bool found;
  } cases[] = {
      {temp / "ruk.exe", true},   // letter case does not matter
      {temp / "RUKT.CFG", true},  // a folder counts
      {temp / "*.JPG", true},      {temp / (kJapanese + ".jpg"), true},
      {temp / "ソ*", true},        {temp / "R?K.EXE", true},
      {temp / "nothing*", false},  {temp / "missing\\RUK.EXE", false},
      {temp.Path() + "\\", false}, {"Q:\\RUK.EXE", false},  // a drive that is not there
      {temp / "?.jpg", false},     {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform.PathExists(P(c.pattern)), c.found) << c.pattern;
    EXPECT_EQ(platform.ProbeOpen(), c.found) << c.pattern;
  }
  ASSERT_TRUE(platform.PathExists(P(temp / "RUK.EXE")));
  platform.CloseProbe();
  EXPECT_FALSE(platform.ProbeOpen());
  platform.CloseProbe();  // twice is harmless
}

TEST(WindowsRecord, OpenReadCloseWithTheSystemsCodes) {
  TempFolder temp;
  WindowsPlatform platform;
  temp.Write("RUKT.CFG", std::string(48, 'r'));
  int handle = -1;
  ASSERT_EQ(platform.OpenRecord(P(temp / "RUKT.CFG"), &handle), kOk);
  char buffer[64] = {};
  std::size_t delivered = 0;
  EXPECT_EQ(platform.ReadRecord(handle, buffer, 48, &delivered), kOk);
  EXPECT_EQ(delivered, 48u);
  EXPECT_EQ(std::string(buffer, 48), std::string(48, 'r'));
  EXPECT_EQ(platform.CloseRecord(handle), kOk);

  temp.Write("short.cfg", "abc");
  ASSERT_EQ(platform.OpenRecord(P(temp / "short.cfg"), &handle), kOk);
  EXPECT_EQ(platform.ReadRecord(handle, buffer, 48, &delivered), kOk);
  EXPECT_EQ(delivered, 3u);
  EXPECT_EQ(platform.CloseRecord(handle), kOk);

  temp.Write("readonly.cfg", std::string(48, 'o'));
  SetFileAttributesW(temp.Wide("readonly.cfg").c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(fs::create_directory(temp.Wide("folder.cfg")));
  temp.Write("locked.cfg", std::string(48, 'l'));
  HANDLE locker = CreateFileW(temp.Wide("locked.cfg").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(locker, INVALID_HANDLE_VALUE);
  struct Case {
    std::string path;
    int code;
  } cases[] = {
      {temp / "missing.cfg", kFileNotFound},    {temp / "missing\\RUKT.CFG", kPathNotFound},
      {temp / "readonly.cfg", kAccessDenied},   {temp / "folder.cfg", kAccessDenied},
      {temp / "locked.cfg", kSharingViolation}, {temp / "a<b", kInvalidName},
  };
  for (const Case& c : cases) {
    handle = -1;
    EXPECT_EQ(platform.OpenRecord(P(c.path), &handle), c.code) << c.path;
  }
  CloseHandle(locker);
  // Another program may read and write the file while the record holds it open.
  ASSERT_EQ(platform.OpenRecord(P(temp / "RUKT.CFG"), &handle), kOk);
  HANDLE other = CreateFileW(temp.Wide("RUKT.CFG").c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(other, INVALID_HANDLE_VALUE);
  CloseHandle(other);
  EXPECT_EQ(platform.CloseRecord(handle), kOk);
}

TEST(WindowsSave, ReplacesWholeOrLeavesTheOldFile) {
  TempFolder temp;
  WindowsPlatform platform;
  const std::string record(48, 'n');
  bool short_write = true;
  SaveStep step = SaveStep::kRename;
  ASSERT_EQ(platform.SaveReplacing(P(temp / "RUKT.CFG"), record.data(), record.size(), &short_write,
                                   &step),
            kOk);
  EXPECT_FALSE(short_write);
  EXPECT_EQ(temp.Read("RUKT.CFG"), record);
  const std::string again(48, 'a');
  ASSERT_EQ(
      platform.SaveReplacing(P(temp / "RUKT.CFG"), again.data(), again.size(), &short_write, &step),
      kOk);
  EXPECT_EQ(temp.Read("RUKT.CFG"), again);
  EXPECT_EQ(temp.EntryCount(), 1u) << "no temporary file is left";

  // Windows refuses to replace a read-only file; Wine replaces it. The save asks for the
  // attribute itself, so the case below checks that decision and not Wine's rename.
  temp.Write("readonly.cfg", "old");
  SetFileAttributesW(temp.Wide("readonly.cfg").c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(fs::create_directory(temp.Wide("folder.cfg")));
  temp.Write("held.cfg", "old");
  // Held open without FILE_SHARE_DELETE or FILE_SHARE_WRITE, the file can be neither replaced
  // nor written: the last step fails.
  HANDLE holder = CreateFileW(temp.Wide("held.cfg").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  struct Case {
    std::string name;
    int code;  // 0: any failure
    SaveStep step;
  } cases[] = {
      {"readonly.cfg", kAccessDenied, SaveStep::kCreate},
      {"folder.cfg", kAccessDenied, SaveStep::kCreate},
      {"missing\\RUKT.CFG", kPathNotFound, SaveStep::kCreate},
      {"held.cfg", 0, SaveStep::kRename},
  };
  const std::size_t entries = temp.EntryCount();
  for (const Case& c : cases) {
    int code =
        platform.SaveReplacing(P(temp / c.name), record.data(), record.size(), &short_write, &step);
    if (c.code)
      EXPECT_EQ(code, c.code) << c.name;
    else
      EXPECT_NE(code, kOk) << c.name;
    EXPECT_EQ(step, c.step) << c.name;
    EXPECT_EQ(temp.EntryCount(), entries) << c.name << ": no temporary file is left";
  }
  CloseHandle(holder);
  EXPECT_EQ(temp.Read("readonly.cfg"), "old");
  EXPECT_EQ(temp.Read("held.cfg"), "old");
}

// A record another program holds open, as an editor does, without sharing its deletion: the
// rename is tried again for a moment, and then the record is written in place where the
// holder shares its writing, so that Exit keeps the settings.
TEST(WindowsSave, ARecordHeldOpenIsWaitedForThenWrittenInPlace) {
  TempFolder temp;
  WindowsPlatform platform;
  const std::string record(48, 'n');
  bool short_write = false;
  SaveStep step = SaveStep::kCreate;
  auto file_id = [&](const std::string& name) {
    HANDLE file = CreateFileW(temp.Wide(name).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    return (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  };
  struct Case {
    const char* what;
    DWORD hold_ms;  // 0: for the whole save
    bool replaced;  // by the rename: a file of its own; else written in place
  } cases[] = {
      {"let go a moment later", 150, true},
      {"held for good", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    temp.Write("RUKT.CFG", std::string(60, 'o'));  // longer than a record: cut to it
    const std::uint64_t old_id = file_id("RUKT.CFG");
    HANDLE holder =
        CreateFileW(temp.Wide("RUKT.CFG").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    std::thread letting_go;
    if (c.hold_ms) {
      letting_go = std::thread([holder, ms = c.hold_ms] {
        Sleep(ms);
        CloseHandle(holder);
      });
    }
    EXPECT_EQ(platform.SaveReplacing(P(temp / "RUKT.CFG"), record.data(), record.size(),
                                     &short_write, &step),
              kOk);
    if (letting_go.joinable()) letting_go.join();
    if (!c.hold_ms) CloseHandle(holder);
    EXPECT_EQ(temp.Read("RUKT.CFG"), record);
    EXPECT_EQ(file_id("RUKT.CFG") != old_id, c.replaced);
    EXPECT_EQ(temp.EntryCount(), 1u) << "no temporary file is left";
  }
}

// Wine gives the codes of a held file as Windows does, but not the moments other programs let
// go: the wait is put to its decision, which also serves the rename of the record.
TEST(WindowsSave, TriesAgainOnlyWhileTheFileIsInUse) {
  struct Case {
    std::vector<DWORD> errors;  // of the failing attempts, before one that succeeds
    bool succeeds;
    std::size_t attempts;
  } cases[] = {
      {{}, true, 1},
      {{ERROR_SHARING_VIOLATION, ERROR_ACCESS_DENIED, ERROR_LOCK_VIOLATION}, true, 4},
      {{ERROR_PATH_NOT_FOUND}, false, 1},
      {{ERROR_DISK_FULL}, false, 1},
  };
  for (const Case& c : cases) {
    std::size_t attempts = 0;
    const bool done = WhileInUse([&] {
      if (attempts++ < c.errors.size()) {
        SetLastError(c.errors[attempts - 1]);
        return false;
      }
      return true;
    });
    EXPECT_EQ(done, c.succeeds);
    EXPECT_EQ(attempts, c.attempts);
  }
  std::size_t attempts = 0;
  EXPECT_FALSE(WhileInUse(
      [&] {
        ++attempts;
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
      },
      50));
  EXPECT_GT(attempts, 1u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(WindowsDrives, RootsAndTheFolderRememberedPerDrive) {
  TempFolder temp;
  CwdGuard guard;
  WindowsPlatform platform;
  auto drives = platform.Volumes();
  ASSERT_FALSE(drives.empty());
  EXPECT_NE(std::find(drives.begin(), drives.end(), P("C:\\")), drives.end());
  for (const auto& drive : drives) {
    EXPECT_EQ(drive.Native().size(), 3u) << drive.Shown();
    EXPECT_EQ(drive.Native().substr(1), L":\\") << drive.Shown();
  }
  EXPECT_EQ(platform.VolumeOf(P("c:\\x\\" + kJapanese)), "C:\\");
  EXPECT_EQ(platform.VolumeOf(P("D:")), "D:\\");

  // Wine maps Z: to the root of the host; any second drive will do.
  auto other = std::find_if(drives.begin(), drives.end(), [&](const Path& drive) {
    return drive != P("C:\\") && GetDriveTypeW(drive.Native().c_str()) == DRIVE_FIXED;
  });
  ASSERT_EQ(platform.SetCurrentDir(P(temp.Path())), kOk);
  EXPECT_EQ(platform.VolumeOf(platform.GetCurrentDir()), "C:\\");
  if (other != drives.end()) {
    ASSERT_EQ(platform.ChangeToVolume(*other), kOk);
    EXPECT_EQ(platform.GetCurrentDir(), *other);  // never visited: its root
    ASSERT_EQ(platform.ChangeToVolume(P("C:\\")), kOk);
    EXPECT_EQ(platform.GetCurrentDir(), temp.Path());  // the folder last current there
  }
  EXPECT_NE(platform.ChangeToVolume(P("Q:\\")), kOk);  // no such drive
  EXPECT_EQ(VolumeLabel(P("Q:\\")), "");
}

// Each row: the letter and the label when there is one, the letter alone for a drive that
// does not answer (no medium, or no drive at all). The letter is known at once; the label is
// read by a function that holds no part of the platform, so that a worker may run it.
TEST(WindowsDrives, RowsShowTheLetterAtOnceAndTheLabelOnceRead) {
  auto platform = std::make_unique<WindowsPlatform>();
  EXPECT_EQ(platform->DriveCaption(P("Q:\\")), "Q:");
  EXPECT_EQ(platform->DriveCaption(P("q:\\x")), "Q:");
  std::vector<std::pair<std::string, std::function<std::string()>>> readings;
  for (const Path& drive : platform->Volumes()) {
    DriveText text = platform->DriveTextOf(drive);
    EXPECT_EQ(text.at_once, drive.Shown().substr(0, 2));
    ASSERT_TRUE(text.read) << drive.Shown();
    EXPECT_EQ(text.local, IsLocalDriveType(GetDriveTypeW(drive.Native().c_str())));
    const std::string label = VolumeLabel(drive);
    readings.emplace_back(text.at_once + (label.empty() ? "" : " [" + label + "]"), text.read);
  }
  platform.reset();
  for (const auto& [expected, read] : readings) {
    std::string read_elsewhere;
    std::thread([&, read = read] { read_elsewhere = read(); }).join();
    EXPECT_EQ(read_elsewhere, expected);
  }
  // Wine's C: is a fixed disk, which the window waits for a short while.
  EXPECT_TRUE(WindowsPlatform().DriveTextOf(P("C:\\")).local);
}

// The kinds of drive the window waits for before it shows: local disks only. A network drive
// whose server is away, a card reader or a DVD drive is never waited for.
TEST(WindowsDrives, OnlyLocalDisksAreWaitedFor) {
  const std::pair<UINT, bool> kinds[] = {
      {DRIVE_FIXED, true},        {DRIVE_RAMDISK, true}, {DRIVE_REMOTE, false},
      {DRIVE_REMOVABLE, false},   {DRIVE_CDROM, false},  {DRIVE_UNKNOWN, false},
      {DRIVE_NO_ROOT_DIR, false},
  };
  for (const auto& [kind, local] : kinds) EXPECT_EQ(IsLocalDriveType(kind), local) << kind;
}

TEST(WindowsFolders, SubfoldersOnlyWithTheirNames) {
  TempFolder temp;
  WindowsPlatform platform;
  ASSERT_TRUE(fs::create_directory(temp.Wide(kJapanese)));
  ASSERT_TRUE(fs::create_directory(temp.Wide(kUnicode)));
  ASSERT_TRUE(fs::create_directory(temp.Wide("Sub")));
  temp.Write("file.txt", "x");
  auto sorted = [](std::vector<Path> paths) {
    std::vector<std::string> names = ShownAll(paths);
    std::sort(names.begin(), names.end());
    return names;
  };
  std::vector<std::string> expected{"Sub", kJapanese, kUnicode};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted(platform.Subfolders(P(temp.Path()))), expected);
  EXPECT_EQ(sorted(platform.Subfolders(P(temp.Path() + "\\"))), expected);
  EXPECT_TRUE(platform.Subfolders(P(temp / "missing")).empty());
}

// Which entries are rows of the folder list: folders that are neither hidden nor system
// folders, whatever their reparse point. Wine makes no junctions, so the combinations Windows
// gives are checked on the decision itself: the compatibility junctions ("My Pictures") are
// hidden system folders with a reparse point; a junction or link of the user's own, and a
// cloud folder (whose reparse point is no link), carry neither attribute and are listed, as the
// file browser lists them.
TEST(WindowsFolders, HiddenAndSystemFoldersAreNoRows) {
  constexpr DWORD kFolder = FILE_ATTRIBUTE_DIRECTORY;
  constexpr DWORD kReparse = FILE_ATTRIBUTE_REPARSE_POINT;
  constexpr DWORD kRecallOnDataAccess = 0x00400000;  // not in the cross headers
  const std::pair<DWORD, bool> cases[] = {
      {kFolder, true},
      {kFolder | FILE_ATTRIBUTE_READONLY, true},
      {kFolder | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, true},
      {kFolder | FILE_ATTRIBUTE_HIDDEN, false},  // AppData
      {kFolder | FILE_ATTRIBUTE_SYSTEM, false},
      {kFolder | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, false},             // $Recycle.Bin
      {kFolder | kReparse | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, false},  // My Pictures
      {kFolder | kReparse, true},                        // a junction of the user's own
      {kFolder | kReparse | kRecallOnDataAccess, true},  // a cloud folder
      {FILE_ATTRIBUTE_ARCHIVE, false},                   // a file
      {FILE_ATTRIBUTE_HIDDEN, false},
  };
  for (const auto& [attributes, listed] : cases)
    EXPECT_EQ(ListedAsSubfolder(attributes), listed) << std::hex << attributes;
}

// The same on folders given the attributes for real (Wine keeps them); a hidden folder can
// still be entered.
TEST(WindowsFolders, SubfoldersLeaveOutHiddenAndSystemFolders) {
  TempFolder temp;
  const std::pair<const char*, DWORD> folders[] = {
      {"AppData", FILE_ATTRIBUTE_HIDDEN},
      {"System Volume Information", FILE_ATTRIBUTE_SYSTEM},
      {"$Recycle.Bin", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
      {"Photos", FILE_ATTRIBUTE_NORMAL},
      {"Plain", FILE_ATTRIBUTE_NORMAL},
  };
  for (const auto& [name, attributes] : folders) {
    ASSERT_TRUE(fs::create_directory(temp.Wide(name))) << name;
    ASSERT_TRUE(SetFileAttributesW(temp.Wide(name).c_str(), attributes)) << name;
    // Wine keeps these two on a folder, as Windows does.
    const DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    ASSERT_EQ(GetFileAttributesW(temp.Wide(name).c_str()), kept | FILE_ATTRIBUTE_DIRECTORY) << name;
  }
  temp.Write("hidden.txt", "x");
  SetFileAttributesW(temp.Wide("hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
  WindowsPlatform platform;
  std::vector<std::string> names = ShownAll(platform.Subfolders(P(temp.Path())));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Photos", "Plain"}));
  CwdGuard guard;
  EXPECT_EQ(platform.SetCurrentDir(P(temp / "AppData")), kOk);
  EXPECT_EQ(platform.GetCurrentDir(), P(temp / "AppData"));
}

// The generator's launch: hidden, in a Japanese folder, with the parameter text split by
// the runtime of the program started.
TEST(WindowsLaunch, StartsTheProgramInItsFolderWithItsParameters) {
  TempFolder temp;
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  fs::copy_file(fs::path(self).parent_path() / L"windows_launch_recorder.exe",
                temp.Wide("ruk.exe"));
  const fs::path record = temp.Wide("record.txt");
  ASSERT_TRUE(SetEnvironmentVariableW(L"RUKT_RECORD_TO", record.c_str()));
  ASSERT_TRUE(fs::create_directory(temp.Wide(kJapanese)));
  const std::string folder = temp / kJapanese;
  WindowsPlatform platform;
  ASSERT_EQ(platform.ShellExecute(P(temp / "ruk.exe"), Path::FromCp932("Index /P100 \"a b\" /S2 "),
                                  P(folder), ShowMode::kHide),
            kOk);
  std::string text;
  for (int i = 0; i < 200 && text.find("end\n") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    text = temp.Read("record.txt");
  }
  const std::string expected = "cwd=" + folder + "\narg=Index\narg=/P100\narg=a b\narg=/S2\nend\n";
  EXPECT_EQ(text, expected);
  EXPECT_EQ(platform.ShellExecute(P(temp / "missing.exe"), Path(), P(folder), ShowMode::kHide),
            kFileNotFound);
}

// The shell looks for a program named without a folder in the working folder first, which is
// the user's folder: the system's file browser is started by its full path.
TEST(WindowsLaunch, TheFileBrowserIsTheSystemsNotOneInTheFolder) {
  wchar_t windows[MAX_PATH];
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  const std::wstring system_browser = std::wstring(windows) + L"\\explorer.exe";
  struct Case {
    std::wstring file, launched;
  } cases[] = {
      {L"Explorer.exe", system_browser},
      {L"explorer.EXE", system_browser},
      {L"C:\\Tools\\Explorer.exe", L"C:\\Tools\\Explorer.exe"},
      {L".\\Explorer.exe", L".\\Explorer.exe"},
      {L"ruk.exe", L"ruk.exe"},
  };
  for (const Case& c : cases) EXPECT_EQ(LaunchedFile(c.file), c.launched);

  // A program of that name planted in the folder does not run (it would leave its record).
  TempFolder temp;
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  fs::copy_file(fs::path(self).parent_path() / L"windows_launch_recorder.exe",
                temp.Wide("Explorer.exe"));
  const fs::path record = temp.Wide("record.txt");
  ASSERT_TRUE(SetEnvironmentVariableW(L"RUKT_RECORD_TO", record.c_str()));
  WindowsPlatform platform;
  std::unique_ptr<Process> process;
  // Wine starts its desktop, an explorer.exe of its own, for the first process that reaches
  // it: before the launch, so that it is not taken for the launched one.
  GetDesktopWindow();
  FILETIME before;
  GetSystemTimeAsFileTime(&before);
  ASSERT_EQ(platform.ShellExecuteWatched(P("Explorer.exe"), P("/S " + temp.Path()), P(temp.Path()),
                                         ShowMode::kHide, &process),
            kOk);
  ASSERT_TRUE(process);
  // What was started is the system's browser, which is then ended: it may stay, as the
  // desktop of a fresh Wine prefix does.
  std::vector<std::wstring> started;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ParentProcessID != GetCurrentProcessId() ||
        CompareStringOrdinal(entry.szExeFile, -1, L"explorer.exe", -1, TRUE) != CSTR_EQUAL) {
      continue;
    }
    HANDLE child = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE,
                               entry.th32ProcessID);
    if (!child) continue;
    // Process ids are soon given again: a child of an earlier process of ours is older.
    FILETIME created, ignored;
    if (!GetProcessTimes(child, &created, &ignored, &ignored, &ignored) ||
        CompareFileTime(&created, &before) < 0) {
      CloseHandle(child);
      continue;
    }
    wchar_t image[MAX_PATH];
    DWORD size = MAX_PATH;
    if (QueryFullProcessImageNameW(child, 0, image, &size)) started.emplace_back(image, size);
    TerminateProcess(child, 0);
    CloseHandle(child);
  }
  CloseHandle(snapshot);
  ASSERT_FALSE(started.empty());
  // Windows names its own file; Wine's built-in browser says it is in system32.
  const std::wstring folder = std::wstring(windows) + L"\\";
  for (const std::wstring& image : started) {
    const std::wstring start = image.substr(0, folder.size());
    EXPECT_EQ(CompareStringOrdinal(start.c_str(), -1, folder.c_str(), -1, TRUE), CSTR_EQUAL)
        << text::Utf8FromWide(image);
  }
  std::optional<ProcessEnd> end;
  for (int i = 0; i < 1000 && !(end = process->Ended()); ++i) Sleep(10);
  EXPECT_TRUE(end);
  EXPECT_FALSE(fs::exists(record)) << "the planted program ran";
  SetEnvironmentVariableW(L"RUKT_RECORD_TO", nullptr);
}

// COM as ShellExecuteEx asks for it: a single-threaded apartment during the call, as it was
// afterwards; a thread in another apartment keeps it.
TEST(WindowsLaunch, TheShellCallsHaveTheApartmentTheyNeed) {
  auto apartment = [] {
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    return SUCCEEDED(CoGetApartmentType(&type, &qualifier)) ? static_cast<int>(type) : -1;
  };
  std::thread([&] {
    {
      ShellApartment shell;
      const int type = apartment();
      EXPECT_TRUE(type == APTTYPE_STA || type == APTTYPE_MAINSTA) << type;
    }
    EXPECT_EQ(apartment(), -1) << "left as it was";
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    {
      ShellApartment shell;
      EXPECT_EQ(apartment(), static_cast<int>(APTTYPE_MTA));
    }
    EXPECT_EQ(apartment(), static_cast<int>(APTTYPE_MTA));
    CoUninitialize();
  }).join();
}

// What the system would otherwise show in a box of its own (no disk in the drive) comes back
// as an error code, which the program reports; and what it starts inherits the mode. Wine
// shows no such box, so the mode itself is checked.
TEST(WindowsErrorMode, NoSystemBoxForADriveWithoutAMedium) {
  const UINT before = GetErrorMode();
  SetErrorMode(0);
  SetQuietErrorMode();
  const UINT mode = GetErrorMode();
  SetErrorMode(before);
  EXPECT_EQ(mode & (SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX),
            static_cast<UINT>(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX));
}

// The generator's watched launch: the named pipe and the cancel event in its environment,
// what it says, how it ends.
class WindowsWatchedLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    fs::copy_file(fs::path(self).parent_path() / L"windows_channel_stub.exe",
                  temp_.Wide("ruk.exe"));
  }

  // Polls as the window's ticks do until the program has ended, then reads the channel to its
  // end; all of it. With `go` the end is first asked for after a read that found nothing, and
  // the file `go` then lets the program write its last lines and exit.
  std::string Watch(Process& process, std::optional<ProcessEnd>* end, bool cancel = false,
                    const fs::path& go = {}) {
    std::string channel;
    for (int i = 0; i < 1000 && !*end; ++i) {
      channel += process.ReadChannel();
      if (cancel && channel.find("progress") != std::string::npos) process.Cancel();
      if (!go.empty()) {
        std::ofstream{go};
        for (int j = 0; j < 1000 && !(*end = process.Ended()); ++j)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      *end = process.Ended();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (int i = 0; i < 500 && !process.ChannelClosed(); ++i) {
      channel += process.ReadChannel();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(process.ChannelClosed()) << "the channel never came to its end";
    return channel;
  }

  TempFolder temp_;
  WindowsPlatform platform_;
};

TEST_F(WindowsWatchedLaunch, EachEndWithWhatWasSaid) {
  struct Case {
    const char* parameters;
    bool cancel;
    std::string channel;
    ProcessEnd end;
    bool late = false;
  };
  const Case cases[] = {
      {"report /S2 ",
       false,
       "progress 0 1\nmessage parameters=report /S2 \nmessage cancel=named\nend 0\n",
       {0, false}},
      {"exit 4", false, "end 4\n", {4, false}},
      {"wait", true, "progress 0 1\nend 5\n", {5, false}},
      {"kill", false, "progress 0 1\n", {static_cast<int>(0xC000013A), true}},
      {"late", false, "skipped a.jpg\tbroken\nend 1\n", {1, false}, true},
      {"silent", false, "", {0, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameters);
    std::unique_ptr<Process> process;
    ASSERT_EQ(platform_.ShellExecuteWatched(P(temp_ / "ruk.exe"), Path::FromCp932(c.parameters),
                                            P(temp_.Path()), ShowMode::kHide, &process),
              kOk);
    ASSERT_TRUE(process);
    std::optional<ProcessEnd> end;
    EXPECT_EQ(Watch(*process, &end, c.cancel, c.late ? temp_.Wide("go") : fs::path()), c.channel);
    ASSERT_TRUE(end);
    EXPECT_EQ(*end, c.end);
  }
  // The variables were ours only during the launch.
  EXPECT_EQ(GetEnvironmentVariableW(L"RUKT_CHANNEL", nullptr, 0), 0u);
  EXPECT_EQ(GetEnvironmentVariableW(L"RUKT_CANCEL", nullptr, 0), 0u);
}

// What the window tells the user of a Start that started nothing comes from these codes.
TEST_F(WindowsWatchedLaunch, ALaunchThatStartsNothingSaysWhich) {
  std::ofstream(temp_.Wide("junk.exe")) << "no program";
  std::ofstream(temp_.Wide("file")) << "";
  struct Case {
    const char* name;
    std::string file;
    std::string folder;
    int code;
  } cases[] = {
      {"no such program", temp_ / "missing.exe", temp_.Path(), kFileNotFound},
      {"a program that is none", temp_ / "junk.exe", temp_.Path(), kBadExeFormat},
      {"no such working folder", temp_ / "ruk.exe", temp_ / "gone", kInvalidDirectory},
      {"a file for a working folder", temp_ / "ruk.exe", temp_ / "file", kInvalidDirectory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Process> process;
    EXPECT_EQ(platform_.ShellExecuteWatched(P(c.file), P("report"), P(c.folder), ShowMode::kHide,
                                            &process),
              c.code);
    EXPECT_FALSE(process);
  }
}

// Names another process made before us are never taken: not the pipe (whose maker would
// read the run or keep it from starting), not the event (whose maker could cancel it).
// Windows refuses FILE_FLAG_FIRST_PIPE_INSTANCE for a name that exists; Wine makes a second
// instance instead, so the pipe's count of instances, which the code also asks, decides here.
TEST(WindowsRunNames, ANameAlreadyTakenIsPassedOver) {
  const std::wstring taken = RandomRunName();
  const std::wstring fresh = RandomRunName();
  EXPECT_NE(taken, fresh);
  EXPECT_EQ(taken.size(), fresh.size());
  auto names = [&] { return [&, calls = 0]() mutable { return ++calls == 1 ? taken : fresh; }; };
  HANDLE squatter = CreateNamedPipeW((L"\\\\.\\pipe\\" + taken).c_str(), PIPE_ACCESS_INBOUND,
                                     PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES, 0, 0, 0, nullptr);
  ASSERT_NE(squatter, INVALID_HANDLE_VALUE);
  std::wstring name;
  HANDLE pipe = CreateChannelPipe(names(), &name);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
  EXPECT_EQ(name, L"\\\\.\\pipe\\" + fresh);
  CloseHandle(pipe);
  CloseHandle(squatter);

  squatter = CreateEventW(nullptr, TRUE, TRUE, (L"Local\\" + taken).c_str());
  ASSERT_NE(squatter, nullptr);
  HANDLE event = CreateCancelEvent(names(), &name);
  ASSERT_NE(event, nullptr) << GetLastError();
  EXPECT_EQ(name, L"Local\\" + fresh);
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  CloseHandle(event);
  CloseHandle(squatter);
}

// Only the program started may speak on its channel.
TEST(WindowsRunNames, TheChannelKnowsItsClient) {
  std::wstring name;
  HANDLE pipe = CreateChannelPipe(RandomRunName, &name);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  HANDLE client = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(client, INVALID_HANDLE_VALUE) << GetLastError();
  EXPECT_TRUE(ChannelClientIs(pipe, GetCurrentProcess()));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION other{};
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring program = (fs::path(self).parent_path() / L"windows_launch_recorder.exe").wstring();
  std::wstring line = L"\"" + program + L"\"";
  ASSERT_TRUE(CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                             CREATE_NO_WINDOW, nullptr, nullptr, &startup, &other));
  EXPECT_FALSE(ChannelClientIs(pipe, other.hProcess));
  EXPECT_FALSE(ChannelClientIs(pipe, nullptr));
  WaitForSingleObject(other.hProcess, 10000);
  CloseHandle(other.hProcess);
  CloseHandle(other.hThread);
  CloseHandle(client);
  CloseHandle(pipe);
}

// The channel and the event are this user's alone: the system's account besides, no one.
TEST(WindowsRunNames, OnlyThisUserMayOpenThem) {
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  char buffer[256];
  DWORD size = 0;
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size));
  CloseHandle(token);
  PSID user = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID system = nullptr;
  ASSERT_TRUE(
      AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system));
  std::wstring name;
  HANDLE pipe = CreateChannelPipe(RandomRunName, &name);
  HANDLE event = CreateCancelEvent(RandomRunName, &name);
  for (HANDLE object : {pipe, event}) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &dacl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(dacl, nullptr) << "a null DACL lets everyone in";
    EXPECT_EQ(dacl->AceCount, 2u);
    for (WORD i = 0; i < dacl->AceCount; ++i) {
      ACCESS_ALLOWED_ACE* ace = nullptr;
      ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
      EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
      PSID sid = &ace->SidStart;
      EXPECT_TRUE(EqualSid(sid, user) || EqualSid(sid, system));
    }
    LocalFree(descriptor);
    CloseHandle(object);
  }
  FreeSid(system);
}

// Another process that made the names a run would once have taken (our process id and a
// count), set the event and waits on the pipe: the run still starts, says what it says and is
// not cancelled.
TEST_F(WindowsWatchedLaunch, NamesSquattedByAnotherProcessNeitherBlockNorCancel) {
  std::vector<HANDLE> squatted;
  for (int count = 1; count <= 64; ++count) {
    const std::wstring id = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(count);
    squatted.push_back(CreateNamedPipeW((L"\\\\.\\pipe\\rukt-" + id).c_str(), PIPE_ACCESS_INBOUND,
                                        PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES, 0, 0, 0,
                                        nullptr));
    squatted.push_back(CreateEventW(nullptr, TRUE, TRUE, (L"Local\\rukt-cancel-" + id).c_str()));
  }
  for (int run = 0; run < 2; ++run) {
    std::unique_ptr<Process> process;
    ASSERT_EQ(platform_.ShellExecuteWatched(P(temp_ / "ruk.exe"), P("report"), P(temp_.Path()),
                                            ShowMode::kHide, &process),
              kOk);
    ASSERT_TRUE(process);
    std::optional<ProcessEnd> end;
    EXPECT_EQ(Watch(*process, &end),
              "progress 0 1\nmessage parameters=report\nmessage cancel=named\nend 0\n");
  }
  for (HANDLE handle : squatted) {
    if (handle && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
}

// The folder of the last run is kept under an absolute LOCALAPPDATA, in UTF-8.
TEST(WindowsLastFolder, KeptUnderLocalAppDataAndOnlyWhileItIsThere) {
  TempFolder temp;
  ASSERT_TRUE(fs::create_directory(temp.Wide("Jos\xC3\xA9")));
  const std::string folder = temp / "Jos\xC3\xA9";
  wchar_t saved[4096] = {};
  const DWORD had = GetEnvironmentVariableW(L"LOCALAPPDATA", saved, 4096);
  WindowsPlatform platform;
  ASSERT_TRUE(SetEnvironmentVariableW(L"LOCALAPPDATA", L"relative"));
  EXPECT_EQ(WindowsPlatform::LastFolderFile(), Path());
  ASSERT_TRUE(SetEnvironmentVariableW(L"LOCALAPPDATA", temp.Wide("").c_str()));
  EXPECT_EQ(WindowsPlatform::LastFolderFile(), temp / "RUK Tolvane\\last-folder");
  EXPECT_EQ(platform.LastFolder(), Path());
  platform.KeepLastFolder(P(folder));
  EXPECT_EQ(platform.LastFolder(), folder);
  EXPECT_EQ(temp.Read("RUK Tolvane\\last-folder"), folder);
  platform.KeepLastFolder(P("relative"));
  EXPECT_EQ(platform.LastFolder(), folder);
  fs::remove(temp.Wide("Jos\xC3\xA9"));
  EXPECT_EQ(platform.LastFolder(), Path());  // gone: no place to open
  SetEnvironmentVariableW(L"LOCALAPPDATA", had ? saved : nullptr);
}

}  // namespace
}  // namespace rukt::platform
