#include "generator/files_win.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <utility>

#include "generator/files.h"
#include "text/wide.h"

namespace rukt::generator {
namespace {

// FILETIME counts 100 ns steps from 1601; the stamp counts nanoseconds from 1970.
constexpr std::int64_t kFileTimeTo1970 = 116'444'736'000'000'000;
constexpr std::wstring_view kLockName = L".ruk-lock";
constexpr std::string_view kLockMark = "ruk.exe run lock\r\n";

std::string SystemText(DWORD code) {
  wchar_t* text = nullptr;
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text ? text : L"", length);
  if (text) ::LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  std::string out = text::Utf8FromWide(message);
  if (out.empty()) out = "system error " + std::to_string(code);
  return out;
}

// To be called before any other system call; where cleanup comes first, the code is saved and
// given to SystemText.
std::string LastErrorText() { return SystemText(::GetLastError()); }

// "WHAT PATH: TEXT" for the terminal, with the cause for the channel.
SystemError Failure(std::string_view what, std::string path, DWORD err) {
  std::string text = std::string(what) + " " + path + ": " + SystemText(err);
  int code = static_cast<int>(err);
  return {std::move(text), std::move(path), CauseOfSystemCode(code), code};
}

}  // namespace

std::wstring LongPath(const std::filesystem::path& path) {
  std::wstring given = path.wstring();
  // Already in the long form; a second prefix would break it.
  if (given.starts_with(L"\\\\?\\")) return given;
  DWORD size = ::GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
  // The path goes on as given, and the call that uses it reports the error.
  if (size == 0) return given;
  std::wstring full(size, L'\0');
  size = ::GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
  // The first call counts the terminator and the second does not: "C:\a" gives 5 and then 4, so
  // the spare character is cut off here.
  full.resize(size);
  if (full.starts_with(L"\\\\.\\")) return full;  // a device: left as it is, and refused
  // A network path has a long form of its own: \\server\share becomes \\?\UNC\server\share, the
  // two leading backslashes dropped by substr.
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

namespace {

std::wstring LongPathIn(const Folder& folder, std::string_view name) {
  std::wstring base = LongPath(folder.path());
  if (!base.empty() && base.back() != L'\\') base += L'\\';
  return base + text::WideFromUtf8(name);
}

// The descriptor still owns the handle, so the result must not be closed.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// The reparse tag of an open entry, 0 when it is no reparse point.
DWORD TagOf(HANDLE handle, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return 0;
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) {
    return IO_REPARSE_TAG_SYMLINK;  // unknown: taken for a link, never followed
  }
  return info.ReparseTag;
}

FileStamp StampFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  FileStamp stamp;
  // The high half is widened before the shift, which would not fit in 32 bits: high 1 and low 5
  // make 4,294,967,301 bytes.
  stamp.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  std::int64_t ticks =
      static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                info.ftLastWriteTime.dwLowDateTime);
  // One tick is 100 ns, so 10,000,000 ticks past the 1970 mark give 1,000,000,000 ns.
  stamp.mtime_ns = (ticks - kFileTimeTo1970) * 100;
  stamp.volume = info.dwVolumeSerialNumber;
  stamp.file_id = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return stamp;
}

// A handle in a C runtime descriptor, which then owns it; -1 (and the handle closed) when
// the runtime has no descriptor left.
int Descriptor(HANDLE handle, int flags) {
  int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (fd < 0) ::CloseHandle(handle);
  return fd;
}

