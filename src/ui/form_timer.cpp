/*
 * Wraps a QTimer that runs only while the enabled flag is set and the interval is above 0; both
 * setters apply their change through Restart.
 */
#include "ui/form_timer.h"

namespace tessal {

FormTimer::FormTimer(int intervalMs, QObject* parent) : QObject(parent), interval_(intervalMs) {
  timer_.setTimerType(Qt::PreciseTimer);
  // onTick is looked up at each timeout, so it can be set or replaced after construction.
  QObject::connect(&timer_, &QTimer::timeout, this, [this] {
    if (enabled_ && onTick) onTick();
  });
}

void FormTimer::SetInterval(int ms) {
  interval_ = ms < 0 ? 0 : ms;
  Restart();
}

void FormTimer::SetEnabled(bool on) {
  enabled_ = on;
  Restart();
}

void FormTimer::Restart() {
  if (enabled_ && interval_ > 0) {
    timer_.start(interval_);
  } else {
    timer_.stop();
  }
}

}  // namespace tessal
