#pragma once
// The platform on Windows: every system call through the wide (W) API, CP932 <-> UTF-16
// at the edge, so Japanese names work whatever the system's ANSI code page is. Paths use
// "\" and drive roots "C:\"; codes come straight from GetLastError.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/system_platform.h"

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

using WindowsPlatform = SystemPlatform;

}  // namespace rukt::platform