// Regular files only: a link or junction is never followed to an image elsewhere, and a
// device is never opened (the long form makes "CON" the file of that name).
UniqueFd OpenRegularFull(const std::wstring& full, DWORD access, std::string* error,
                         FileStamp* stamp) {
  HANDLE handle = ::CreateFileW(
      full.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *error = LastErrorText();
    return UniqueFd();
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) {
    *error = LastErrorText();
    ::CloseHandle(handle);
    return UniqueFd();
  }
  const DWORD tag = TagOf(handle, info.dwFileAttributes);
  if (KindOfEntry(info.dwFileAttributes, ::GetFileType(handle), tag) != FileKind::kRegular) {
    *error = "not a regular file";
    ::CloseHandle(handle);
    return UniqueFd();
  }
  if (tag != 0) {
    // A file of a cloud folder, opened as itself, is read past its filter, which alone knows
    // where the data is. Opened again through the same handle, it is the same file whatever
    // the name has come to mean, and read as any program reads it.
    HANDLE reopened =
        ::ReOpenFile(handle, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    ::CloseHandle(handle);
    if (reopened == INVALID_HANDLE_VALUE) {
      *error = LastErrorText();
      return UniqueFd();
    }
    handle = reopened;
  }
  if (stamp) *stamp = StampFrom(info);
  UniqueFd fd(Descriptor(handle, _O_RDONLY | _O_BINARY));
  if (!fd) *error = "too many open files";
  return fd;
}

// The folder at a full path, held without FILE_SHARE_DELETE: while it is held, no one can
// rename or remove it, so a name inside it means the same file for the whole run.
HANDLE OpenFolderHandle(const std::wstring& full, DWORD* err, bool* not_folder) {
  *not_folder = false;
  // CreateFileW opens a folder only with BACKUP_SEMANTICS. FILE_LIST_DIRECTORY matters too: a
  // handle with attribute access alone takes no part in the sharing check and would not stop a
  // rename. Sharing read and write still lets others list the folder and add files. A link or
  // junction is followed to its target.
  HANDLE handle = ::CreateFileW(full.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *err = ::GetLastError();
    return handle;
  }
  BY_HANDLE_FILE_INFORMATION info;
  // BACKUP_SEMANTICS opens ordinary files as well, so the attribute decides. A failed query is
  // also reported as "not a folder".
  if (!::GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    ::CloseHandle(handle);
    *not_folder = true;
    *err = ERROR_DIRECTORY;
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

}  // namespace

FileKind KindOfEntry(DWORD attributes, DWORD type, DWORD reparse_tag) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(reparse_tag)) {
    return FileKind::kOther;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileKind::kFolder;
  return type == FILE_TYPE_DISK ? FileKind::kRegular : FileKind::kOther;
}

void UniqueFd::Reset() {
  // Closes the underlying handle too; for a Folder, this is what ends the hold on its path.
  if (fd_ >= 0) ::_close(fd_);
  fd_ = -1;
}

std::optional<Folder> Folder::Open(const std::filesystem::path& path, SystemError* error) {
  DWORD err = 0;
  bool not_folder = false;
  HANDLE handle = OpenFolderHandle(LongPath(path), &err, &not_folder);
  UniqueFd fd(handle == INVALID_HANDLE_VALUE ? -1 : Descriptor(handle, _O_RDONLY));
  if (!fd) {
    *error = Failure("cannot open the folder", Utf8Of(path), err);
    return std::nullopt;
  }
  return Folder(std::move(fd), path);
}

std::optional<Folder> Folder::OpenChild(const std::string& name, bool create,
                                        SystemError* error) const {
  std::filesystem::path child_path = path_ / PathOfUtf8(name);
  std::wstring full = LongPathIn(*this, name);
  if (create && !::CreateDirectoryW(full.c_str(), nullptr) &&
      ::GetLastError() != ERROR_ALREADY_EXISTS) {
    DWORD err = ::GetLastError();
    *error = Failure("cannot make the folder", Utf8Of(child_path), err);
    return std::nullopt;
  }
  DWORD err = 0;
  bool not_folder = false;
  HANDLE handle = OpenFolderHandle(full, &err, &not_folder);
  UniqueFd child(handle == INVALID_HANDLE_VALUE ? -1 : Descriptor(handle, _O_RDONLY));
  if (!child) {
    *error = Failure("cannot open the folder", Utf8Of(child_path), err);
    if (not_folder) error->text = Utf8Of(child_path) + " is not a folder";
    return std::nullopt;
  }
  return Folder(std::move(child), std::move(child_path));
}

bool ReadFolder(const Folder& folder, std::vector<FolderItem>* items, SystemError* error) {
  std::wstring pattern = LongPathIn(folder, "*");
  WIN32_FIND_DATAW data;
  // Every name, matched by no pattern of the system's: its patterns also match the made-up
  // short names, by which "x.jpeg2" would pass for "*.jpe".
  HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                   nullptr, FIND_FIRST_EX_LARGE_FETCH);
  items->clear();
  if (find == INVALID_HANDLE_VALUE) {
    DWORD err = ::GetLastError();
    if (err == ERROR_FILE_NOT_FOUND) return true;
    *error = Failure("cannot read the folder", Utf8Of(folder.path()), err);
    return false;
  }
  do {
    std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    FolderItem item;
    item.name = text::Utf8FromWide(name);
    // The tag is in dwReserved0 for a reparse point.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
        IsReparseTagNameSurrogate(data.dwReserved0)) {
      item.hint = FolderItem::Hint::kLink;
    } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      item.hint = FolderItem::Hint::kFolder;
    } else {
      item.hint = FolderItem::Hint::kFile;
    }
    items->push_back(std::move(item));
  } while (::FindNextFileW(find, &data));
  DWORD err = ::GetLastError();
  ::FindClose(find);
  if (err != ERROR_NO_MORE_FILES) {
    *error = Failure("cannot read the folder", Utf8Of(folder.path()), err);
    return false;
  }
  return true;
}

