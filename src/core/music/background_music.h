#pragma once
// TessalBgm (Tessal_BGM), the music module: the media command channel and the two players (audio CD
// and sound file). One object per process in the program, a fresh one per test. It reads the music
// settings and talks to the media interface it is given.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/media_control.h"
#include "core/settings/settings_record.h"

namespace tessal {

// The last three characters of a music path in upper case (the whole text when it is
// shorter): "WAV" and "MP3" choose the player.
std::string FileKind(std::string_view bgmFile);

// TessalBgm, the music module: BgmKind (none, CD, file), BgmRepeat, BgmFile, and the
// players behind them.
class TessalBgm {
 public:
  TessalBgm(const SettingsRecord& settings, MediaControl& media)
      : settings_(settings), media_(media) {}

  // The channel.
  int32_t SendMciCommand(const std::string& command, std::string& reply);
  std::string GetMciReply(const std::string& command);
  int32_t PlayMciRange(const std::string& device, const std::string& start,
                       const std::string& end);
  // The callers' failure test of a GetMciReply answer.
  static bool ReplyFailed(std::string_view reply);

  // Audio CD.
  void CdOpen();
  void CdMonitor();
  void CdPlayPrevious() { CdPlayStep(-1); }
  void CdPlayNext() { CdPlayStep(1); }
  void CdStop();

  // Sound file.
  void Mp3Play();
  bool Mp3IsPlaying();
  void Mp3Monitor();
  void Mp3Stop();
  void WavPlay();
  void WavStop();

  // Module-wide state, kept between calls.
  char ReplyBuffer[512] = {};
  char ErrorTextBuffer[256] = {};
  std::string LastReply;
  int16_t CdMonitorOn = 0;  // -1 true, 0 false
  char CdModeBuffer[256] = {};
  char Mp3ModeBuffer[30] = {};

 private:
  void CdPlayStep(int16_t step);
  uint32_t DirectSend(const std::string& command);

  const SettingsRecord& settings_;
  MediaControl& media_;
};

}  // namespace tessal
