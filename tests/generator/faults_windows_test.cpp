// What the Windows file system adds: a folder held during the run, the lock file, paths past
// MAX_PATH, made-up short names, wide names, a killed run's leftovers, the affinity mask.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "generator/files.h"
#include "generator/files_win.h"
#include "generator/generator.h"
#include "generator/listing.h"
#include "generator/thumbnails.h"
#include "support.h"

namespace rukt::generator {
namespace {

using testing::Cat;
using testing::Finished;
using testing::Hrefs;
using testing::JpegBytes;
using testing::QuadrantImage;
using testing::ReadBytes;
using testing::RunGenerator;
using testing::RunOutcome;
using testing::RunWithProgress;
using testing::StartProgram;
using testing::TempFolder;
using testing::WriteBytes;

bool Exists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(HeldFolder, CannotBeRenamedDuringTheRunAndItsLockGoesAfter) {
  TempFolder base;
  std::filesystem::path folder = base / "photos";
  std::filesystem::create_directory(folder);
  WriteBytes(folder / "a.jpg", JpegBytes(QuadrantImage(40, 40)));
  WriteBytes(folder / "b.txt", "b");
  const std::wstring lock = (folder / ".ruk-lock").wstring();
  bool renamed = true;
  bool locked = false;
  RunOutcome outcome = RunWithProgress(folder, [&] {
    renamed = ::MoveFileExW(folder.wstring().c_str(), (base / "moved").wstring().c_str(), 0);
    locked = Exists(lock);
  });
  EXPECT_EQ(outcome.exit_code, kExitDone) << outcome.errors;
  EXPECT_FALSE(renamed);
  EXPECT_TRUE(locked);
  EXPECT_FALSE(Exists(lock));
  EXPECT_EQ(Hrefs(ReadBytes(folder / "Index.HTM")), (std::multiset<std::string>{"a.jpg", "b.txt"}));
  // Held no more: the folder can go.
  EXPECT_TRUE(::MoveFileExW(folder.wstring().c_str(), (base / "moved").wstring().c_str(), 0));
}

// Windows without the long-path setting refuses a path past MAX_PATH (260 characters) unless
// it is given in the long form; Wine refuses none, so the run below would pass without it.
// What the run hands to the system is therefore checked too.
TEST(LongPaths, TheSystemIsGivenTheLongForm) {
  wchar_t current[MAX_PATH];
  ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH, current), 0u);
  std::wstring here = current;
  if (here.back() != L'\\') here += L'\\';
  const std::wstring deep = L"C:\\" + std::wstring(200, L'x') + L"\\" + std::wstring(200, L'y');
  struct Case {
    std::wstring path, system;
  } cases[] = {
      {L"C:\\photos\\a.jpg", L"\\\\?\\C:\\photos\\a.jpg"},
      {L"C:/photos/a.jpg", L"\\\\?\\C:\\photos\\a.jpg"},
      {L"C:\\photos\\..\\b", L"\\\\?\\C:\\b"},
      {deep, L"\\\\?\\" + deep},
      {L"\\\\server\\share\\a.jpg", L"\\\\?\\UNC\\server\\share\\a.jpg"},
      {L"a.jpg", L"\\\\?\\" + here + L"a.jpg"},
      {L"\\\\?\\C:\\x", L"\\\\?\\C:\\x"},
      {L"\\\\.\\COM1", L"\\\\.\\COM1"},
  };
  for (const Case& c : cases) EXPECT_EQ(LongPath(c.path), c.system);
}

TEST(LongPaths, FoldersPastMaxPathGetTheirPagesAndThumbnails) {
  TempFolder base;
  std::filesystem::path folder = base.path();
  std::wstring long_form = L"\\\\?\\" + folder.wstring();
  while (long_form.size() < 400) {
    folder /= std::wstring(60, L'x');
    long_form += L"\\" + std::wstring(60, L'x');
    ASSERT_TRUE(::CreateDirectoryW(long_form.c_str(), nullptr)) << ::GetLastError();
  }
  SystemError error;
  ASSERT_TRUE(
      WriteFileAtomically(folder / "a.jpg", JpegBytes(QuadrantImage(40, 40)), std::nullopt, &error))
      << error.text;
  RunOutcome outcome = RunGenerator(folder, {"Index", "/P20", "/R"});
  EXPECT_EQ(outcome.exit_code, kExitDone) << outcome.errors;
  auto page = ReadPrefix(folder / "Index.HTM", 1 << 20);
  ASSERT_TRUE(page);
  EXPECT_EQ(Hrefs(*page), std::multiset<std::string>{"a.jpg"});
  EXPECT_TRUE(Exists(long_form + L"\\ruk_thumbs\\a.jpg.20.jpg"));
  // The long folder goes with the short one's removal only through the long form.
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(L"\\\\?\\" + base.path().wstring()), ignored);
}