std::optional<FileStatus> StatAt(const Folder& folder, const std::string& name,
                                 bool /*follow_links*/) {
  // The entry itself: a reparse point (a link, a junction) is not followed.
  HANDLE handle =
      ::CreateFileW(LongPathIn(folder, name).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  bool known = ::GetFileInformationByHandle(handle, &info);
  DWORD type = ::GetFileType(handle);
  DWORD tag = known ? TagOf(handle, info.dwFileAttributes) : 0;
  ::CloseHandle(handle);
  if (!known) return std::nullopt;
  FileStatus status;
  status.stamp = StampFrom(info);
  status.kind = KindOfEntry(info.dwFileAttributes, type, tag);
  return status;
}

bool IsOnlineOnly(DWORD attributes) {
  return (attributes & (kRecallOnDataAccess | kRecallOnOpen | FILE_ATTRIBUTE_OFFLINE)) != 0;
}

bool OnlineOnlyAt(const Folder& folder, const std::string& name) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return ::GetFileAttributesExW(LongPathIn(folder, name).c_str(), GetFileExInfoStandard, &data) &&
         IsOnlineOnly(data.dwFileAttributes);
}

bool RemoveFileAt(const Folder& folder, const std::string& name) {
  // DeleteFileW does not remove folders, and it refuses a file marked read-only.
  return ::DeleteFileW(LongPathIn(folder, name).c_str());
}

// The file is removed through the handle it was read by, so what goes is the file looked
// at, never a link's target nor a file put under the name since.
bool RemoveOwnFileAt(const Folder& folder, const std::string& name, const OwnFileTest& is_ours) {
  std::string ignored;
  UniqueFd fd = OpenRegularFull(LongPathIn(folder, name), GENERIC_READ | DELETE, &ignored, nullptr);
  if (!fd || !is_ours(fd.get())) return false;
  FILE_DISPOSITION_INFO disposition{TRUE};
  return ::SetFileInformationByHandle(HandleOf(fd.get()), FileDispositionInfo, &disposition,
                                      sizeof disposition);
}

