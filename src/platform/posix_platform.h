#pragma once
// The platform on POSIX: UTF-8 file system, "/" paths, volumes from the mount table,
// launches through posix_spawn (never a shell) and xdg-open.

#include <dirent.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace rukt::platform {

// errno -> code. `folder_part_missing` tells ENOENT apart: 3 when the folder part of the
// path does not exist, 2 otherwise.
int ErrorCodeFromErrno(int error, bool folder_part_missing = false);

// Mount points that stand in for drives, from the text of /proc/self/mounts: "/" and
// every real file system mounted under /media, /mnt and /run/media; sorted.
std::vector<std::string> ParseVolumes(std::string_view mount_table);

// `folder` (UTF-8) taken from `start` when relative, without its "." and empty components;
// an absolute or empty one as it is.
std::string AbsoluteFolder(const std::string& folder, const std::string& start);

class PosixPlatform : public Platform {
 public:
  // The first argument, the folder to work on, is made absolute against the working
  // directory, which at this point is still the start folder.
  explicit PosixPlatform(std::vector<std::string> arguments_utf8 = {});
  ~PosixPlatform() override;

  char Delimiter() const override { return '/'; }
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
  std::string DriveCaption(const std::string& drive) override { return drive; }
  std::string VolumeOf(const std::string& path) override;
  int ChangeToVolume(const std::string& volume) override;
  std::vector<std::string> Subfolders(const std::string& path) override;
  int ShellExecute(const std::string& file, const std::string& parameters,
                   const std::string& folder, ShowMode show) override;
  int ShellExecuteWatched(const std::string& file, const std::string& parameters,
                          const std::string& folder, ShowMode show,
                          std::unique_ptr<Process>* process) override;

 private:
  std::vector<std::string> arguments_utf8_;
  DIR* probe_ = nullptr;
  std::vector<std::pair<std::string, std::string>> remembered_;  // volume, folder
};

}  // namespace rukt::platform
