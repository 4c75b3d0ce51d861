/*
 * Turns a refresh rate into evenly spaced time slots and pumps events until the next one. Slots
 * advance from the previous slot, not from the time of the call, so small delays do not add up.
 */
#include "ui/frame_pacer.h"

#include <QtGui/QScreen>

#include <cmath>

#include "ui/event_pump.h"

namespace tessal {

namespace {
constexpr double kFallbackHz = 60.0;

double UsableRate(double hz) {
  return (std::isfinite(hz) && hz >= 1.0 && hz <= 1000.0) ? hz : kFallbackHz;
}
}  // namespace

FrameSchedule::FrameSchedule(double refreshHz)
    : period_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1.0 / UsableRate(refreshHz)))) {}

FrameSchedule::Clock::time_point FrameSchedule::NextSlot(Clock::time_point now) {
  if (!started_) {
    started_ = true;
    last_ = now;
    return last_;
  }
  // With a 10 ms period and the last slot at 100, a call at 115 gets 110, which is already past,
  // so EventPump's own PumpUntil returns without waiting; a call at 121 gets 121.
  last_ += period_;
  // More than a whole slot late (a slow frame, a stall): start afresh from now.
  if (last_ + period_ < now) last_ = now;
  return last_;
}

double FramePacer::RefreshRateOf(const QScreen* screen) {
  return UsableRate(screen ? screen->refreshRate() : 0.0);
}

void FramePacer::WaitForNextFrame(EventPump& pump, const std::function<bool()>& keepGoing) {
  const auto slot = schedule_.NextSlot(FrameSchedule::Clock::now());
  pump.PumpUntil(slot, keepGoing);
}

}  // namespace tessal
