#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "media/sound_kind.h"

namespace tessal::mci {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// An MPEG-1 layer III frame of 128 kbit/s at 44.1 kHz: 417 bytes, header first.
std::vector<uint8_t> Frames(int n, bool damagedSecond = false) {
  std::vector<uint8_t> out;
  for (int i = 0; i < n; ++i) {
    std::vector<uint8_t> f(417, 0x55);
    f[0] = 0xFF;
    f[1] = 0xFB;
    f[2] = (i == 1 && damagedSecond) ? 0xF0 : 0x90;  // bitrate index 15 is no frame
    f[3] = 0x00;
    out.insert(out.end(), f.begin(), f.end());
  }
  return out;
}

TEST(SoundKind, ToldByTheFirstBytesNotTheName) {
  struct Case {
    const char* what;
    std::vector<uint8_t> head;
    SoundKind kind;
  };
  const Case cases[] = {
      {"RIFF WAVE", Bytes(std::string("RIFF\x24\x08\x00\x00WAVEfmt ", 16)), SoundKind::Wav},
      {"RIFF of another kind", Bytes(std::string("RIFF\x24\x08\x00\x00" "AVI LIST", 16)),
       SoundKind::None},
      {"ID3 tag", Bytes("ID3\x04\x00"), SoundKind::Mp3},
      {"two frames in a row", Frames(2), SoundKind::Mp3},
      {"a frame, then no frame", Frames(2, true), SoundKind::None},
      {"text", Bytes(std::string(4000, 'x')), SoundKind::None},
      {"nothing", {}, SoundKind::None},
  };
  for (const Case& c : cases) EXPECT_EQ(SoundKindOf(c.head), c.kind) << c.what;
}

}  // namespace
}  // namespace tessal::mci
