/*
 * Runs two repeating timers with fixed intervals, whose callbacks OnTicks connects.
 */
#include "displaymode/mode_timers.h"

namespace tessal {

ModeTimers::ModeTimers() {
  timer1_.setInterval(1000);
  timer2_.setInterval(200);
}

void ModeTimers::OnTicks(std::function<void()> timer1, std::function<void()> timer2) {
  QObject::connect(&timer1_, &QTimer::timeout, std::move(timer1));
  QObject::connect(&timer2_, &QTimer::timeout, std::move(timer2));
}

void ModeTimers::Set(QTimer& timer, bool on) {
  // Starting an active QTimer begins its interval again, so repeated enabling would delay the
  // tick.
  if (on && !timer.isActive()) timer.start();
  if (!on) timer.stop();
}

}  // namespace tessal
