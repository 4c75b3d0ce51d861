#include "media/sound_kind.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace tessal::mci {

namespace {

bool At(std::span<const uint8_t> b, size_t offset, const char* text) {
  const size_t n = std::strlen(text);
  return b.size() >= offset + n && std::memcmp(b.data() + offset, text, n) == 0;
}

// The length in bytes of the MPEG audio frame whose header starts at p, if it is one.
std::optional<size_t> FrameLength(const uint8_t* p) {
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return std::nullopt;
  const int version = (p[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
  const int layer = (p[1] >> 1) & 3;    // 1: III, 2: II, 3: I
  const int bitrateIndex = p[2] >> 4;
  const int rateIndex = (p[2] >> 2) & 3;
  if (version == 1 || layer == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
    return std::nullopt;
  static constexpr int kBitrates[2][3][15] = {
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
  static constexpr int kRates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000},
                                       {44100, 48000, 32000}};
  const bool mpeg1 = version == 3;
  const int layerNo = 4 - layer;  // 1, 2 or 3
  const long bitrate = kBitrates[mpeg1 ? 0 : 1][layerNo - 1][bitrateIndex] * 1000L;
  const long rate = kRates[version][rateIndex];
  const int padding = (p[2] >> 1) & 1;
  if (layerNo == 1) return static_cast<size_t>((12 * bitrate / rate + padding) * 4);
  const long perFrame = layerNo == 3 && !mpeg1 ? 72 : 144;
  return static_cast<size_t>(perFrame * bitrate / rate + padding);
}

}  // namespace

SoundKind SoundKindOf(std::span<const uint8_t> b) {
  if (At(b, 0, "RIFF") && At(b, 8, "WAVE")) return SoundKind::Wav;
  if (At(b, 0, "ID3")) return SoundKind::Mp3;
  // Bare frames: two headers in a row, one frame length apart.
  if (b.size() < 4) return SoundKind::None;
  const auto first = FrameLength(b.data());
  if (!first) return SoundKind::None;
  if (*first + 4 > b.size()) return SoundKind::Mp3;  // a file of one frame
  return FrameLength(b.data() + *first) ? SoundKind::Mp3 : SoundKind::None;
}

SoundKind SoundKindOfFile(const std::string& utf8Path) {
  std::FILE* f = std::fopen(utf8Path.c_str(), "rb");
  if (f == nullptr) return SoundKind::None;
  std::vector<uint8_t> head(4096);
  head.resize(std::fread(head.data(), 1, head.size(), f));
  std::fclose(f);
  return SoundKindOf(head);
}

}  // namespace tessal::mci
