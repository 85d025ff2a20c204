#include "ui/shared_ticks.h"

#include <utility>

namespace rukt::ui {

SharedTicks::~SharedTicks() {
  if (ticking_) display_.StopTicks();
}

void SharedTicks::StartTicks(std::function<void()> tick) {
  runs_tick_ = std::move(tick);
  Follow();
}

void SharedTicks::StopTicks() {
  runs_tick_ = nullptr;
  Follow();
}

void SharedTicks::StartOwnTicks(std::function<void()> tick) {
  own_tick_ = std::move(tick);
  Follow();
}

void SharedTicks::StopOwnTicks() {
  own_tick_ = nullptr;
  Follow();
}

void SharedTicks::Follow() {
  const bool wanted = runs_tick_ || own_tick_;
  if (wanted && !ticking_) {
    ticking_ = true;
    display_.StartTicks([this] { Tick(); });
  } else if (!wanted && ticking_) {
    ticking_ = false;
    display_.StopTicks();
  }
}

void SharedTicks::Tick() {
  // Copies: a tick may stop either, or open a box inside which the next ticks come.
  if (auto runs = runs_tick_) runs();
  if (auto own = own_tick_) own();
}

}  // namespace rukt::ui
