#include "media/mci_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace tessal::mci {

Audio::~Audio() {
  if (mixer_) {
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
  }
  if (subsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // SDL opens a D-Bus session connection at its first init and lets it go only in
    // SDL_Quit; nothing else here uses SDL, so the last subsystem takes it along.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }
}

bool Audio::EnsureSubsystem() {
  if (subsystem_) return true;
  if (!enabled_) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  subsystem_ = true;
  return true;
}

bool Audio::EnsureMixer() {
  if (mixer_) return true;
  if (mixerFailed_ || !EnsureSubsystem()) return false;
  Mix_Init(MIX_INIT_MP3);
  // No format changes allowed: SDL converts for the device, and the CD source can
  // rely on the format it is given.
  if (Mix_OpenAudioDevice(kRate, AUDIO_S16LSB, kChannels, 2048, nullptr, 0) != 0) {
    Mix_Quit();
    mixerFailed_ = true;
    return false;
  }
  Mix_AllocateChannels(8);
  Mix_SetPostMix(&Audio::PostMix, this);
  mixer_ = true;
  return true;
}

int Audio::OutputDeviceCount() {
  if (!EnsureSubsystem()) return 0;
  const int n = SDL_GetNumAudioDevices(0);
  // A negative count means the driver cannot list its devices but still offers its
  // default one.
  return n < 0 ? 1 : n;
}

// SDL_mixer calls PostMix with the audio device locked, which Mix_SetPostMix and the
// other Mix_* calls of the user-interface thread take too; sourceMutex_ guards source_
// on its own all the same, so a source can be set or cleared without the device lock
// and is never called once SetPcmSource(nullptr) has returned.
void Audio::SetPcmSource(PcmSource* source) {
  std::lock_guard lock(sourceMutex_);
  source_ = source;
}

void Audio::PostMix(void* self, uint8_t* stream, int length) {
  auto* a = static_cast<Audio*>(self);
  std::lock_guard lock(a->sourceMutex_);
  if (a->source_ == nullptr || length <= 0) return;
  a->source_->MixInto(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / 2);
}

}  // namespace tessal::mci
