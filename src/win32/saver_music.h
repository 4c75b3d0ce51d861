#pragma once
// The saver's music on Win32: what starts, what the arrow keys do and what the two
// watchers check (Timer1 for MP3, Timer2 for the audio CD), on the core's TessalBgm
// and winmm. The timers are the saver window's.

#include <functional>

#include "core/music/background_music.h"
#include "core/settings/settings_record.h"
#include "platform/media_control.h"

namespace tessal::win32 {

class SaverMusic {
 public:
  // `timer(n, on)` switches the saver's Timer1 or Timer2.
  SaverMusic(const SettingsRecord& settings, MediaControl& media, std::function<void(int, bool)> timer);
  void MusicStart();
  // True when the key was taken (the arrows while an audio CD plays).
  bool KeyRule(int virtualKey);
  void Timer1Tick() { bgm_.Mp3Monitor(); }
  void Timer2Tick();
  void MusicStop();
  bool Started() const { return started_; }

 private:
  const SettingsRecord& settings_;
  TessalBgm bgm_;
  std::function<void(int, bool)> timer_;
  bool timer2_ = false;
  bool started_ = false;
};

}  // namespace tessal::win32
