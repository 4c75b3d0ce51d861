#pragma once
// One run of the saver, whatever display system shows it: the input rules (a key ends it
// unless the music takes it, any button ends it, motion never does), the music's life
// (started once, when the photograph is on the screen; only music that started is
// stopped), the waters' one clock and the orderly end. The host draws, runs the timers
// and ends the process. Qt-free, so every display system (and the Win32 build) hosts it.

#include <cstdint>
#include <exception>
#include <memory>

#include "core/wave/water.h"
#include "core/wave/wave_loop.h"

namespace tessal {

class SystemParameters;
struct SettingsRecord;

// The saver's Timer1 (1000 ms, MP3 watcher) and Timer2 (200 ms, CD watcher), the host's.
class SaverTimers {
 public:
  virtual ~SaverTimers() = default;
  virtual void SetTimer1Enabled(bool on) = 0;
  virtual void SetTimer2Enabled(bool on) = 0;
  virtual bool Timer2Enabled() const = 0;
};

// The background music as the saver drives it.
class SaverMusic {
 public:
  virtual ~SaverMusic() = default;
  // Opens and plays what the settings name; comes after the photograph is shown.
  virtual void MusicStart() = 0;
  virtual bool KeyRule(int virtualKey) = 0;    // true: the key was taken
  virtual void Timer1Tick() = 0;
  virtual void Timer2Tick() = 0;
  virtual void MusicStop() = 0;                // first step of the orderly end
};

// What the display system does for the session.
class SaverHost {
 public:
  virtual ~SaverHost() = default;
  // The session is over: the host's own last acts (statistics, the focus given back),
  // then the process ends with `status` (or the host's loop leaves, where the process
  // ends by returning).
  virtual void EndProcess(int status) = 0;
};

// What the orderly end gives back to the system.
struct SaverEnding {
  // Null: no system flags to restore (the display mode, whose daemon keeps them).
  SystemParameters* system = nullptr;
  // Started with /s: the start set "a saver runs", so the end clears it.
  bool saverMode = false;
};

// Runs one step of a resume-next handler: a step that fails is skipped.
template <typename F>
void Step(F&& f) {
  try {
    f();
  } catch (const std::exception&) {
  }
}

class SaverSession {
 public:
  SaverSession(SaverHost& host, SaverEnding ending) : host_(host), ending_(ending) {}

  // The music (none when null); set before the music can start.
  void SetMusic(std::unique_ptr<SaverMusic> music) { music_ = std::move(music); }

  // The load is done and the waves may run; the end makes it false again.
  void Start() { running_ = true; }
  bool Running() const { return running_; }

  // Input. A key the music takes (the arrows while an audio CD plays) goes on; every
  // other key ends the saver, as does any button. Motion never ends it.
  void KeyDown(int virtualKey);
  void ButtonDown() { EndSaver(); }
  void PointerMoved() {}

  // The music starts once, while the saver runs; hosts call this once the photograph is
  // on the screen (a slow sound server or CD drive never keeps the screen uncovered).
  void StartMusic();
  bool MusicStarted() const { return musicStarted_; }
  void Timer1Tick() { if (music_) music_->Timer1Tick(); }
  void Timer2Tick() { if (music_) music_->Timer2Tick(); }

  // The only orderly end: the music stop (if it started), the saver flags, then the
  // host's end with `status`. Runs once; each step runs resume-next.
  void EndSaver(int status = 0);

 private:
  SaverHost& host_;
  SaverEnding ending_;
  std::unique_ptr<SaverMusic> music_;
  bool running_ = false;
  bool musicStarted_ = false;
  bool ended_ = false;
};

// The load's wave values on the one clock every water follows, and the hold doubled up:
// the setting counts steps of 500 frames (kept as it is when that overflows 16 bits).
void LoadWaveValues(WaveClock& clock, SettingsRecord& settings);
int16_t HeldSwell(int16_t swellHold);
// What the clock runs on once the loop starts, from the loaded settings.
WaveSettings RunningWaveSettings(const SettingsRecord& settings);

}  // namespace tessal
