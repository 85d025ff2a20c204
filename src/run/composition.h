#pragma once
// The generator's parameter line and the names of the pages it writes, composed from the
// settings and the target folder. Pure: reads its inputs, changes nothing, cannot fail.

#include <array>
#include <string>

#include "platform/path.h"
#include "settings/generator_settings.h"

namespace rukt::run {

struct Composition {
  std::string ParameterLine;  // CP932; always ends with a blank
  platform::Path PrimaryPage;
  // 1: OutputName + ".HTM", 2: "TOUR000.HTM", 3: first four bytes of OutputName + "000.HTM".
  std::array<platform::Path, 3> ProbePage;
};

// `delimiter` is the platform's path delimiter.
Composition Compose(const settings::GeneratorSettings& settings,
                    const platform::Path& target_folder, char delimiter);

// TargetFolder, one delimiter when it is not empty and does not already end with one, then
// the page name.
platform::Path PagePath(const platform::Path& target_folder, const platform::Path& page_name,
                        char delimiter);

}  // namespace rukt::run
