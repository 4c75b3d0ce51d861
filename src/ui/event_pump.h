#pragma once
// Letting the message loop run from inside a handler: the pause of the long animation
// loops. Every handler that runs in such a pause runs nested in the caller.

#include <chrono>
#include <functional>

namespace tessal {

class EventPump {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~EventPump() = default;

  // Handles every event pending now (input, posted events, timers that are due, paint
  // requests) and returns without waiting for more.
  virtual void DoEvents();

  // Handles events as they arrive, sleeping in between, until `deadline` has passed or
  // `keepGoing` answers false (asked after each batch of events). Timers and input keep
  // working while it waits; an idle wait costs no CPU.
  virtual void PumpUntil(Clock::time_point deadline, const std::function<bool()>& keepGoing);
};

}  // namespace tessal
