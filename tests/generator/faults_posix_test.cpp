// Runs against POSIX file systems that fail: a full disk, a folder that links to itself,
// folders and images the user may not read, a folder renamed during the run, names with
// line breaks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <streambuf>
#include <utility>

#include "generator/channel.h"
#include "generator/generator.h"
#include "generator/image.h"
#include "generator/options.h"
#include "support.h"

namespace rukt::generator {
namespace {

using testing::Cat;
using testing::FindTags;
using testing::Hrefs;
using testing::JpegBytes;
using testing::PercentDecode;
using testing::QuadrantImage;
using testing::ReadBytes;
using testing::RunGenerator;
using testing::RunOutcome;
using testing::RunWithProgress;
using testing::Snapshot;
using testing::TempFolder;
using testing::WriteBytes;

// A small tmpfs, unmounted when the test ends.
class SmallDisk {
 public:
  explicit SmallDisk(const std::filesystem::path& at) : path_(at) {
    std::filesystem::create_directory(path_);
    if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755") != 0) {
      error_ = std::strerror(errno);
    }
  }
  ~SmallDisk() {
    if (error_.empty()) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  const std::string& error() const { return error_; }

  // Writes until the file system has no byte left; returns false when it never filled.
  bool Fill(const std::filesystem::path& filler) {
    int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::string chunk(64 * 1024, 'x');
    bool full = false;
    for (std::size_t size : {chunk.size(), std::size_t{4096}, std::size_t{1}}) {
      for (;;) {
        ssize_t n = ::write(fd, chunk.data(), size);
        if (n < 0 && errno == ENOSPC) {
          full = true;
          break;
        }
        if (n <= 0) break;
      }
    }
    ::close(fd);
    return full;
  }

 private:
  std::filesystem::path path_;
  std::string error_;
};

TEST(FullDisk, OldPagesAndThumbnailsSurviveWhole) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> pages;
  } cases[] = {
      {{"Index", "/P40", "/R"}, {"Index.HTM"}},
      {{"Index", "/D1", "/S1", "/P40"}, {"Inde000.HTM", "Inde001.HTM"}},
      {{"/t"}, {"TOUR000.HTM", "TOUR001.HTM", "TOUR002.HTM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.pages[0]);
    TempFolder base;
    SmallDisk disk(base / "disk");
    if (!disk.error().empty()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.error();
    std::filesystem::path folder = base / "disk" / "photos";
    std::filesystem::create_directory(folder);
    WriteBytes(folder / "a.jpg", JpegBytes(QuadrantImage(120, 80)));
    WriteBytes(folder / "b.jpg", JpegBytes(QuadrantImage(80, 120)));
    WriteBytes(folder / "c.txt", "notes");
    ASSERT_EQ(RunGenerator(folder, c.args).exit_code, kExitDone);
    auto before = Snapshot(folder);
    for (const std::string& page : c.pages) ASSERT_TRUE(before.count(page)) << page;

    // Changes that would alter every page and one thumbnail, then no room for any of it.
    WriteBytes(folder / "d.txt", "");
    timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "a.jpg").c_str(), later, 0), 0);
    ASSERT_TRUE(disk.Fill(base / "disk" / "filler"));
    RunOutcome full = RunGenerator(folder, c.args);
    EXPECT_EQ(full.exit_code, kExitNotWritten);
    EXPECT_NE(full.errors.find(std::strerror(ENOSPC)), std::string::npos) << full.errors;
    auto after = Snapshot(folder);
    after.erase("d.txt");
    EXPECT_EQ(after, before);  // same names, same bytes: no page or thumbnail half written

    // With room again the next run writes everything.
    std::filesystem::remove(base / "disk" / "filler");
    RunOutcome again = RunGenerator(folder, c.args);
    EXPECT_EQ(again.exit_code, kExitDone) << again.errors;
    EXPECT_NE(ReadBytes(folder / c.pages.front()), before[c.pages.front()]);
  }
}

