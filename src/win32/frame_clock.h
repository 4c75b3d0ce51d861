#pragma once
// Frame pacing on Win32: each frame waits for its refresh slot while the window's
// messages are handled, so the rings move at the display's pace and a core does not burn.

#include "win32/windows_api.h"

#include <chrono>
#include <functional>

namespace tessal::win32 {

// The display's refresh rate, 60 when Windows does not say (0 and 1 mean "the default").
double RefreshRate();

class FrameClock {
 public:
  using Clock = std::chrono::steady_clock;
  explicit FrameClock(double refreshHz);
  ~FrameClock();
  FrameClock(const FrameClock&) = delete;
  FrameClock& operator=(const FrameClock&) = delete;

  // Returns at the next slot, or as soon as `keepGoing` answers false; `pump` handles
  // the pending messages meanwhile. One slot late or more starts afresh from now.
  void WaitForNextFrame(const std::function<void()>& pump, const std::function<bool()>& keepGoing);

 private:
  Clock::duration period_;
  Clock::time_point last_{};
  bool started_ = false;
};

// When the window's messages are next looked at while a frame is composed. Under Wine
// each look is a round trip to the server, dearer than the column it follows, so the
// looks come at most one `interval` apart: a key still ends the saver that soon.
class MessageGate {
 public:
  using Clock = std::chrono::steady_clock;
  explicit MessageGate(Clock::duration interval) : interval_(interval) {}
  // True when the last look is `interval` or more ago (or there was none).
  bool Due(Clock::time_point now) const { return !looked_ || now - last_ >= interval_; }
  void Looked(Clock::time_point now) {
    looked_ = true;
    last_ = now;
  }

 private:
  Clock::duration interval_;
  Clock::time_point last_{};
  bool looked_ = false;
};

}  // namespace tessal::win32
