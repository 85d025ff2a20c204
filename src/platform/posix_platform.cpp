#include "platform/posix_platform.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

namespace rukt::platform {

int ErrorCodeFromErrno(int error, bool folder_part_missing) {
  switch (error) {
    case 0:
      return kOk;
    case ENOENT:
      return folder_part_missing ? kPathNotFound : kFileNotFound;
    case ENOTDIR:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return kAccessDenied;
    case EBADF:
      return kInvalidHandle;
    case ENOEXEC:
      return kBadExeFormat;
    case EBUSY:
      return kSharingViolation;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case ENAMETOOLONG:
    case EILSEQ:
    case EINVAL:
      return kInvalidName;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return kNotReady;
    default:
      return 1117;  // the system's generic I/O device error
  }
}

SystemPlatform::SystemPlatform() : SystemPlatform(std::vector<Path>{}) {}

SystemPlatform::SystemPlatform(std::vector<Path> arguments) : arguments_(std::move(arguments)) {
  // The folder list moves the working directory; a relative folder read again from inside
  // itself names another folder, or none. So it is read once, against the start folder.
  if (!arguments_.empty()) {
    char start[PATH_MAX];
    if (::getcwd(start, sizeof start))
      arguments_.front() = Path(AbsoluteFolder(arguments_.front().Native(), start));
  }
}

SystemPlatform::~SystemPlatform() { CloseProbe(); }

char SystemPlatform::Delimiter() const { return '/'; }

}  // namespace rukt::platform