TEST(FolderFaults, LinkToItsOwnFolderIsListedOnceAndNotFollowed) {
  TempFolder folder;
  WriteBytes(folder / "a.jpg", JpegBytes(QuadrantImage(40, 40)));
  WriteBytes(folder / "b.txt", "b");
  std::filesystem::create_directory(folder / "sub");
  std::filesystem::create_directory_symlink(".", folder / "loop");
  std::filesystem::create_directory_symlink("..", folder / "sub" / "up");
  std::filesystem::create_symlink("missing.jpg", folder / "gone.jpg");
  struct Case {
    std::string type;
    std::multiset<std::string> listed;
  } cases[] = {
      {"ALL", {"a.jpg", "b.txt", "loop/", "sub/"}},
      {"GRA", {"a.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    RunOutcome outcome = RunGenerator(folder.path(), {"Index", c.type, "/P20", "/R"});
    EXPECT_EQ(outcome.exit_code, kExitDone) << outcome.errors;
    EXPECT_EQ(Hrefs(ReadBytes(folder / "Index.HTM")), c.listed);
    // Nothing was written through the links.
    EXPECT_FALSE(std::filesystem::exists(folder / "sub" / "Index.HTM"));
    // The thumbnail and its copy at twice the size.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "ruk_thumbs"), {}), 2);
  }
}

// Root reads everything, so these runs happen in a child that became an unprivileged user.
RunOutcome RunAsNobody(const std::filesystem::path& folder, const std::vector<std::string>& args) {
  // That user's own state folder, where the run keeps its thumbnail key.
  TempFolder state;
  std::filesystem::permissions(state.path(), std::filesystem::perms::all);
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
    ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
    RunOutcome outcome = RunGenerator(folder, args);
    ssize_t ignored = ::write(pipe_fds[1], outcome.errors.data(), outcome.errors.size());
    (void)ignored;
    ::_exit(outcome.exit_code);
  }
  ::close(pipe_fds[1]);
  RunOutcome outcome;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    outcome.errors.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  return outcome;
}

TEST(FolderFaults, UnreadableFoldersAndImagesAreReportedAndTheRunGoesOn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to an unprivileged user";
  using std::filesystem::perms;
  TempFolder folder;
  std::filesystem::permissions(folder.path(), perms::all);
  std::filesystem::create_directory(folder / "locked");
  WriteBytes(folder / "locked" / "inside.jpg", JpegBytes(QuadrantImage(40, 40)));
  std::filesystem::permissions(folder / "locked", perms::none);
  WriteBytes(folder / "open.jpg", JpegBytes(QuadrantImage(40, 40)));
  WriteBytes(folder / "secret.jpg", JpegBytes(QuadrantImage(40, 40)));
  std::filesystem::permissions(folder / "open.jpg", perms::all);
  std::filesystem::permissions(folder / "secret.jpg", perms::owner_write);

  RunOutcome outcome = RunAsNobody(folder.path(), {"Index", "ALL", "/P20", "/R"});
  EXPECT_EQ(outcome.exit_code, kExitSkipped);
  EXPECT_NE(outcome.errors.find(Cat("ruk.exe: secret.jpg: ", std::strerror(EACCES))),
            std::string::npos)
      << outcome.errors;
  EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1) << outcome.errors;
  std::string html = ReadBytes(folder / "Index.HTM");
  EXPECT_EQ(Hrefs(html), (std::multiset<std::string>{"locked/", "open.jpg", "secret.jpg"}));
  std::set<std::string> thumbnails;
  for (const auto& img : FindTags(html, "img")) thumbnails.insert(img.Get("alt"));
  EXPECT_EQ(thumbnails, std::set<std::string>{"open.jpg"});

  // A target folder that cannot be read: nothing is written and the exit code says so.
  std::filesystem::remove(folder / "Index.HTM");
  std::filesystem::permissions(folder.path(), perms::owner_all | perms::others_write |
                                                  perms::others_exec | perms::group_all);
  RunOutcome unreadable = RunAsNobody(folder.path(), {"Index", "ALL", "/P20", "/R"});
  EXPECT_EQ(unreadable.exit_code, kExitNotWritten);
  EXPECT_NE(unreadable.errors.find(std::strerror(EACCES)), std::string::npos) << unreadable.errors;
  EXPECT_FALSE(std::filesystem::exists(folder / "Index.HTM"));
  std::filesystem::permissions(folder / "locked", perms::all);
}

