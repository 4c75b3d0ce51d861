#pragma once
// What every saver window does with a key and at its end, on any display system: the key
// rule of the music first, then EndSaver's steps before the unload (music stop, the
// saver flag after /s, screen saving on). Each step runs resume-next: one that fails is
// skipped and the next runs.

#include <exception>
#include <memory>

#include "app/saver/saver_music.h"

namespace tessal {

class TessalB;

// Runs one step of a resume-next handler: a step that fails is skipped.
template <typename F>
void Step(F&& f) {
  try {
    f();
  } catch (const std::exception&) {
  }
}

// Whether the music takes the key (the arrows while an audio CD plays); false without
// music.
bool MusicTakesKey(SaverMusic* music, int virtualKey);

// EndSaver up to the unload: music stop, SetSaverStopped(true) when the mode letter is
// "S", SPI_SETSCREENSAVEACTIVE on.
void EndSaverSteps(TessalB& b, SaverMusic* music);

// The saver's music over the saver's life: it starts once, when the photograph is on the
// screen, and only music that started has anything for EndSaver to stop.
class SaverMusicRun {
 public:
  void Set(std::unique_ptr<SaverMusic> music) { music_ = std::move(music); }
  bool Started() const { return started_; }
  void StartOnce() {
    if (started_) return;
    started_ = true;
    Step([&] { if (music_) music_->MusicStart(); });
  }
  void Timer1Tick() { if (music_) music_->Timer1Tick(); }
  void Timer2Tick() { if (music_) music_->Timer2Tick(); }
  bool TakesKey(int virtualKey) const { return MusicTakesKey(music_.get(), virtualKey); }
  // What EndSaver stops: nothing when the music never started.
  SaverMusic* ToStop() const { return started_ ? music_.get() : nullptr; }

 private:
  std::unique_ptr<SaverMusic> music_;
  bool started_ = false;
};

}  // namespace tessal
