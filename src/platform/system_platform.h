#pragma once
// The platform of the system the program runs on, declared once; each system defines it
// in its own files, one per concern (posix_*.cpp, windows_*.cpp).

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace rukt::platform {

class SystemPlatform : public Platform {
 public:
  // The process's own arguments: on Windows its command line; elsewhere none, as main
  // hands them over.
  SystemPlatform();
  // The first argument, the folder to work on, is made absolute against the working
  // directory, which at this point is still the start folder.
  explicit SystemPlatform(std::vector<Path> arguments);
  ~SystemPlatform() override;

  char Delimiter() const override;
  Path GetCurrentDir() override;
  int SetCurrentDir(const Path& path) override;
  bool PathExists(const Path& pattern) override;
  void CloseProbe() override;
  bool ProbeOpen() const override { return probe_ != nullptr; }
  int OpenRecord(const Path& path, int* handle) override;
  int ReadRecord(int handle, void* buffer, std::size_t size, std::size_t* delivered) override;
  int CloseRecord(int handle) override;
  int SaveReplacing(const Path& path, const void* data, std::size_t size, bool* short_write,
                    SaveStep* failed_step) override;
  std::vector<Path> Arguments() override { return arguments_; }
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

  // Where the last folder is kept: on POSIX $XDG_STATE_HOME/rukt/last-folder (a relative
  // XDG_STATE_HOME ignored, ~/.local/state then), on Windows
  // %LOCALAPPDATA%\RUK Tolvane\last-folder. Empty when the system names no such place.
  static Path LastFolderFile();

 private:
  // Keeps `folder`, the current folder now, as the one its volume returns to.
  void Remember(const Path& folder);

  std::vector<Path> arguments_;
  void* probe_ = nullptr;  // the open search of the last probe: a DIR*, or a search HANDLE
  std::vector<std::pair<Path, Path>> remembered_;  // volume, folder
  // Windows: the current folder, held as a path; empty until one is set, the working
  // directory until then.
  Path held_;
};

}  // namespace rukt::platform