// The system matches "*.jpe" against made-up short names too ("X~1.JPE" for x.jpeg2); the
// listing compares whole extensions of the names as they are.
TEST(ShortNames, DoNotWidenTheExtensionFilters) {
  TempFolder folder;
  for (const char* name : {"x.jpeg2", "y.jpe", "photo.jpgx", "z.htmls", "w.txt"}) {
    WriteBytes(folder / name, "data");
  }
  struct Case {
    std::string type_code;
    std::vector<std::string> listed;
  } cases[] = {{"jpe", {"y.jpe"}}, {"jpg", {}}, {"", {"w.txt"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type_code);
    ListingRules rules;
    rules.type_code = c.type_code;
    std::vector<Entry> entries;
    SystemError error;
    ASSERT_TRUE(ListFolder(folder.path(), rules, &entries, &error)) << error.text;
    std::vector<std::string> names;
    for (const Entry& entry : entries) names.push_back(entry.name);
    EXPECT_EQ(names, c.listed);
  }
}

// The listing reads the wide names, so names code page 932 cannot hold are listed and
// linked as they are, and their images get thumbnails.
TEST(WideNames, NamesTheCodePageCannotHoldAreListedWhole) {
  TempFolder folder;
  const std::vector<std::string> names = {"한글.txt", "Ærø ü.jpg", "日本.txt", "𝄞.txt"};
  for (const std::string& name : names) {
    WriteBytes(folder / name,
               name.ends_with(".jpg") ? JpegBytes(QuadrantImage(40, 30)) : std::string("text"));
  }
  RunOutcome outcome = RunGenerator(folder.path(), {"Index", "/P20", "/R"});
  EXPECT_EQ(outcome.exit_code, kExitDone) << outcome.errors;
  std::string html = ReadBytes(folder / "Index.HTM");
  EXPECT_EQ(Hrefs(html), std::multiset<std::string>(names.begin(), names.end()));
  auto images = testing::FindTags(html, "img");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].Get("alt"), "Ærø ü.jpg");
  EXPECT_TRUE(std::filesystem::exists(folder / testing::PercentDecode(images[0].Get("src"))));
}

TEST(KilledRun, ItsTemporaryFilesGoOnTheNextRunAndNothingElse) {
  TempFolder folder;
  WriteBytes(folder / "a.jpg", JpegBytes(QuadrantImage(40, 40)));
  ASSERT_EQ(RunGenerator(folder.path(), {"Index", "/P20", "/R"}).exit_code, kExitDone);
  // What a killed run leaves: the first part of a page, of a thumbnail.
  const std::string half_page = ReadBytes(folder / "Index.HTM").substr(0, 400);
  const std::string half_thumbnail =
      ReadBytes(folder / "ruk_thumbs" / "a.jpg.20.jpg").substr(0, 400);
  const std::vector<std::string> ours = {".ruk-Ab12Cd", ".ruk-zzzzzz"};
  const std::vector<std::string> others = {".ruk-Ab12C", ".ruk-Ab12Cde", "ruk-Ab12Cd",
                                           ".ruk-Mine12"};
  for (const std::filesystem::path& place : {folder.path(), folder / "ruk_thumbs"}) {
    bool thumbs = place.filename() == "ruk_thumbs";
    for (const auto& name : ours) WriteBytes(place / name, thumbs ? half_thumbnail : half_page);
    for (const auto& name : others) WriteBytes(place / name, "someone's");
    std::filesystem::create_directory(place / ".ruk-Dir123");
  }
  RunOutcome outcome = RunGenerator(folder.path(), {"Index", "/P20", "/R"});
  EXPECT_EQ(outcome.exit_code, kExitDone) << outcome.errors;
  for (const std::filesystem::path& place : {folder.path(), folder / "ruk_thumbs"}) {
    SCOPED_TRACE(place.string());
    for (const auto& name : ours) EXPECT_FALSE(std::filesystem::exists(place / name)) << name;
    for (const auto& name : others) EXPECT_EQ(ReadBytes(place / name), "someone's") << name;
    EXPECT_TRUE(std::filesystem::is_directory(place / ".ruk-Dir123"));
  }
}

