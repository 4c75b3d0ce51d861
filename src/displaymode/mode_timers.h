#pragma once
// Timer1 (1000 ms, MP3 watcher) and Timer2 (200 ms, CD watcher) of the display mode, as
// the music wiring expects them of the saver window. They tick while the frame loop
// waits for its next slot.

#include <QtCore/QTimer>

#include <functional>

#include "app/saver/saver_music.h"

namespace tessal {

class ModeTimers final : public SaverTimers {
 public:
  ModeTimers();
  // What each tick calls (set once the music wiring exists).
  void OnTicks(std::function<void()> timer1, std::function<void()> timer2);

  void SetTimer1Enabled(bool on) override { Set(timer1_, on); }
  void SetTimer2Enabled(bool on) override { Set(timer2_, on); }
  bool Timer2Enabled() const override { return timer2_.isActive(); }
  bool Timer1Enabled() const { return timer1_.isActive(); }

 private:
  static void Set(QTimer& timer, bool on);
  QTimer timer1_;
  QTimer timer2_;
};

}  // namespace tessal
