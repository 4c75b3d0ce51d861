#pragma once
// The media command interpreter: the real MediaControl. Devices: "cdaudio" (a CD
// drive or image through libcdio) and files opened with "type MPEGVideo" under an
// alias (SDL2_mixer music); PlaySoundA loops a wave file. Audio opens on first use.
// Called on one thread only; the mixer's own thread shares state with the devices
// under their locks.

#include <memory>
#include <string>
#include <vector>

#include "media/mci_audio.h"
#include "media/mci_cdaudio.h"
#include "media/mci_music.h"
#include "media/mci_parser.h"
#include "platform/media_control.h"

namespace tessal {

struct MciOptions {
  std::string cdSource;  // a drive path or a .cue image; empty: the first drive found
  bool audio = true;     // false: no audio output is ever opened
};

class MciInterpreter final : public MediaControl {
 public:
  // cdReader: tests put it in front of the CD's sector reads.
  explicit MciInterpreter(MciOptions options = {}, mci::SectorSourceWrap cdReader = {});
  ~MciInterpreter() override;
  MciInterpreter(const MciInterpreter&) = delete;
  MciInterpreter& operator=(const MciInterpreter&) = delete;

  uint32_t mciSendStringA(std::string_view commandCp932, char* reply, uint32_t replyLength,
                          uintptr_t callback) override;
  bool mciGetErrorStringA(uint32_t code, char* buffer, uint32_t length) override;
  uint32_t waveOutGetNumDevs() override;
  bool PlaySoundA(const char* nameCp932, uintptr_t module, uint32_t flags) override;

  // One command; the answer text goes to `answer`.
  uint32_t Execute(std::string_view commandCp932, std::string& answer);

 private:
  struct Music {
    std::string name;
    std::unique_ptr<mci::MusicFile> file;
  };
  uint32_t Open(const mci::Command& c);
  uint32_t RunCd(const mci::Command& c, std::string& answer);
  uint32_t RunMusic(const mci::Command& c, Music& m, std::string& answer);
  bool NameInUse(std::string_view name) const;

  mci::Audio audio_;  // first: the devices below use it up to their end
  mci::CdAudio cd_;
  std::string cdName_ = "cdaudio";
  std::vector<Music> music_;
  mci::WaveSound wave_;
};

}  // namespace tessal
