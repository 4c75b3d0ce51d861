/*
 * Starts and stops the saver's music according to the settings, either an audio CD or a WAV or MP3
 * file, and asks the owner through a callback to switch the matching timer. MusicStart has to come
 * first, since MusicStop does nothing before it. The started flag is not cleared again, so one
 * object starts music at most once.
 */
#include "win32/saver_music.h"

#include "win32/windows_api.h"

namespace tessal::win32 {

SaverMusic::SaverMusic(const SettingsRecord& settings, MediaControl& media,
                       std::function<void(int, bool)> timer)
    : settings_(settings), bgm_(settings, media), timer_(std::move(timer)) {}

void SaverMusic::MusicStart() {
  if (started_) return;
  started_ = true;
  if (settings_.Music() == MusicKind::Cd) {
    bgm_.CdOpen();
    timer2_ = true;
    timer_(2, true);
  } else if (settings_.Music() == MusicKind::File) {
    const std::string kind = FileKind(settings_.BgmFile);
    if (kind == "WAV") bgm_.WavPlay();
    if (kind == "MP3") {
      bgm_.Mp3Play();
      timer_(1, true);
    }
  }
}

bool SaverMusic::KeyRule(int virtualKey) {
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

// The check itself may clear CdMonitorOn, so the flag is read afterwards and decides whether
// Timer2 goes on.
void SaverMusic::Timer2Tick() {
  bgm_.CdMonitor();
  timer2_ = bgm_.CdMonitorOn != 0;
  timer_(2, timer2_);
}

void SaverMusic::MusicStop() {
  if (!started_) return;
  if (timer2_) {
    timer2_ = false;
    timer_(2, false);
    bgm_.CdStop();
  }
  if (settings_.Music() == MusicKind::File) {
    const std::string kind = FileKind(settings_.BgmFile);
    if (kind == "WAV") bgm_.WavStop();
    if (kind == "MP3") bgm_.Mp3Stop();
  }
}

}  // namespace tessal::win32
