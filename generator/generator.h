#pragma once
// One run of ruk.exe over a folder: list, gather thumbnails, write the pages.

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "generator/channel.h"
#include "generator/options.h"
#include "protocol/exit_codes.h"

namespace rukt::generator {

// A run ends with the exit codes the window knows.
using protocol::kExitBadArguments;
using protocol::kExitBusy;
using protocol::kExitCancelled;
using protocol::kExitDone;
using protocol::kExitNotWritten;
using protocol::kExitSkipped;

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