// A lock file that a run left when its system went down (it carries our mark, and no run
// holds it) is taken over; the run then holds the folder as usual.
TEST(RunLockFile, OneLeftByASystemThatWentDownIsTakenOver) {
  TempFolder folder;
  WriteBytes(folder / "a.jpg", JpegBytes(QuadrantImage(40, 40)));
  WriteBytes(folder / ".ruk-lock", "ruk.exe run lock\r\n");
  RunOutcome outcome = RunGenerator(folder.path(), {"Index", "/P20", "/R"});
  EXPECT_EQ(outcome.exit_code, kExitDone);
  EXPECT_EQ(outcome.errors, "");
  EXPECT_FALSE(Exists((folder / ".ruk-lock").wstring()));
}

// Wine makes no reparse points (its links are Unix links, shown as what they lead to), so
// what real Windows shows is put to the decision itself. A reparse point that stands for
// another name (a link, a junction) is never a file to read or remove, nor a folder to go
// into; any other (a OneDrive file, downloaded or not, a deduplicated file) is what it is.
TEST(ReparsePoints, OnlyThoseThatStandForAnotherNameAreLinks) {
  constexpr DWORD kFile = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT;
  constexpr DWORD kFolder = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  struct Case {
    DWORD attributes;
    DWORD type;
    DWORD tag;
    FileKind kind;
  } cases[] = {
      {FILE_ATTRIBUTE_ARCHIVE, FILE_TYPE_DISK, 0, FileKind::kRegular},
      {FILE_ATTRIBUTE_NORMAL, FILE_TYPE_DISK, 0, FileKind::kRegular},
      {FILE_ATTRIBUTE_DIRECTORY, FILE_TYPE_DISK, 0, FileKind::kFolder},
      {kFile, FILE_TYPE_DISK, IO_REPARSE_TAG_SYMLINK, FileKind::kOther},
      {kFolder, FILE_TYPE_DISK, IO_REPARSE_TAG_SYMLINK, FileKind::kOther},
      {kFolder, FILE_TYPE_DISK, IO_REPARSE_TAG_MOUNT_POINT, FileKind::kOther},  // a junction
      {kFile, FILE_TYPE_DISK, 0xA000001D, FileKind::kOther},                    // a WSL link
      {kFile, FILE_TYPE_DISK, 0x9000001A, FileKind::kRegular},                  // OneDrive
      {kFile, FILE_TYPE_DISK, 0x9000601A, FileKind::kRegular},  // OneDrive, its sixth kind
      {kFolder, FILE_TYPE_DISK, 0x9000001A, FileKind::kFolder},
      {kFile, FILE_TYPE_DISK, 0x80000013, FileKind::kRegular},  // deduplicated
      {FILE_ATTRIBUTE_NORMAL, FILE_TYPE_CHAR, 0, FileKind::kOther},
      {FILE_ATTRIBUTE_NORMAL, FILE_TYPE_PIPE, 0, FileKind::kOther},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KindOfEntry(c.attributes, c.type, c.tag), c.kind)
        << std::hex << c.attributes << " " << c.type << " " << c.tag;
  }
}

