// What the Windows file system adds: a folder held during the run, the lock file, paths past
// MAX_PATH, made-up short names, wide names, a killed run's leftovers, the affinity mask.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "generator/files.h"
#include "generator/files_win.h"
#include "generator/generator.h"
#include "generator/listing.h"
#include "generator/thumbnails.h"
#include "support.h"

namespace rukt::generator {
namespace {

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
// what real Windows shows of a link or junction is put to the decision itself: none is
// ever a file to read or remove, nor a folder to go into.
TEST(ReparsePoints, AreNeverTakenForWhatTheyLeadTo) {
  struct Case {
    DWORD attributes;
    DWORD type;
    FileKind kind;
  } cases[] = {
      {FILE_ATTRIBUTE_ARCHIVE, FILE_TYPE_DISK, FileKind::kRegular},
      {FILE_ATTRIBUTE_NORMAL, FILE_TYPE_DISK, FileKind::kRegular},
      {FILE_ATTRIBUTE_DIRECTORY, FILE_TYPE_DISK, FileKind::kFolder},
      {FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT, FILE_TYPE_DISK, FileKind::kOther},
      {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, FILE_TYPE_DISK, FileKind::kOther},
      {FILE_ATTRIBUTE_NORMAL, FILE_TYPE_CHAR, FileKind::kOther},
      {FILE_ATTRIBUTE_NORMAL, FILE_TYPE_PIPE, FileKind::kOther},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KindOfEntry(c.attributes, c.type), c.kind) << c.attributes << " " << c.type;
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
