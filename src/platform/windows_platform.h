#pragma once
// The platform on Windows: every system call through the wide (W) API, names held in UTF-16
// as the system has them, so any name works whatever the system's ANSI code page is. Paths use
// "\" and drive roots "C:\"; codes come straight from GetLastError.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system_platform.h"

namespace rukt::platform {

// The volume label of a drive root such as "D:\", in UTF-8; empty when it has none or no
// medium.
std::string VolumeLabel(const Path& root);

// A command line as GetCommandLineW gives it, split by the launcher's rule, without the
// program's own name.
std::vector<Path> ArgumentsOfCommandLine(std::wstring_view command_line);

// `folder` as GetFullPathNameW completes it against the current folders (the process's,
// and that of a named drive), unless it is already whole ("C:\x", "\\server\x") or empty.
Path AbsoluteFolder(const Path& folder);

// The folder of a program file, without the trailing "\".
Path FolderOfProgram(std::wstring_view program_path);
// The folder of this process's program file.
Path ProgramFolder();

using WindowsPlatform = SystemPlatform;

}  // namespace rukt::platform
