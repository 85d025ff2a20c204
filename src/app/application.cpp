#include "app/application.h"

#ifndef RUKT_HELP_DIR
#define RUKT_HELP_DIR "."
#endif

namespace rukt::app {

Application InitApplication() {
  Application application;
  application.Title = "RUK Tolvane";
  application.HelpFile = platform::Path::FromUtf8(RUKT_HELP_DIR "/Rukt.hlp");
  return application;
}

}  // namespace rukt::app