// The lines a run in `folder` sends the window, from a child that runs as nobody when asked.
struct ChannelOutcome {
  int exit_code = -1;
  std::vector<std::string> lines;
};
ChannelOutcome RunWithChannel(const std::filesystem::path& folder,
                              const std::vector<std::string>& args, bool as_nobody) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    if (as_nobody && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
    std::vector<std::string_view> views(args.begin(), args.end());
    Channel channel([fd = pipe_fds[1]](std::string_view line) {
      return ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    });
    std::ostringstream errors;
    ::_exit(Run(ParseArguments(views).options, folder, errors, false, {&channel, {}, {}}));
  }
  ::close(pipe_fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  ChannelOutcome outcome;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    outcome.lines.push_back(text.substr(start, end - start));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  return outcome;
}

// The window's message names the place and the cause in Japanese, never the system's
// English.
TEST(FolderFaults, TheChannelSaysWhyInJapanese) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount and to become another user";
  TempFolder base;
  SmallDisk disk(base / "disk");
  if (!disk.error().empty()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.error();
  const std::filesystem::path folder = base / "disk" / "photos";
  std::filesystem::create_directory(folder);
  std::filesystem::permissions(
      folder, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                  std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                  std::filesystem::perms::others_exec);
  WriteBytes(folder / "a.txt", "a");
  const std::string where = folder.string();
  struct Case {
    const char* what;
    std::function<bool()> prepare;
    bool as_nobody;
    std::string message;  // the page is written under a temporary name first
  };
  const Case cases[] = {
      {"a folder the user may not write", [] { return true; }, true,
       "message ページを書き込めません: " + where + "（権限がありません）"},
      {"a full disk", [&] { return disk.Fill(base / "disk" / "filler"); }, false,
       "message ページを書き込めません: " + where + "/Index.HTM（ディスクに空きがありません）"},
      {"a read-only file system",
       [&] {
         std::filesystem::remove(base / "disk" / "filler");
         return ::mount(nullptr, (base / "disk").c_str(), nullptr, MS_REMOUNT | MS_RDONLY,
                        nullptr) == 0;
       },
       false, "message ページを書き込めません: " + where + "（読み取り専用です）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.prepare());
    ChannelOutcome outcome = RunWithChannel(folder, {"Index", "/R"}, c.as_nobody);
    EXPECT_EQ(outcome.exit_code, kExitNotWritten);
    EXPECT_EQ(outcome.lines, (std::vector<std::string>{"progress 0 0", c.message}));
  }
}

// File names and arguments may hold line breaks; each message still takes one line.
TEST(Messages, OneLineEachWhateverTheBytes) {
  TempFolder folder;
  WriteBytes(folder / "two\nlines.jpg", "not an image");
  RunOutcome outcome = RunGenerator(folder.path(), {"Index", "/P20"});
  EXPECT_EQ(outcome.exit_code, kExitSkipped);
  EXPECT_EQ(outcome.errors, "ruk.exe: two\\x0Alines.jpg: not an image this program reads\n");

  std::vector<std::string_view> args = {"Index", "GRA", "three\nwords\x7F"};
  ParseResult parsed = ParseArguments(args);
  EXPECT_EQ(parsed.action, ParseResult::Action::kError);
  EXPECT_NE(parsed.error.find("\"three\\x0Awords\\x7F\""), std::string::npos) << parsed.error;
}

TEST(MovedFolder, PagesGoToTheFolderTheRunOpened) {
  TempFolder base;
  std::filesystem::path folder = base / "photos";
  std::filesystem::create_directory(folder);
  WriteBytes(folder / "a.jpg", JpegBytes(QuadrantImage(40, 40)));
  WriteBytes(folder / "b.txt", "b");
  RunOutcome outcome = RunWithProgress(folder, [&] {
    std::filesystem::rename(folder, base / "moved");
    std::filesystem::create_directory(folder);
  });
  EXPECT_EQ(outcome.exit_code, kExitDone) << outcome.errors;
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  std::string html = ReadBytes(base / "moved" / "Index.HTM");
  EXPECT_EQ(Hrefs(html), (std::multiset<std::string>{"a.jpg", "b.txt"}));
  EXPECT_TRUE(std::filesystem::exists(base / "moved" / FindTags(html, "img").at(0).Get("src")));
}

TEST(KilledRun, ItsTemporaryFilesGoOnTheNextRunAndNothingElse) {
  TempFolder folder;
  WriteBytes(folder / "a.jpg", JpegBytes(QuadrantImage(40, 40)));
  ASSERT_EQ(RunGenerator(folder.path(), {"Index", "ALL", "/P20", "/R"}).exit_code, kExitDone);
  // What a killed run leaves: the first part of a page, of a thumbnail.
  const std::string half_page = ReadBytes(folder / "Index.HTM").substr(0, 400);
  const std::string half_thumbnail =
      ReadBytes(folder / "ruk_thumbs" / "a.jpg.20.jpg").substr(0, 400);
  std::filesystem::create_directory(folder / "elsewhere");
  WriteBytes(folder / "elsewhere" / "Index.HTM", half_page);
  const std::vector<std::string> ours = {".ruk-Ab12Cd", ".ruk-000000", ".ruk-zzzzzz"};
  const std::vector<std::string> others = {".ruk-Ab12C",      ".ruk-Ab12Cde", ".ruk-Ab_2Cd",
                                           ".ruk-ab12cd.jpg", "ruk-Ab12Cd",   ".RUK-Ab12Cd",
                                           ".ruk-Mine12"};
  for (const std::filesystem::path& place : {folder.path(), folder / "ruk_thumbs"}) {
    bool thumbs = place.filename() == "ruk_thumbs";
    for (const auto& name : ours) WriteBytes(place / name, thumbs ? half_thumbnail : half_page);
    for (const auto& name : others) WriteBytes(place / name, "someone's");
    std::filesystem::create_directory(place / ".ruk-Dir123");
    std::filesystem::create_symlink(place / "ruk-Ab12Cd", place / ".ruk-Link12");
    // A link to a file that carries our mark, outside the folder.
    std::filesystem::create_symlink(folder / "elsewhere" / "Index.HTM", place / ".ruk-Link34");
  }
  RunOutcome outcome = RunGenerator(folder.path(), {"Index", "ALL", "/P20", "/R"});
  EXPECT_EQ(outcome.exit_code, kExitDone) << outcome.errors;
  for (const std::filesystem::path& place : {folder.path(), folder / "ruk_thumbs"}) {
    SCOPED_TRACE(place);
    for (const auto& name : ours) EXPECT_FALSE(std::filesystem::exists(place / name)) << name;
    for (const auto& name : others) EXPECT_EQ(ReadBytes(place / name), "someone's") << name;
    EXPECT_TRUE(std::filesystem::is_directory(place / ".ruk-Dir123"));
    EXPECT_TRUE(std::filesystem::is_symlink(place / ".ruk-Link12"));
    EXPECT_TRUE(std::filesystem::is_symlink(place / ".ruk-Link34"));
  }
  EXPECT_EQ(ReadBytes(folder / "elsewhere" / "Index.HTM"), half_page);
  EXPECT_EQ(Hrefs(ReadBytes(folder / "Index.HTM")),
            (std::multiset<std::string>{"a.jpg", "elsewhere/", "ruk-Ab12Cd"}));
}

// A link is not a page of ours even where it leads to one. (Wine shows a link as the file
// it leads to, so this is for POSIX alone.)
TEST(SeriesFaults, LinkUnderAPageNameIsTheUsersAndStays) {
  TempFolder folder;
  for (int i = 1; i <= 5; ++i) WriteBytes(folder / Cat("t", i, ".txt"), "text");
  ASSERT_EQ(RunGenerator(folder.path(), {"/t"}).exit_code, kExitDone);
  std::filesystem::remove(folder / "TOUR001.HTM");
  std::filesystem::create_symlink("TOUR000.HTM", folder / "TOUR001.HTM");
  WriteBytes(folder / "t0.txt", "one more, so that every page would change");
  auto before = Snapshot(folder.path());
  RunOutcome outcome = RunGenerator(folder.path(), {"/t"});
  EXPECT_EQ(outcome.exit_code, kExitNotWritten);
  EXPECT_NE(outcome.errors.find((folder / "TOUR001.HTM").string()), std::string::npos)
      << outcome.errors;
  EXPECT_EQ(Snapshot(folder.path()), before);
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "TOUR001.HTM"));
}

}  // namespace
}  // namespace rukt::generator
