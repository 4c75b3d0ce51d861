#pragma once
// The saver window's music wiring: which player starts at load, the two watcher timers,
// the arrow keys that skip CD tracks, and the stop at the end.

#include <memory>

namespace tessal {
class TessalB;
class MediaControl;
struct SettingsRecord;

// The saver window's Timer1 (1000 ms, MP3 watcher) and Timer2 (200 ms, CD watcher).
class SaverTimers {
 public:
  virtual ~SaverTimers() = default;
  virtual void SetTimer1Enabled(bool on) = 0;
  virtual void SetTimer2Enabled(bool on) = 0;
  virtual bool Timer2Enabled() const = 0;
};

class SaverMusic {
 public:
  virtual ~SaverMusic() = default;
  virtual void MusicStart() = 0;               // once the photograph is on the screen
  virtual bool KeyRule(int virtualKey) = 0;    // true: the key was taken
  virtual void Timer1Tick() = 0;
  virtual void Timer2Tick() = 0;
  virtual void MusicStop() = 0;                // first step of EndSaver
};

// The real wiring on the real media interface (audio and the CD drive open only
// when the settings ask for music). The interface lives on a thread of its own, which
// also looks for the music file: a file or a drive that does not answer never holds
// the window, and the end does not wait for it.
std::unique_ptr<SaverMusic> MakeSaverMusic(TessalB& b, SaverTimers& timers);

// The same wiring on a media interface the caller keeps alive.
std::unique_ptr<SaverMusic> MakeSaverMusicOn(const SettingsRecord& settings, SaverTimers& timers,
                                             MediaControl& media);

}  // namespace tessal
