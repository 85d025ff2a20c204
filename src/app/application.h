#pragma once
// The application object: its title and the help file it names, set once at start.

#include <string>

#include "platform/path.h"

namespace rukt::app {

struct Application {
  std::string Title;
  platform::Path HelpFile;
};

// Program entry steps 1 to 3: initialise, title, help file (whose folder is a build
// setting; nothing checks at start that the file exists).
Application InitApplication();

}  // namespace rukt::app
