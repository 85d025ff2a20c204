#pragma once
// The platform on Windows: every system call through the wide (W) API, CP932 <-> UTF-16
// at the edge, so Japanese names work whatever the system's ANSI code page is. Paths use
// "\" and drive roots "C:\"; codes come straight from GetLastError.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace rukt::platform {

// The volume label of a drive root such as "D:\", empty when it has none or no medium.
std::string VolumeLabel(const std::string& root);

// A command line as GetCommandLineW gives it, split by the launcher's rule, without the
// program's own name; in CP932, where a character CP932 cannot hold becomes
// text::kNoCharacter, so that the argument names no folder.
std::vector<std::string> ArgumentsOfCommandLine(std::wstring_view command_line);

// `folder` as GetFullPathNameW completes it against the current folders (the process's,
// and that of a named drive), unless it is already whole ("C:\x", "\\server\x") or empty.
std::string AbsoluteFolder(const std::string& folder);

// The folder of a program file (without the trailing "\\"), in CP932. As with arguments, a
// character CP932 cannot hold becomes text::kNoCharacter, so that a file named in it, such as
// the help beside the program, is not found rather than found in another folder.
std::string FolderOfProgram(std::wstring_view program_path);
// The folder of this process's program file.
std::string ProgramFolder();

class WindowsPlatform : public Platform {
 public:
  // The process's own command line. The first argument, the folder to work on, is made
  // absolute against the working directory, which at this point is still the start folder.
  WindowsPlatform();
  explicit WindowsPlatform(std::vector<std::string> arguments);
  ~WindowsPlatform() override;

  char Delimiter() const override { return '\\'; }
  std::string GetCurrentDir() override;
  int SetCurrentDir(const std::string& path) override;
  bool PathExists(const std::string& pattern) override;
  void CloseProbe() override;
  bool ProbeOpen() const override { return probe_ != nullptr; }
  std::string ResolveCase(const std::string& path) override;
  int OpenRecord(const std::string& path, int* handle) override;
  int ReadRecord(int handle, void* buffer, std::size_t size, std::size_t* delivered) override;
  int CloseRecord(int handle) override;
  int SaveReplacing(const std::string& path, const void* data, std::size_t size, bool* short_write,
                    SaveStep* failed_step) override;
  std::vector<std::string> Arguments() override;
  std::vector<std::string> Volumes() override;
  std::string DriveCaption(const std::string& drive) override;
  std::string VolumeOf(const std::string& path) override;
  int ChangeToVolume(const std::string& volume) override;
  std::vector<std::string> Subfolders(const std::string& path) override;
  int ShellExecute(const std::string& file, const std::string& parameters,
                   const std::string& folder, ShowMode show) override;
  int ShellExecuteWatched(const std::string& file, const std::string& parameters,
                          const std::string& folder, ShowMode show,
                          std::unique_ptr<Process>* process) override;

 private:
  std::vector<std::string> arguments_;
  void* probe_ = nullptr;  // the open search of the last probe, a search HANDLE
  std::vector<std::pair<std::string, std::string>> remembered_;  // drive root, folder
};

}  // namespace rukt::platform
