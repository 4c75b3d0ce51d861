/*
 * Keeps a slot time, last_, that moves on by one period a frame, and sleeps until it while
 * messages are handled.
 */
#include "win32/frame_clock.h"

#include <mmsystem.h>

namespace tessal::win32 {

double RefreshRate() {
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return 60;
  const DWORD hz = mode.dmDisplayFrequency;
  return hz > 1 && hz <= 1000 ? static_cast<double>(hz) : 60;
}

FrameClock::FrameClock(double refreshHz)
    : period_(std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(1.0 / (refreshHz >= 1 && refreshHz <= 1000 ? refreshHz : 60)))) {
  // The default timer tick (about 16 ms) would miss every other slot.
  timeBeginPeriod(1);
}

FrameClock::~FrameClock() { timeEndPeriod(1); }

void FrameClock::WaitForNextFrame(const std::function<void()>& pump, const std::function<bool()>& keepGoing) {
  const Clock::time_point now = Clock::now();
  if (!started_) {
    started_ = true;
    last_ = now;
  } else {
    last_ += period_;
    // With a 16 ms period, a slot 10 ms past is kept and later frames catch up; one 20 ms past is
    // dropped, so no backlog is rushed through.
    if (last_ + period_ < now) last_ = now;
  }
  for (;;) {
    pump();
    if (!keepGoing()) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(last_ - Clock::now()).count();
    if (left <= 0) return;
    // Wakes on new input as well as on the timeout, so messages need not wait for the slot.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
  }
}

}  // namespace tessal::win32
