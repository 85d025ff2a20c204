#pragma once
// One run of ruk.exe over a folder: list, gather thumbnails, write the pages.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "generator/channel.h"
#include "generator/options.h"

namespace rukt::generator {

inline constexpr int kExitDone = 0;
inline constexpr int kExitSkipped = 1;  // pages written, some files could not be read
inline constexpr int kExitBadArguments = 2;
inline constexpr int kExitNotWritten = 3;
inline constexpr int kExitBusy = 4;       // another run is writing in the folder; nothing written
inline constexpr int kExitCancelled = 5;  // the window cancelled the run; no page changed

// The split page prefix: the first four CP932 bytes of `name`, back in file-name form
// (a lead byte cut from its trail byte becomes "_"). nullopt when CP932 cannot hold it.
std::optional<std::string> SplitPrefix(std::string_view name);

std::string StarPageName(std::string_view name);
std::string NumberedPageName(std::string_view prefix,
                             std::size_t number);  // "TOUR" 3 -> TOUR003.HTM

// Where a run is with one of its pages.
enum class PageStep {
  kWrite,   // about to write it under a temporary name
  kRename,  // every name looked at, about to give it its own
};

// The window's side of a run; each may be left empty.
struct RunHooks {
  Channel* channel = nullptr;    // gets progress, skipped files and messages in Japanese
  std::function<bool()> cancel;  // true stops the run before its pages take their names
  // Told of each step with each page, by its name; tests change the folder here.
  std::function<void(PageStep step, const std::string& page)> on_page_step;
};

// Writes the pages for `options` in `folder` (absolute). Messages go to `errors`, each one
// line starting with "ruk.exe: "; progress too when `show_progress`. Returns the exit code;
// kExitCancelled when `hooks.cancel` stopped it, with every page as it was.
int Run(const Options& options, const std::filesystem::path& folder, std::ostream& errors,
        bool show_progress, const RunHooks& hooks = {});

}  // namespace rukt::generator