// Reading a file kept online only downloads it, and Wine cannot make one: the decision is
// put to the attributes. Such a file is listed and gets no thumbnail (see the cause).
TEST(CloudFiles, OnlyThoseNotOnTheDiskAreOnlineOnly) {
  constexpr DWORD kPinned = 0x00080000;    // FILE_ATTRIBUTE_PINNED: always kept here
  constexpr DWORD kUnpinned = 0x00100000;  // FILE_ATTRIBUTE_UNPINNED
  struct Case {
    DWORD attributes;
    bool online_only;
  } cases[] = {
      {FILE_ATTRIBUTE_ARCHIVE, false},
      {FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT, false},  // downloaded
      {kPinned | FILE_ATTRIBUTE_REPARSE_POINT, false},
      {kRecallOnDataAccess | FILE_ATTRIBUTE_REPARSE_POINT, true},
      {kRecallOnOpen, true},
      {FILE_ATTRIBUTE_OFFLINE, true},
      {kUnpinned | kRecallOnDataAccess, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsOnlineOnly(c.attributes), c.online_only) << std::hex << c.attributes;
  TempFolder folder;
  WriteBytes(folder / "a.jpg", JpegBytes(QuadrantImage(40, 40)));
  SystemError error;
  auto opened = Folder::Open(folder.path(), &error);
  ASSERT_TRUE(opened) << error.text;
  EXPECT_FALSE(OnlineOnlyAt(*opened, "a.jpg"));
}

// Wine refuses a rename over a file held without delete sharing as Windows does, but what
// else holds files on Windows (editors, scanners, indexers) lets go at times of its own; the
// wait is put to the decision itself.
TEST(HeldFiles, ARenameIsTriedAgainOnlyWhileTheFileIsInUse) {
  struct Case {
    const char* what;
    std::vector<DWORD> errors;  // of the failing attempts, before one that succeeds
    bool succeeds;
    std::size_t attempts;
  } cases[] = {
      {"at once", {}, true, 1},
      {"held a while",
       {ERROR_SHARING_VIOLATION, ERROR_ACCESS_DENIED, ERROR_LOCK_VIOLATION},
       true,
       4},
      {"gone", {ERROR_FILE_NOT_FOUND, ERROR_SHARING_VIOLATION}, false, 1},
      {"no room", {ERROR_DISK_FULL}, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t attempts = 0;
    const bool done = WhileInUse([&] {
      if (attempts++ < c.errors.size()) {
        ::SetLastError(c.errors[attempts - 1]);
        return false;
      }
      return true;
    });
    EXPECT_EQ(done, c.succeeds);
    EXPECT_EQ(attempts, c.attempts);
    if (!done) {
      EXPECT_EQ(::GetLastError(), c.errors.front());
    }
  }
  // Held for good: given up after the limit, with the system's reason.
  std::size_t attempts = 0;
  const ULONGLONG start = ::GetTickCount64();
  EXPECT_FALSE(WhileInUse(
      [&] {
        ++attempts;
        ::SetLastError(ERROR_SHARING_VIOLATION);
        return false;
      },
      100));
  EXPECT_GE(::GetTickCount64() - start, 100u);
  EXPECT_GT(attempts, 1u);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

// A page of the series open in another program that does not share its deletion: the run
// waits for it a moment; held for good, the series stays the old one.
TEST(HeldFiles, APageHeldOpenIsWaitedForOrTheOldSeriesStays) {
  const std::string jpeg = JpegBytes(QuadrantImage(40, 30));
  auto top_files = [](const std::filesystem::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
      std::string name = Utf8Of(item.path().filename());
      if (item.is_regular_file() && !name.starts_with(".")) files[name] = ReadBytes(item.path());
    }
    return files;
  };
  struct Case {
    const char* what;
    std::string held;
    DWORD hold_ms;  // 0: until the run ends
  } cases[] = {
      {"a moment", "TOUR002.HTM", 150},
      {"for good", "TOUR003.HTM", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    for (int i = 0; i < 5; ++i) WriteBytes(folder / Cat("p", i, ".jpg"), jpeg);
    ASSERT_EQ(RunGenerator(folder.path(), {"/t"}).exit_code, kExitDone);
    const auto old_series = top_files(folder.path());
    WriteBytes(folder / "a0.jpg", jpeg);  // every page changes
    HANDLE holder = INVALID_HANDLE_VALUE;
    std::thread letting_go;
    RunHooks hooks;
    hooks.on_page_step = [&](PageStep step, const std::string& page) {
      if (step != PageStep::kRename || page != c.held) return;
      holder =
          ::CreateFileW((folder / page).wstring().c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(holder, INVALID_HANDLE_VALUE);
      if (c.hold_ms) {
        letting_go = std::thread([&holder, ms = c.hold_ms] {
          ::Sleep(ms);
          ::CloseHandle(holder);
        });
      }
    };
    RunOutcome outcome = RunGenerator(folder.path(), {"/t"}, hooks);
    if (letting_go.joinable()) letting_go.join();
    if (!c.hold_ms) ::CloseHandle(holder);
    if (c.hold_ms) {
      EXPECT_EQ(outcome.exit_code, kExitDone) << outcome.errors;
      const auto new_series = top_files(folder.path());
      EXPECT_EQ(new_series.size(), old_series.size() + 2);  // a0.jpg and TOUR005.HTM
      for (const auto& [name, bytes] : old_series) {
        if (name.ends_with(".HTM")) {
          EXPECT_NE(new_series.at(name), bytes) << name;
        }
      }
    } else {
      EXPECT_EQ(outcome.exit_code, kExitNotWritten) << outcome.errors;
      auto expected = old_series;
      expected["a0.jpg"] = jpeg;
      EXPECT_EQ(top_files(folder.path()), expected);
    }
  }
}

// The channel is a pipe or nothing: a name that leads to a file is never written to.
TEST(RunChannel, IsOpenedOnlyWhenItIsAPipe) {
  TempFolder folder;
  WriteBytes(folder / "a.jpg", JpegBytes(QuadrantImage(40, 40)));
  WriteBytes(folder / "target.txt", "the user's");
  const std::wstring file = (folder / "target.txt").wstring();
  for (const std::wstring& name : {file, L"\\\\?\\" + file}) {
    ASSERT_TRUE(::SetEnvironmentVariableW(L"RUKT_CHANNEL", name.c_str()));
    Finished f = StartProgram(RUK_EXE, folder.path(), {"Index", "/P20", "/R"});
    ::SetEnvironmentVariableW(L"RUKT_CHANNEL", nullptr);
    EXPECT_EQ(f.exit_code, 0) << f.err;
    EXPECT_EQ(ReadBytes(folder / "target.txt"), "the user's");
  }
}

// The workers end with the run: whatever they keep per thread must survive MinGW's thread
// exit, which once freed a worker's kept taps twice in about one run of seven.
TEST(Workers, EveryRunEndsCleanly) {
  TempFolder folder;
  for (int i = 0; i < 12; ++i) {
    WriteBytes(folder / ("p" + std::to_string(i) + ".jpg"), JpegBytes(QuadrantImage(400, 300)));
  }
  for (int run = 0; run < 20; ++run) {
    std::filesystem::remove_all(folder / "ruk_thumbs");
    Finished f = StartProgram(RUK_EXE, folder.path(), {"Index", "/D2", "/P40", "/R"});
    ASSERT_EQ(f.exit_code, 0) << "run " << run << ": " << f.err;
  }
}

// Windows runs the process on the CPUs of its mask alone; Wine keeps the mask without
// applying it, so what is checked is the count the generator takes from it, not that the
// workers keep to those CPUs.
TEST(UsableCpus, FollowTheAffinityMask) {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  ASSERT_TRUE(::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system));
  DWORD_PTR lowest = process & (~process + 1);
  ASSERT_TRUE(::SetProcessAffinityMask(::GetCurrentProcess(), lowest));
  unsigned narrowed = UsableCpus();
  ::SetProcessAffinityMask(::GetCurrentProcess(), process);
  EXPECT_EQ(narrowed, 1u);
}

// Wine does not enforce what would make most of these codes, so the table is checked as
// our own decision.
TEST(Causes, WindowsCodesMapToTheCausesErrnoHas) {
  struct Case {
    DWORD code;
    SystemCause cause;
  };
  const Case cases[] = {
      {ERROR_ACCESS_DENIED, SystemCause::kPermission},
      {ERROR_WRITE_PROTECT, SystemCause::kReadOnly},
      {ERROR_DISK_FULL, SystemCause::kNoSpace},
      {ERROR_HANDLE_DISK_FULL, SystemCause::kNoSpace},
      {ERROR_FILE_NOT_FOUND, SystemCause::kNotFound},
      {ERROR_PATH_NOT_FOUND, SystemCause::kNotFound},
      {ERROR_DIRECTORY, SystemCause::kNotFolder},
      {ERROR_FILENAME_EXCED_RANGE, SystemCause::kNameTooLong},
      {ERROR_INVALID_NAME, SystemCause::kBadName},
      {ERROR_SHARING_VIOLATION, SystemCause::kInUse},
      {ERROR_LOCK_VIOLATION, SystemCause::kInUse},
      {ERROR_TOO_MANY_OPEN_FILES, SystemCause::kTooManyOpen},
      {ERROR_NOT_SAME_DEVICE, SystemCause::kOther},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CauseOfSystemCode(static_cast<int>(c.code)), c.cause) << c.code;
}

}  // namespace
}  // namespace rukt::generator
