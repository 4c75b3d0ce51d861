#include "app/saver/saver_music.h"

#include "core/background_music.h"
#include "media/mci_interpreter.h"
#include "core/settings_file.h"
#include "core/virtual_key_codes.h"

namespace tessal {

namespace {

class Wiring : public SaverMusic {
 public:
  Wiring(const SettingsRecord& settings, SaverTimers& timers, MediaControl& media)
      : settings_(settings), timers_(timers), bgm_(settings, media) {}

  void MusicStart() override {
    if (settings_.Music() == MusicKind::Cd) {
      bgm_.CdOpen();
      timers_.SetTimer2Enabled(true);
    } else if (settings_.Music() == MusicKind::File) {
      if (FileKind(settings_.BgmFile) == "WAV") bgm_.WavPlay();
      if (FileKind(settings_.BgmFile) == "MP3") {
        bgm_.Mp3Play();
        timers_.SetTimer1Enabled(true);
      }
    }
  }

  bool KeyRule(int virtualKey) override {
    if (settings_.Music() != MusicKind::Cd) return false;
    if (virtualKey == VK_LEFT) {
      bgm_.CdPlayPrevious();
      return true;
    }
    if (virtualKey == VK_RIGHT) {
      bgm_.CdPlayNext();
      return true;
    }
    return false;
  }

  void Timer1Tick() override { bgm_.Mp3Monitor(); }

  void Timer2Tick() override {
    bgm_.CdMonitor();
    timers_.SetTimer2Enabled(bgm_.CdMonitorOn != 0);
  }

  void MusicStop() override {
    if (timers_.Timer2Enabled()) {
      timers_.SetTimer2Enabled(false);
      bgm_.CdStop();
    }
    if (settings_.Music() == MusicKind::File) {
      if (FileKind(settings_.BgmFile) == "WAV") bgm_.WavStop();
      if (FileKind(settings_.BgmFile) == "MP3") bgm_.Mp3Stop();
    }
  }

 private:
  const SettingsRecord& settings_;
  SaverTimers& timers_;
  TessalBgm bgm_;
};

// Owns the real interpreter; it is declared first so it outlives the wiring on it.
class OwnedWiring final : public SaverMusic {
 public:
  OwnedWiring(const SettingsRecord& settings, SaverTimers& timers)
      : wiring_(settings, timers, media_) {}
  void MusicStart() override { wiring_.MusicStart(); }
  bool KeyRule(int virtualKey) override { return wiring_.KeyRule(virtualKey); }
  void Timer1Tick() override { wiring_.Timer1Tick(); }
  void Timer2Tick() override { wiring_.Timer2Tick(); }
  void MusicStop() override { wiring_.MusicStop(); }

 private:
  MciInterpreter media_;
  Wiring wiring_;
};

}  // namespace

std::unique_ptr<SaverMusic> MakeSaverMusic(TessalB& b, SaverTimers& timers) {
  return std::make_unique<OwnedWiring>(b.Settings(), timers);
}

std::unique_ptr<SaverMusic> MakeSaverMusicOn(const SettingsRecord& settings, SaverTimers& timers,
                                             MediaControl& media) {
  return std::make_unique<Wiring>(settings, timers, media);
}

}  // namespace tessal