bool WhileInUse(const std::function<bool()>& attempt, DWORD limit_ms) {
  const ULONGLONG start = ::GetTickCount64();
  DWORD wait = 10;
  for (;;) {
    if (attempt()) return true;
    const DWORD error = ::GetLastError();
    // A file another program holds without sharing its deletion (a page open in an editor, a
    // virus scanner's look) refuses the rename for as long as it is held.
    const bool in_use = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
                        error == ERROR_LOCK_VIOLATION;
    if (!in_use || ::GetTickCount64() - start >= limit_ms) {
      ::SetLastError(error);
      return false;
    }
    ::Sleep(wait);
    wait = std::min<DWORD>(wait * 2, 200);
  }
}

RenameResult RenameNoReplaceAt(const Folder& folder, const std::string& from, const std::string& to,
                               SystemError* error) {
  const std::wstring source = LongPathIn(folder, from);
  const std::wstring target = LongPathIn(folder, to);
  if (WhileInUse(
          [&] { return ::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH); })) {
    return RenameResult::kDone;
  }
  DWORD err = ::GetLastError();
  *error = Failure("cannot rename to", folder.PathOf(to), err);
  return err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS ? RenameResult::kTaken
                                                                 : RenameResult::kFailed;
}

RunLock::~RunLock() {
  // The lock file was made with delete-on-close: it goes with its handle.
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

RunLock::RunLock(RunLock&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

namespace {

enum class LockFileState { kBusy, kRemoved, kGone, kForeign, kUnknown };

// What holds the lock's name when it cannot be made. A run's lock file is open, shared for
// reading alone, so it cannot be opened here; one that nobody holds and carries our mark
// was left by a system that went down, and goes; anything else (a file of the user's, a
// link, a folder) stays as it is.
LockFileState LookAtLockFile(const std::wstring& full, DWORD* err) {
  HANDLE handle = ::CreateFileW(full.c_str(), GENERIC_READ | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *err = ::GetLastError();
    if (*err == ERROR_SHARING_VIOLATION) return LockFileState::kBusy;
    if (*err == ERROR_FILE_NOT_FOUND) return LockFileState::kGone;
    return LockFileState::kUnknown;
  }
  BY_HANDLE_FILE_INFORMATION info;
  bool known = ::GetFileInformationByHandle(handle, &info);
  char mark[64] = {};
  DWORD got = 0;
  bool ours = known &&
              KindOfEntry(info.dwFileAttributes, ::GetFileType(handle),
                          TagOf(handle, info.dwFileAttributes)) == FileKind::kRegular &&
              ::ReadFile(handle, mark, sizeof mark, &got, nullptr) &&
              std::string_view(mark, got) == kLockMark;
  FILE_DISPOSITION_INFO disposition{TRUE};
  ours = ours && ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                              sizeof disposition);
  ::CloseHandle(handle);
  return ours ? LockFileState::kRemoved : LockFileState::kForeign;
}

}  // namespace

// A folder cannot be locked itself, so a hidden file of ours in it is, made new for the
// run: an existing file of that name, or a link, is never opened to write or to remove.
// The handle shares the file for reading alone, so no other run can open it; the file goes
// when the handle is closed, a killed run's included.
RunLock::State RunLock::Take(const Folder& folder, RunLock* lock, SystemError* error) {
  std::wstring full = LongPathIn(folder, text::Utf8FromWide(kLockName));
  DWORD err = 0;
  for (int attempt = 0; attempt < 50; ++attempt) {
    HANDLE handle = ::CreateFileW(
        full.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      ::WriteFile(handle, kLockMark.data(), static_cast<DWORD>(kLockMark.size()), &written,
                  nullptr);
      lock->handle_ = reinterpret_cast<std::intptr_t>(handle);
      return State::kHeld;
    }
    err = ::GetLastError();
    if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) {
      switch (LookAtLockFile(full, &err)) {
        case LockFileState::kBusy:
          return State::kBusy;
        case LockFileState::kRemoved:
        case LockFileState::kGone:
          continue;
        case LockFileState::kForeign:
          error->path = Utf8Of(folder.path() / std::filesystem::path(kLockName));
          error->text = error->path + " is not a lock of ruk.exe";
          error->cause = SystemCause::kExists;
          error->code = 0;
          return State::kNoLocks;
        case LockFileState::kUnknown:
          break;
      }
    }
    // Refused while the file of a run that just ended waits to be removed.
    if (err != ERROR_ACCESS_DENIED) break;
    ::Sleep(10);
  }
  *error = Failure("cannot lock the folder", Utf8Of(folder.path()), err);
  return State::kNoLocks;
}

