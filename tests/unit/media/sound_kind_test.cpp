/*
 * Checks how sound data is recognised and which WAV formats count as playable, using bytes built
 * in memory. Small builders make MPEG frames and fmt chunk bodies, which table-driven cases pass
 * to the classifiers. The last test joins both questions: it writes whole RIFF files to one
 * temporary path, overwriting it each time, and expects a WAV with an unusable or absent fmt chunk
 * to be no sound at all.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <utility>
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
    // The length follows from 144 * 128000 / 44100 = 417.96, rounded down as the padding bit is
    // clear. The next header must therefore start at byte 417. The filler 0x55 can't be mistaken
    // for a sync byte.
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
  // Texts with NULs are given a length, or they would be cut at the first one. The AVI literal is
  // split because A is a hex digit and would otherwise join the \x00 escape. One valid frame
  // header is not enough for Mp3: the damaged case differs from the accepted one only in its
  // second frame.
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

// The body of a `fmt ` chunk: tag, channels, rate, bytes a second, block align, bits.
std::vector<uint8_t> Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align,
                         uint16_t bits) {
  std::vector<uint8_t> b;
  // Writes the low n bytes of v, lowest first: 44100 (0xAC44) in four bytes becomes 44 AC 00 00.
  // The six fields add up to a 16-byte body.
  const auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put(tag, 2);
  put(channels, 2);
  put(rate, 4);
  put(rate * align, 4);
  put(align, 2);
  put(bits, 2);
  return b;
}

TEST(WavFormat, OnlyWhatAPlayerCanUseIsPlayable) {
  struct Case {
    const char* what;
    std::vector<uint8_t> fmt;
    bool playable;
  };
  std::vector<uint8_t> extensible = Fmt(0xFFFE, 2, 48000, 8, 32);
  // The extensible form grows the body from 16 to 40 bytes, with the sub-format's GUID starting at
  // byte 24. Only its first byte is set here; the rest stays zero.
  extensible.resize(40, 0);
  extensible[24] = 3;  // the sub-format: float
  std::vector<uint8_t> extensibleOther = extensible;
  extensibleOther[24] = 0x55;
  // The range cases sit on both sides of each limit: 1 to 8 channels and 8000 to 384000 Hz. For
  // PCM the block align must equal channels * bits / 8, so 2 * 16 / 8 = 4 passes and 6 fails.
  // ADPCM packs many samples into a block, so 1024 is fine there, but 0 is not.
  const Case cases[] = {
      {"PCM 16-bit stereo", Fmt(1, 2, 44100, 4, 16), true},
      {"PCM 8-bit mono at 8 kHz", Fmt(1, 1, 8000, 1, 8), true},
      {"PCM 24-bit, 8 channels at 384 kHz", Fmt(1, 8, 384000, 24, 24), true},
      {"float 32-bit", Fmt(3, 2, 48000, 8, 32), true},
      {"mu-law", Fmt(7, 1, 8000, 1, 8), true},
      {"IMA ADPCM", Fmt(0x11, 2, 22050, 1024, 4), true},
      {"extensible float", extensible, true},
      {"extensible of another kind", extensibleOther, false},
      {"0 channels", Fmt(1, 0, 44100, 0, 16), false},
      {"9 channels", Fmt(1, 9, 44100, 18, 16), false},
      {"1 Hz", Fmt(1, 2, 1, 4, 16), false},
      {"7999 Hz", Fmt(1, 1, 7999, 2, 16), false},
      {"384001 Hz", Fmt(1, 1, 384001, 2, 16), false},
      {"block align 0", Fmt(1, 2, 44100, 0, 16), false},
      {"block align of another size", Fmt(1, 2, 44100, 6, 16), false},
      {"12 bits", Fmt(1, 1, 44100, 2, 12), false},
      {"ADPCM of 0 bytes a block", Fmt(2, 2, 22050, 0, 4), false},
      {"unknown tag", Fmt(0x1234, 2, 44100, 4, 16), false},
      {"cut short", std::vector<uint8_t>(14, 1), false},
  };
  for (const Case& c : cases) EXPECT_EQ(WavFormatPlayable(c.fmt), c.playable) << c.what;
}

// The fmt chunk is found behind others, wherever it lies; without it nothing plays.
TEST(WavFormat, TheFileIsJudgedByItsFmtChunk) {
  const std::string path = ::testing::TempDir() + "/sound_kind_test.wav";
  const auto write = [&](const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks) {
    // The RIFF size stays zero, so recognition must not depend on it.
    std::vector<uint8_t> b = Bytes(std::string("RIFF\0\0\0\0WAVE", 12));
    for (const auto& [id, body] : chunks) {
      b.insert(b.end(), id.begin(), id.end());
      // The stored size leaves out the pad byte, so a reader has to round odd sizes up to find the
      // next chunk.
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(body.size() >> (8 * i)));
      b.insert(b.end(), body.begin(), body.end());
      if (body.size() % 2) b.push_back(0);
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
  };
  // The fmt chunk's header lands at 12 + 8 + 9001 + 1 = 9022. A reader that skipped the padding
  // would look one byte too early.
  const std::vector<uint8_t> list(9001, 'x');  // odd: padded, and past the first 4 KiB
  write({{"LIST", list}, {"fmt ", Fmt(1, 2, 44100, 4, 16)}, {"data", {0, 0, 0, 0}}});
  EXPECT_EQ(SoundKindOfFile(path), SoundKind::Wav);
  write({{"LIST", list}, {"fmt ", Fmt(1, 0, 44100, 0, 16)}, {"data", {0, 0, 0, 0}}});
  EXPECT_EQ(SoundKindOfFile(path), SoundKind::None);
  write({{"data", {0, 0, 0, 0}}});
  EXPECT_EQ(SoundKindOfFile(path), SoundKind::None);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace tessal::mci
