#pragma once
// Where libX11 may keep its parsed copy of the compose table for us. Reading that copy
// takes a fraction of a millisecond; parsing the table takes longer than everything else
// the window does before keys are read. libX11 keeps one only in the folder XCOMPOSECACHE
// names (or ~/.compose-cache if that exists), only in a folder of the user's own, and never
// for root.

#include <optional>
#include <string>

namespace rukt::fltk {

struct ComposeCacheEnvironment {
  const char* xcomposecache = nullptr;  // the user's own choice, left alone
  const char* xdg_cache_home = nullptr;
  const char* home = nullptr;
  bool root = false;
};

// The folder to name in XCOMPOSECACHE, or nothing when the user chose one or libX11 would
// not use it.
std::optional<std::string> ComposeCacheFolder(const ComposeCacheEnvironment& environment);

// Makes `folder` and its parents, the folder itself private to the user; false if it cannot
// or if `folder` is not a real folder of the user's own (a link, a file, another's folder).
bool MakeComposeCacheFolder(const std::string& folder);

}  // namespace rukt::fltk