bool WriteTemporaryAt(const Folder& folder, const std::string& name, std::string_view data,
                      const std::optional<std::int64_t>& mtime_ns, std::string* temp_name,
                      SystemError* error) {
  std::wstring temp;
  std::string short_name;
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
    short_name = TemporaryName();
    temp = LongPathIn(folder, short_name);
    handle = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    DWORD err = ::GetLastError();
    *error = Failure("cannot create a file in", Utf8Of(folder.path()), err);
    return false;
  }
  auto give_up = [&](const std::string& what, bool open) {
    DWORD err = ::GetLastError();
    if (open) ::CloseHandle(handle);
    ::DeleteFileW(temp.c_str());
    *error = Failure(what, folder.PathOf(name), err);
    return false;
  };
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(handle, p, chunk, &written, nullptr)) return give_up("cannot write", true);
    p += written;
    left -= written;
  }
  if (mtime_ns) {
    auto ticks = static_cast<std::uint64_t>(*mtime_ns / 100 + kFileTimeTo1970);
    FILETIME when{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    if (!::SetFileTime(handle, nullptr, nullptr, &when)) {
      return give_up("cannot set the time of", true);
    }
  }
  if (!::CloseHandle(handle)) return give_up("cannot write", false);
  *temp_name = std::move(short_name);
  return true;
}

bool ReplaceWithTemporary(const Folder& folder, const std::string& temp, const std::string& name,
                          SystemError* error) {
  std::wstring from = LongPathIn(folder, temp);
  std::wstring target = LongPathIn(folder, name);
  if (WhileInUse([&] {
        return ::MoveFileExW(from.c_str(), target.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
      })) {
    return true;
  }
  DWORD err = ::GetLastError();
  ::DeleteFileW(from.c_str());
  *error = Failure("cannot replace", folder.PathOf(name), err);
  return false;
}

UniqueFd OpenRegularAt(const Folder& folder, const std::string& name, std::string* error,
                       FileStamp* stamp, bool /*follow_links*/) {
  return OpenRegularFull(LongPathIn(folder, name), GENERIC_READ, error, stamp);
}

UniqueFd OpenRegular(const std::filesystem::path& path, std::string* error, FileStamp* stamp) {
  return OpenRegularFull(LongPath(path), GENERIC_READ, error, stamp);
}

std::optional<FileStamp> StampOf(int fd, std::string* error) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(HandleOf(fd), &info)) {
    *error = LastErrorText();
    return std::nullopt;
  }
  return StampFrom(info);
}

std::int64_t ReadAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  OVERLAPPED at{};
  // The offset goes in two 32-bit halves: 4,294,967,312 is 16 in Offset and 1 in OffsetHigh.
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  // A request above 1 GiB is cut to that, so a short result does not mean the end of the file.
  DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (!::ReadFile(HandleOf(fd), buffer, chunk, &got, &at)) {
    // With an offset given, reading at or past the end is an error to Windows; it is turned into
    // the 0 that pread returns.
    return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return got;
}

std::int64_t ReadSome(int fd, void* buffer, std::size_t size) {
  DWORD got = 0;
  DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (!::ReadFile(HandleOf(fd), buffer, chunk, &got, nullptr)) {
    // The end of a file is a success with 0 bytes here; a pipe whose writer has closed gives this
    // error instead, and it also counts as the end.
    return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }
  return got;
}

}  // namespace rukt::generator
