#include "fltk/font_config.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace rukt::fltk {

namespace {

// Names that would need quoting in the configuration text are left out rather than quoted;
// none of the system's own names has them.
bool Plain(const std::string& text) { return text.find_first_of("<>&\"") == std::string::npos; }

bool IsDirectory(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// The system's conf.d files that shape how a face is drawn: hinting, antialiasing and the
// sub-pixel order (10-*, 11-*) and the synthetic bold and oblique (90-*). The others
// choose families for other scripts and names, which this configuration does not hold.
std::vector<std::string> RenderingFiles(const std::string& conf_d) {
  std::vector<std::string> files;
  if (conf_d.empty()) return files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(conf_d, error)) {
    std::string name = entry.path().filename().string();
    bool rendering =
        name.rfind("10-", 0) == 0 || name.rfind("11-", 0) == 0 || name.rfind("90-", 0) == 0;
    if (rendering && name.size() > 5 && name.ends_with(".conf")) {
      files.push_back(entry.path().string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

QuickConfigPlaces SystemQuickConfigPlaces() {
  return {{"/usr/share/fonts/opentype/ipafont-gothic", "/usr/share/fonts/truetype/ipafont-gothic"},
          "/etc/fonts/conf.d",
          "/etc/fonts/local.conf"};
}

std::string QuickConfigText(const QuickConfigPlaces& places) {
  std::string text =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
      "<fontconfig>\n";
  for (const std::string& dir : places.font_dirs) {
    if (Plain(dir) && IsDirectory(dir)) text += "  <dir>" + dir + "</dir>\n";
  }
  // The caches fontconfig itself keeps, so no font file is read to build the font list.
  text +=
      "  <cachedir>/var/cache/fontconfig</cachedir>\n"
      "  <cachedir prefix=\"xdg\">fontconfig</cachedir>\n"
      "  <cachedir>~/.fontconfig</cachedir>\n";
  for (const std::string& file : RenderingFiles(places.system_conf_d)) {
    if (Plain(file)) text += "  <include ignore_missing=\"yes\">" + file + "</include>\n";
  }
  // The user's files, where fontconfig's own configuration would read them.
  text +=
      "  <include ignore_missing=\"yes\" prefix=\"xdg\">fontconfig/conf.d</include>\n"
      "  <include ignore_missing=\"yes\" prefix=\"xdg\">fontconfig/fonts.conf</include>\n"
      "  <include ignore_missing=\"yes\">~/.fonts.conf</include>\n";
  if (!places.local_conf.empty() && Plain(places.local_conf)) {
    text += "  <include ignore_missing=\"yes\">" + places.local_conf + "</include>\n";
  }
  text += "</fontconfig>\n";
  return text;
}

bool FamilyInstalled(FcConfig* config, const std::string& family) {
  // Listing by family compares the names exactly (ignoring case), which a match would not.
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(config, pattern, objects);
  bool found = fonts && fonts->nfont > 0;
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return found;
}

FcConfig* CreateQuickConfig(const QuickConfigPlaces& places, const std::string& family) {
  FcConfig* config = FcConfigCreate();
  if (!config) return nullptr;
  std::string text = QuickConfigText(places);
  bool built = FcConfigParseAndLoadFromMemory(
                   config, reinterpret_cast<const FcChar8*>(text.c_str()), FcFalse) &&
               FcConfigBuildFonts(config);
  if (built && FamilyInstalled(config, family)) return config;
  FcConfigDestroy(config);
  return nullptr;
}

}  // namespace rukt::fltk
