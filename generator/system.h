#pragma once
// What the generator asks of the system beyond files: CPUs, memory, local time and its
// own command line.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rukt::generator {

// The CPUs the process's affinity mask allows; nullopt when the system does not say.
std::optional<unsigned> AffinityCpus();
// The CPUs a CPU quota of the process's control group allows; nullopt for none.
std::optional<unsigned> QuotaCpus();

// The machine's memory in bytes; nullopt when the system does not say.
std::optional<std::uint64_t> PhysicalMemory();

// The local calendar time of `seconds` since 1970.
std::tm LocalTime(std::int64_t seconds);

// The program's arguments after its name, in UTF-8 (on Windows split from the
// wide command line as the runtime does).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The exact parameter text the window started us with (protocol::kParameterTextVariable),
// in UTF-8; nullopt when there is none.
std::optional<std::string> ExactParameterText();

// The folder the window told us to write in (protocol::kFolderVariable), whole; nullopt when
// there is none, and the working folder is then the one.
std::optional<std::filesystem::path> GivenFolder();

// What the process sets up before anything else: on Windows no system error box (a drive
// without a medium becomes an error the run reports) and the terminal's text as UTF-16 where
// the output is a console. Nothing on POSIX.
void PrepareProcess();

// True when the standard error is a terminal (where progress is shown).
bool ErrorsGoToTerminal();

// Fills `buffer` from the system's source of unpredictable bytes; false when it cannot.
bool RandomBytes(void* buffer, std::size_t size);

// The folder where this user's state of the program is kept, outside any folder it
// publishes: $XDG_STATE_HOME/rukt (~/.local/state/rukt when that is not set or not absolute)
// on Linux, %LOCALAPPDATA%\RUK Tolvane on Windows. nullopt when the system names no such
// place. Not made here.
std::optional<std::filesystem::path> UserStateFolder();

}  // namespace rukt::generator
