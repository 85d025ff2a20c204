#pragma once
// Fontconfig's whole configuration (some eighty files) takes longer to read than the rest
// of the start-up together. The window needs one family, so a small configuration is tried
// first: that family's folder, the font caches, and the rendering choices of the system
// (conf.d's hinting, antialiasing and synthetic style files, which dpkg-reconfigure
// fontconfig-config sets) and of the user. Only when the family is not there does the program read
// the whole configuration.

#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

namespace rukt::fltk {

struct QuickConfigPlaces {
  std::vector<std::string> font_dirs;  // the folders that may hold the family
  std::string system_conf_d;           // the system's conf.d
  std::string local_conf;              // the system's local.conf
};

// The places of a Debian system.
QuickConfigPlaces SystemQuickConfigPlaces();

// The configuration text for `places`; folders that do not exist are left out.
std::string QuickConfigText(const QuickConfigPlaces& places);

// A built configuration holding `family`, or nullptr when it does not.
FcConfig* CreateQuickConfig(const QuickConfigPlaces& places, const std::string& family);

// Whether `config` (nullptr: the current one) has the family itself, not a substitute.
bool FamilyInstalled(FcConfig* config, const std::string& family);

}  // namespace rukt::fltk
