#include "media/mci_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <condition_variable>
#include <thread>
#include <vector>

#include "media/quiet_libraries.h"

namespace tessal::mci {

struct Audio::Shared {
  explicit Shared(bool on) : enabled(on) {}
  const bool enabled;
  std::mutex m;  // the output's lock: the states below and the devices' mixer calls
  std::condition_variable cv;
  State subsystem = State::Closed;
  State mixer = State::Closed;
  int count = 0;
  bool workerStarted = false;
  bool waited = false;      // callers wait for the driver once, not at every request
  bool workerBusy = false;  // inside a call to the driver, without the lock
  bool abandoned = false;   // the Audio is gone; the worker closes what it opened
  std::thread worker;
  std::vector<Listener*> listeners;
  const void* musicOwner = nullptr;
  // Guards source, which the mixer thread reads in PostMix. Taken alone on the
  // user-interface thread; on the mixer thread inside SDL's device lock and before the
  // source's own lock (device lock, then this, then the source's).
  std::mutex sourceMutex;
  PcmSource* source = nullptr;
};

namespace {

void PostMix(void* shared, uint8_t* stream, int length) {
  auto* s = static_cast<Audio::Shared*>(shared);
  std::lock_guard lock(s->sourceMutex);
  if (s->source == nullptr || length <= 0) return;
  s->source->MixInto(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 2);
}

bool OpenMixer(Audio::Shared* s) {
  Mix_Init(MIX_INIT_MP3);
  // No format changes allowed: SDL converts for the device, and the CD source can
  // rely on the format it is given.
  if (Mix_OpenAudioDevice(Audio::kRate, AUDIO_S16LSB, Audio::kChannels, 2048, nullptr, 0) != 0) {
    Mix_Quit();
    return false;
  }
  Mix_AllocateChannels(8);
  Mix_SetPostMix(&PostMix, s);
  return true;
}

void CloseMixer() {
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  Mix_CloseAudio();
  Mix_Quit();
}

void CloseSubsystem() {
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // SDL opens a D-Bus session connection at its first init and lets it go only in
  // SDL_Quit; nothing else here uses SDL, so the last subsystem takes it along.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// SDL's audio and the mixer are one state for the whole process: an Audio's worker has
// them from its first driver call until it has closed them again. The worker of an Audio
// that is gone may still be closing (it outlives its Audio while a driver call hangs);
// without this a newer Audio's open would be undone by that close. Never destroyed, so a
// worker still waiting at the program's end waits on a live mutex.
std::mutex& DriverMutex() {
  static auto* m = new std::mutex;
  return *m;
}

// Opens what is asked for, one step at a time, with the lock released during each
// driver call; ends when the Audio is gone, closing what it opened.
void Worker(std::shared_ptr<Audio::Shared> s) {
  using State = Audio::State;
  std::unique_lock driver(DriverMutex(), std::defer_lock);
  std::unique_lock lk(s->m);
  const auto settle = [&](bool ready) {
    for (Audio::Listener* l : s->listeners) l->OutputSettled(ready);
    s->listeners.clear();
  };
  for (;;) {
    s->cv.wait(lk, [&] {
      return s->abandoned || s->subsystem == State::Opening || s->mixer == State::Opening;
    });
    if (s->abandoned) break;
    s->workerBusy = true;
    if (!driver.owns_lock()) {
      lk.unlock();
      driver.lock();
      lk.lock();
      if (s->abandoned) break;  // nothing opened yet: nothing to close
    }
    if (s->subsystem == State::Opening) {
      lk.unlock();
      QuietAudioLibraries();
      const bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
      // A negative count means the driver cannot list its devices but still offers its
      // default one.
      const int n = ok ? SDL_GetNumAudioDevices(0) : 0;
      lk.lock();
      s->subsystem = ok ? State::Ready : State::Failed;
      s->count = ok ? (n < 0 ? 1 : n) : 0;
      if (!ok && s->mixer == State::Opening) {
        s->mixer = State::Failed;
        if (!s->abandoned) settle(false);
      }
    } else {
      lk.unlock();
      const bool ok = OpenMixer(s.get());
      lk.lock();
      s->mixer = ok ? State::Ready : State::Failed;
      if (!s->abandoned) settle(ok);
    }
    s->workerBusy = false;
    s->cv.notify_all();
  }
  const bool mixer = s->mixer == State::Ready, subsystem = s->subsystem == State::Ready;
  lk.unlock();
  if (mixer) CloseMixer();
  if (subsystem) CloseSubsystem();
}

}  // namespace

Audio::Audio(bool enabled) : s_(std::make_shared<Shared>(enabled)) {}

Audio::~Audio() {
  bool busy = false;
  {
    std::lock_guard lock(s_->m);
    s_->abandoned = true;
    s_->listeners.clear();
    busy = s_->workerBusy;
  }
  s_->cv.notify_all();
  if (!s_->worker.joinable()) return;
  // A driver call that does not come back (a sound server that does not answer) must
  // not hold the program's end: the worker finishes on its own and closes the output.
  if (busy) {
    s_->worker.detach();
  } else {
    s_->worker.join();
  }
}

Audio::State Audio::Request(bool mixer) {
  std::unique_lock lk(s_->m);
  if (!s_->enabled) return State::Failed;
  State& st = mixer ? s_->mixer : s_->subsystem;
  if (st != State::Closed) return st;
  st = State::Opening;
  if (mixer && s_->subsystem == State::Closed) s_->subsystem = State::Opening;
  if (mixer && s_->subsystem == State::Failed) {
    st = State::Failed;
    return st;
  }
  if (!s_->workerStarted) {
    s_->workerStarted = true;
    s_->worker = std::thread(Worker, s_);
  }
  s_->cv.notify_all();
  if (!s_->waited) {
    s_->waited = true;
    s_->cv.wait_for(lk, kOpenWait, [&] { return st != State::Opening; });
  }
  return st;
}

Audio::State Audio::RequestMixer() { return Request(true); }

int Audio::OutputDeviceCount() {
  switch (Request(false)) {
    case State::Ready: {
      std::lock_guard lock(s_->m);
      return s_->count;
    }
    case State::Opening:
      return 1;
    default:
      return 0;
  }
}

std::unique_lock<std::mutex> Audio::Lock() { return std::unique_lock(s_->m); }

void Audio::AddListener(Listener* l) {
  if (std::find(s_->listeners.begin(), s_->listeners.end(), l) == s_->listeners.end())
    s_->listeners.push_back(l);
}

void Audio::RemoveListener(Listener* l) {
  s_->listeners.erase(std::remove(s_->listeners.begin(), s_->listeners.end(), l),
                      s_->listeners.end());
}

Audio::State Audio::MixerStateLocked() const { return s_->mixer; }

void Audio::SetMusicOwner(const void* owner) { s_->musicOwner = owner; }
bool Audio::OwnsMusic(const void* owner) const { return s_->musicOwner == owner; }

// SDL_mixer calls PostMix with the audio device locked, which Mix_SetPostMix and the
// other Mix_* calls take too; sourceMutex guards the source on its own all the same, so
// a source can be set or cleared without the device lock and is never called once
// SetPcmSource(nullptr) has returned.
void Audio::SetPcmSource(PcmSource* source) {
  std::lock_guard lock(s_->sourceMutex);
  s_->source = source;
}

}  // namespace tessal::mci
