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
  explicit SystemPlatform(std::vector<std::string> arguments);
  ~SystemPlatform() override;

  char Delimiter() const override;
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
  // Keeps `folder`, the current folder now, as the one its volume returns to.
  void Remember(const std::string& folder);

  std::vector<std::string> arguments_;  // UTF-8 on POSIX, CP932 on Windows
  void* probe_ = nullptr;  // the open search of the last probe: a DIR*, or a search HANDLE
  std::vector<std::pair<std::string, std::string>> remembered_;  // volume, folder
};

}  // namespace rukt::platform
