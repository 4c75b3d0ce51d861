#pragma once
// RecordingTimers: SaverTimers that keep the two watcher timers' states.

#include "core/saver/saver_session.h"

namespace tessal::test {

class RecordingTimers : public SaverTimers {
 public:
  bool timer1 = false;
  bool timer2 = false;
  void SetTimer1Enabled(bool on) override { timer1 = on; }
  void SetTimer2Enabled(bool on) override { timer2 = on; }
  bool Timer2Enabled() const override { return timer2; }
};

}  // namespace tessal::test
