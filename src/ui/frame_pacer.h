#pragma once
// Frame pacing: frames go to the screen in step with the display's refresh, so an
// animation moves at a steady visible speed and an idle machine stays cool. The wait
// pumps events, so timers and input keep working while a frame waits for its slot.

#include <chrono>
#include <functional>

class QScreen;

namespace tessal {

class EventPump;

// The slot arithmetic alone (no Qt): slots `period` apart. A caller that falls behind by
// more than one slot starts afresh from now instead of racing to catch up.
class FrameSchedule {
 public:
  using Clock = std::chrono::steady_clock;
  // Refresh rates outside 1..1000 Hz (unknown, nonsense) count as 60 Hz.
  explicit FrameSchedule(double refreshHz);
  Clock::duration Period() const { return period_; }
  // The time at which the next frame is due, given the time now; the first call
  // answers `now` itself.
  Clock::time_point NextSlot(Clock::time_point now);

 private:
  Clock::duration period_;
  Clock::time_point last_{};
  bool started_ = false;
};

class FramePacer {
 public:
  explicit FramePacer(double refreshHz) : schedule_(refreshHz) {}

  // The refresh rate of the screen, 60 when it cannot be learnt (no screen, 0, absurd).
  static double RefreshRateOf(const QScreen* screen);

  // Waits for the next frame's slot while handling events; returns at the slot or as
  // soon as `keepGoing` answers false.
  void WaitForNextFrame(EventPump& pump, const std::function<bool()>& keepGoing);

  FrameSchedule::Clock::duration Period() const { return schedule_.Period(); }

 private:
  FrameSchedule schedule_;
};

}  // namespace tessal
