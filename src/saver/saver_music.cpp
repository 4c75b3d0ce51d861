#include "saver/saver_music.h"

namespace tessal {

namespace {
// Placeholder until the music players land: no music, no key taken.
class SilentMusic final : public SaverMusic {
 public:
  void MusicStart() override {}
  bool KeyRule(int) override { return false; }
  void Timer1Tick() override {}
  void Timer2Tick() override {}
  void MusicStop() override {}
};
}  // namespace

std::unique_ptr<SaverMusic> MakeSaverMusic(TessalB&, SaverTimers&) {
  return std::make_unique<SilentMusic>();
}

}  // namespace tessal
