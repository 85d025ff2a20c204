#pragma once
// What the Windows platform's files of each concern share.

#include <string>

#include "platform/path.h"
#include "text/wide.h"

namespace rukt::platform {

using text::Cp932FromWide;
using text::WideFromCp932;

// GetLastError as a code; a failure always has one.
int LastError();

// The process's working directory is `folder` for as long as the object lives (nothing when
// it is empty), and what it was before afterwards: a working directory locks its folder, so
// that a drive cannot be removed while it is one.
class InFolder {
 public:
  explicit InFolder(const Path& folder);
  ~InFolder();
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::wstring before_;
};

}  // namespace rukt::platform
