#pragma once
// A recording platform for tests: an in-memory tree of folders and files, a working
// directory, scripted faults, and a log of every launch and probe.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path_testing.h"
#include "platform/platform.h"

namespace rukt::platform {

class FakePlatform : public Platform {
 public:
  // In UTF-8 (on POSIX the names' bytes), as are the paths below.
  struct Launch {
    std::string file;
    std::string parameters;
    std::string folder;
    ShowMode show;
  };

  // A watched program as a test drives it: what it has written and not yet been read, how
  // it ended, and whether it was asked to stop.
  struct ScriptedProcess {
    std::string channel;
    std::optional<ProcessEnd> end;
    // The channel stays open after the end, as when a program it started still holds it.
    bool channel_held = false;
    int cancels = 0;
    // Writes the line and its "\n".
    void Say(const std::string& line) { channel += line + "\n"; }
  };

  // The delimiter and the root of the one drive there is at first: '/' with "/", or '\\'
  // with "C:\\", so that a test runs against either system's form of paths.
  explicit FakePlatform(char delimiter = '/', std::string root = "/");
  // Lets every held drive reading go, so that no worker waits on a platform that is gone.
  ~FakePlatform() override;

  // A path written with "/" ("/a/b") in this platform's form ("C:\\a\\b").
  std::string Native(std::string_view posix_path) const;

  // Tree building. Paths are absolute (in this platform's form) or taken from the working
  // directory; parents are made as needed.
  void AddFolder(const std::string& path);
  void AddFile(const std::string& path, std::string content = {});
  void Remove(const std::string& path);  // a file, or a folder with everything in it
  bool IsFile(const std::string& path) const;
  bool IsFolder(const std::string& path) const;
  std::optional<std::string> FileContent(const std::string& path) const;

  // Faults: a code returned by SetCurrentDir for that folder; a code for opening a
  // record; read-only files; a save failing at a given step with a code (kDiskFull etc.).
  void DenyEnter(const std::string& path, int code = kAccessDenied);
  void AllowEnter() { deny_enter_.clear(); }
  void DenyOpen(const std::string& path, int code);
  void SetReadOnly(const std::string& path);
  void FailSaveAt(SaveStep step, int code);
  void FailSaveShortWrite();  // the write stores fewer bytes
  void ClearSaveFault();

  void SetArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
  void SetVolumes(std::vector<std::string> volumes) { volumes_ = std::move(volumes); }
  // A drive's row text: `at_once` as the box shows it before the drive answers, `text` once a
  // reading of it has. A held drive does not answer until ReleaseDrives(), as a mapped drive
  // whose server is away. A drive without a script shows its name at once.
  struct ScriptedDrive {
    std::string at_once;
    std::string text;
    bool local = true;
    bool held = false;
  };
  void ScriptDrive(const std::string& drive, ScriptedDrive script);
  void ReleaseDrives();
  // Readings of a drive's text started so far, on any thread.
  int DriveReadings() const;
  // A hidden folder: not among its parent's subfolders, but it can be entered.
  void Hide(const std::string& path);
  void SetLaunchResult(int result) { launch_result_ = result; }
  // The next watched launch of a program starts this one (a launch with none queued starts
  // nothing that can be watched, as opening a document does).
  std::shared_ptr<ScriptedProcess> QueueProcess();
  // The clock Milliseconds() reads; it moves only when a test moves it.
  void AdvanceClock(std::int64_t milliseconds) { clock_ += milliseconds; }

  const std::vector<Launch>& Launches() const { return launches_; }
  // Each launch is also written to `trace` as "launch " and the file, so that a test sees it
  // in order with what else records there (the scripted dialogs). nullptr stops it.
  void SetTrace(std::vector<std::string>* trace) { trace_ = trace; }
  const std::vector<std::string>& Probes() const { return probes_; }
  int SaveAttempts() const { return save_attempts_; }

  // The folder KeepLastFolder was last given; empty when none.
  const std::optional<std::string>& KeptFolder() const { return last_folder_; }
  void SetKeptFolder(std::string folder) { last_folder_ = std::move(folder); }

  // The calls a test makes most, with a path written in UTF-8.
  int SetCurrentDir(std::string_view path) { return SetCurrentDir(Path::FromUtf8(path)); }
  bool PathExists(std::string_view pattern) { return PathExists(Path::FromUtf8(pattern)); }
  std::string CurrentDir() { return GetCurrentDir().Shown(); }

  // Platform
  char Delimiter() const override { return delimiter_; }
  Path GetCurrentDir() override;
  int SetCurrentDir(const Path& path) override;
  bool PathExists(const Path& pattern) override;
  void CloseProbe() override;
  bool ProbeOpen() const override { return probe_open_; }
  int OpenRecord(const Path& path, int* handle) override;
  int ReadRecord(int handle, void* buffer, std::size_t size, std::size_t* delivered) override;
  int CloseRecord(int handle) override;
  int SaveReplacing(const Path& path, const void* data, std::size_t size, bool* short_write,
                    SaveStep* failed_step) override;
  std::vector<Path> Arguments() override;
  std::vector<Path> Volumes() override;
  DriveText DriveTextOf(const Path& drive) override;
  Path VolumeOf(const Path& path) override;
  int ChangeToVolume(const Path& volume) override;
  std::vector<Path> Subfolders(const Path& path) override;
  int ShellExecute(const Path& file, const Path& parameters, const Path& folder,
                   ShowMode show) override;
  int ShellExecuteWatched(const Path& file, const Path& parameters, const Path& folder,
                          ShowMode show, std::unique_ptr<Process>* process) override;
  Path LastFolder() override;
  void KeepLastFolder(const Path& folder) override;
  std::int64_t Milliseconds() override { return clock_; }

  // Absolute, normalised form of `path` against the working directory.
  std::string Absolute(const std::string& path) const;

 private:
  std::string ParentOf(const std::string& path) const;
  std::string NameOf(const std::string& path) const;
  // The root `path` starts with ("/", "D:\\"), or empty for a relative path.
  std::string RootOf(const std::string& path) const;
  // `path` itself and everything below it.
  bool Inside(const std::string& path, const std::string& folder) const;

  char delimiter_;
  std::string root_;
  std::set<std::string> folders_;
  std::map<std::string, std::string> files_;
  std::map<std::string, int> deny_enter_;
  std::map<std::string, int> deny_open_;
  std::set<std::string> read_only_;
  std::optional<std::pair<SaveStep, int>> save_fault_;
  bool save_short_write_ = false;
  std::string cwd_;
  std::vector<std::string> arguments_;
  std::vector<std::string> volumes_;
  struct DriveAnswers;
  std::shared_ptr<DriveAnswers> drive_answers_;
  std::map<std::string, ScriptedDrive> drive_scripts_;
  std::set<std::string> hidden_;
  std::map<std::string, std::string> remembered_;
  int launch_result_ = 0;
  std::vector<std::shared_ptr<ScriptedProcess>> queued_processes_;
  std::int64_t clock_ = 1000;
  std::vector<Launch> launches_;
  std::vector<std::string>* trace_ = nullptr;
  std::vector<std::string> probes_;
  bool probe_open_ = false;
  int save_attempts_ = 0;
  std::map<int, std::pair<std::string, std::size_t>> open_records_;
  std::optional<std::string> last_folder_;
  int next_handle_ = 1;
};

}  // namespace rukt::platform
