#include "core/music/saver_music_wiring.h"

#include <atomic>
#include <chrono>
#include <utility>

#include "core/music/background_music.h"
#include "core/music/virtual_key_codes.h"
#include "core/settings/settings_file.h"
#include "core/threads/job_thread.h"

namespace tessal {

namespace {

// The most the end of a run that returns (not the saver, which ends the process) waits
// for the music thread to close its devices.
constexpr std::chrono::milliseconds kCloseWait{500};

using BgmJob = std::function<void(TessalBgm&)>;

// Where the player calls run: at once, or on a thread of their own.
class MusicRunner {
 public:
  virtual ~MusicRunner() = default;
  // Before the first call: the settings as the music starts with them.
  virtual void Begin(const SettingsRecord& settings) = 0;
  // A tick may be dropped while the call before it still runs.
  virtual void Run(BgmJob job, bool tick) = 0;
  virtual bool Idle(std::chrono::milliseconds wait) = 0;
};

// Calls at once on the caller's media interface.
class DirectRunner final : public MusicRunner {
 public:
  DirectRunner(const SettingsRecord& settings, MediaControl& media) : bgm_(settings, media) {}
  void Begin(const SettingsRecord&) override {}
  void Run(BgmJob job, bool) override { job(bgm_); }
  bool Idle(std::chrono::milliseconds) override { return true; }

 private:
  TessalBgm bgm_;
};

// Calls on the music thread, where the media interface is made, used and torn down. A
// file that does not answer (its file system hangs) then holds only that thread: the
// window keeps drawing, keys end it, and the end never waits for the music.
class ThreadRunner final : public MusicRunner {
 public:
  explicit ThreadRunner(MusicThreadPlatform platform) : platform_(std::move(platform)) {
    thread_.SetLast([p = player_] { p->reset(); }, kCloseWait);
  }
  void Begin(const SettingsRecord& settings) override {
    thread_.Post([p = player_, settings, platform = platform_] {
      *p = std::make_unique<Player>(settings, platform.makeMedia());
      // The file rule of the settings, looked at here rather than before the window.
      Player& player = **p;
      if (player.settings.Music() == MusicKind::File &&
          !TessalB::CheckMusicFileWith(*platform.files, player.settings, platform.separator))
        player.silent = true;
    });
  }
  void Run(BgmJob job, bool tick) override {
    auto call = [p = player_, job = std::move(job)] {
      if (*p && !(*p)->silent) job((*p)->bgm);
    };
    if (tick) {
      thread_.PostIfIdle(std::move(call));
    } else {
      thread_.Post(std::move(call));
    }
  }
  bool Idle(std::chrono::milliseconds wait) override { return thread_.WaitIdle(wait); }

 private:
  struct Player {
    Player(const SettingsRecord& s, std::unique_ptr<MediaControl> m)
        : settings(s), media(std::move(m)) {}
    SettingsRecord settings;
    std::unique_ptr<MediaControl> media;
    TessalBgm bgm{settings, *media};
    bool silent = false;  // the file named is not there
  };
  const MusicThreadPlatform platform_;
  // Used on the music thread only; shared so that a thread left waiting keeps it.
  std::shared_ptr<std::unique_ptr<Player>> player_ = std::make_shared<std::unique_ptr<Player>>();
  JobThread thread_;  // last: it goes first, its last job tearing the player down
};

class Wiring final : public SaverMusicWiring {
 public:
  Wiring(const SettingsRecord& settings, SaverTimers& timers, std::unique_ptr<MusicRunner> run)
      : settings_(settings), timers_(timers), run_(std::move(run)) {}

  void MusicStart() override {
    run_->Begin(settings_);
    if (settings_.Music() == MusicKind::Cd) {
      run_->Run([](TessalBgm& bgm) { bgm.CdOpen(); }, false);
      timers_.SetTimer2Enabled(true);
    } else if (settings_.Music() == MusicKind::File) {
      if (FileKind(settings_.BgmFile) == "WAV") run_->Run([](TessalBgm& bgm) { bgm.WavPlay(); }, false);
      if (FileKind(settings_.BgmFile) == "MP3") {
        run_->Run([](TessalBgm& bgm) { bgm.Mp3Play(); }, false);
        timers_.SetTimer1Enabled(true);
      }
    }
  }

  bool KeyRule(int virtualKey) override {
    if (settings_.Music() != MusicKind::Cd) return false;
    if (virtualKey == VK_LEFT) {
      run_->Run([](TessalBgm& bgm) { bgm.CdPlayPrevious(); }, false);
      return true;
    }
    if (virtualKey == VK_RIGHT) {
      run_->Run([](TessalBgm& bgm) { bgm.CdPlayNext(); }, false);
      return true;
    }
    return false;
  }

  void Timer1Tick() override {
    run_->Run([](TessalBgm& bgm) { bgm.Mp3Monitor(); }, true);
  }

  void Timer2Tick() override {
    // The watcher's verdict reaches the timer at the tick it ran in, or (on the music
    // thread) at the next one.
    if (!*cdOff_)
      run_->Run([off = cdOff_](TessalBgm& bgm) {
        bgm.CdMonitor();
        if (bgm.CdMonitorOn == 0) *off = true;
      }, true);
    if (*cdOff_) timers_.SetTimer2Enabled(false);
  }

  bool Settled(std::chrono::milliseconds wait) override { return run_->Idle(wait); }

  void MusicStop() override {
    if (timers_.Timer2Enabled()) {
      timers_.SetTimer2Enabled(false);
      run_->Run([](TessalBgm& bgm) { bgm.CdStop(); }, false);
    }
    if (settings_.Music() == MusicKind::File) {
      if (FileKind(settings_.BgmFile) == "WAV") run_->Run([](TessalBgm& bgm) { bgm.WavStop(); }, false);
      if (FileKind(settings_.BgmFile) == "MP3") run_->Run([](TessalBgm& bgm) { bgm.Mp3Stop(); }, false);
    }
  }

 private:
  const SettingsRecord& settings_;
  SaverTimers& timers_;
  std::unique_ptr<MusicRunner> run_;
  std::shared_ptr<std::atomic<bool>> cdOff_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace

std::unique_ptr<SaverMusicWiring> MakeThreadedSaverMusic(const SettingsRecord& settings,
                                                         SaverTimers& timers,
                                                         MusicThreadPlatform platform) {
  return std::make_unique<Wiring>(settings, timers,
                                  std::make_unique<ThreadRunner>(std::move(platform)));
}

std::unique_ptr<SaverMusicWiring> MakeDirectSaverMusic(const SettingsRecord& settings,
                                                       SaverTimers& timers, MediaControl& media) {
  return std::make_unique<Wiring>(settings, timers, std::make_unique<DirectRunner>(settings, media));
}

}  // namespace tessal
