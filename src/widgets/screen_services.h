#pragma once
// What each system's screen gives the program, held alike on both.

#include <memory>

#include "widgets/services.h"

namespace rukt::widgets {

class ScreenServices {
 public:
  ScreenServices(const ScreenServices&) = delete;
  ScreenServices& operator=(const ScreenServices&) = delete;

  // Usable before the window runs: the start-up notice and the error box come before it.
  Dialogs& GetDialogs() { return *dialogs_; }
  HelpService& GetHelp() { return *help_; }
  const TextMetrics& GetMetrics() { return *metrics_; }
  RunDisplay& GetRunDisplay() { return *runs_; }

 protected:
  ScreenServices() = default;
  ~ScreenServices() = default;
  // Before what the services use (fonts, the display) goes.
  void DropServices() {
    runs_.reset();
    metrics_.reset();
    help_.reset();
    dialogs_.reset();
  }

  std::unique_ptr<Dialogs> dialogs_;
  std::unique_ptr<HelpService> help_;
  std::unique_ptr<TextMetrics> metrics_;
  std::unique_ptr<RunDisplay> runs_;
};

}  // namespace rukt::widgets
