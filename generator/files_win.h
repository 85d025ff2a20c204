#pragma once
// What the Windows side of the file helpers decides from an entry's own attributes, apart so
// that tests can put to it what Wine cannot make (a reparse point).

#include <windows.h>

#include <filesystem>
#include <functional>
#include <string>

#include "generator/files.h"

namespace rukt::generator {

// How long a rename waits for a file another program holds.
constexpr DWORD kInUseLimitMs = 1000;

// Not in every SDK's headers.
constexpr DWORD kRecallOnOpen = 0x00040000;        // FILE_ATTRIBUTE_RECALL_ON_OPEN
constexpr DWORD kRecallOnDataAccess = 0x00400000;  // FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS

// The kind of an entry opened as itself (FILE_FLAG_OPEN_REPARSE_POINT), from its attributes,
// its GetFileType and its reparse tag. A reparse point that stands for another name (a link,
// a junction: IsReparseTagNameSurrogate) is kOther whatever it leads to: nothing is read,
// listed as a file or removed through one. Any other reparse point (a cloud folder's file,
// a deduplicated one) is the file or folder it is.
FileKind KindOfEntry(DWORD attributes, DWORD type, DWORD reparse_tag);

// Whether a file's data is elsewhere (a cloud file not kept on this device), so that reading
// it would download it.
bool IsOnlineOnly(DWORD attributes);

// The full form of a path, through \\?\ so that paths past MAX_PATH work on a Windows
// without the long-path setting: the system makes it absolute and turns "/" into "\" first,
// which the long form does not. A device ("\\.\COM1") is left as it is.
std::wstring LongPath(const std::filesystem::path& path);

// Runs `attempt` until it succeeds, again after a short wait while it fails because another
// program has the file open (a sharing or lock violation, or the access denied that a rename
// over a file held without delete sharing gives), for up to `limit_ms`. The last error is
// that of the last attempt.
bool WhileInUse(const std::function<bool()>& attempt, DWORD limit_ms = kInUseLimitMs);

}  // namespace rukt::generator
