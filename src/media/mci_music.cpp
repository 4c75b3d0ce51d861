#include "media/mci_music.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <sys/stat.h>

#include <cstdio>

#include "media/mci_errors.h"

namespace tessal::mci {

namespace {
// Only a regular file (behind any links) is read as sound: a FIFO would block the
// open until some writer came, and a device such as /dev/zero never ends, and either
// would hold the saver before it ever shows.
bool IsRegularFile(const std::string& utf8Path) {
  struct stat st {};
  return ::stat(utf8Path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

std::variant<std::unique_ptr<MusicFile>, uint32_t> MusicFile::Open(Audio& audio,
                                                                   const std::string& utf8Path) {
  struct stat st {};
  if (::stat(utf8Path.c_str(), &st) != 0) return kFileNotFound;
  if (!S_ISREG(st.st_mode)) return kInvalidFile;
  if (std::FILE* f = std::fopen(utf8Path.c_str(), "rb")) {
    std::fclose(f);
  } else {
    return kFileNotFound;
  }
  if (!audio.EnsureMixer()) return kCannotLoadDriver;
  Mix_Music* m = Mix_LoadMUS(utf8Path.c_str());
  if (m == nullptr) return kInvalidFile;
  return std::unique_ptr<MusicFile>(new MusicFile(m));
}

MusicFile::~MusicFile() {
  if (started_) Mix_HaltMusic();
  Mix_FreeMusic(music_);
}

void MusicFile::NoticeEnd() {
  if (started_ && !paused_ && Mix_PlayingMusic() == 0) {
    started_ = false;
    resume_ = 0;
  }
}

uint32_t MusicFile::Play(std::optional<double> fromSeconds) {
  NoticeEnd();
  if (started_ && paused_ && !fromSeconds) {
    Mix_ResumeMusic();
    paused_ = false;
    return kOk;
  }
  const double at = fromSeconds ? *fromSeconds : (started_ ? PositionSeconds() : resume_);
  if (Mix_PlayMusic(music_, 1) != 0) return kHardware;
  if (at > 0) Mix_SetMusicPosition(at);
  started_ = true;
  paused_ = false;
  return kOk;
}

void MusicFile::Stop(bool pause) {
  NoticeEnd();
  if (!started_) return;
  if (pause) {
    Mix_PauseMusic();
    paused_ = true;
    return;
  }
  const double at = Mix_GetMusicPosition(music_);
  resume_ = at > 0 ? at : 0;
  Mix_HaltMusic();
  started_ = false;
  paused_ = false;
}

void MusicFile::Seek(double seconds) {
  Stop(false);
  resume_ = seconds;
}

std::string MusicFile::Mode() {
  NoticeEnd();
  if (!started_) return "stopped";
  return paused_ ? "paused" : "playing";
}

bool MusicFile::Started() {
  NoticeEnd();
  return started_;
}

double MusicFile::PositionSeconds() {
  NoticeEnd();
  if (!started_) return resume_;
  const double at = Mix_GetMusicPosition(music_);
  return at > 0 ? at : 0;
}

double MusicFile::LengthSeconds() const {
  const double d = Mix_MusicDuration(music_);
  return d > 0 ? d : 0;
}

bool WaveSound::Play(Audio& audio, const std::string& utf8Path, bool loop, bool wait) {
  if (!IsRegularFile(utf8Path) || !audio.EnsureMixer()) return false;
  Mix_Chunk* c = Mix_LoadWAV(utf8Path.c_str());
  if (c == nullptr) return false;
  Stop();
  chunk_ = c;
  channel_ = Mix_PlayChannel(-1, chunk_, loop ? -1 : 0);
  if (channel_ < 0) {
    Stop();
    return false;
  }
  while (wait && Mix_Playing(channel_) != 0) SDL_Delay(10);
  return true;
}

void WaveSound::Stop() {
  if (chunk_ == nullptr) return;
  if (channel_ >= 0) Mix_HaltChannel(channel_);
  Mix_FreeChunk(chunk_);
  chunk_ = nullptr;
  channel_ = -1;
}

bool WaveSound::Playing() const { return chunk_ != nullptr && channel_ >= 0 && Mix_Playing(channel_) != 0; }

}  // namespace tessal::mci
