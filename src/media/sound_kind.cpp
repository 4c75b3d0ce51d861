#include "media/sound_kind.h"

#include <algorithm>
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

bool WavFormatPlayable(std::span<const uint8_t> fmt) {
  if (fmt.size() < 16) return false;
  const auto u16 = [&](size_t at) { return static_cast<unsigned>(fmt[at] | fmt[at + 1] << 8); };
  const auto u32 = [&](size_t at) {
    return static_cast<unsigned long>(u16(at)) | static_cast<unsigned long>(u16(at + 2)) << 16;
  };
  unsigned tag = u16(0);
  const unsigned channels = u16(2), blockAlign = u16(12), bits = u16(14);
  const unsigned long rate = u32(4);
  if (channels < 1 || channels > 8 || rate < 8000 || rate > 384000) return false;
  constexpr unsigned kPcm = 1, kMsAdpcm = 2, kFloat = 3, kALaw = 6, kMuLaw = 7, kImaAdpcm = 0x11,
                     kExtensible = 0xFFFE;
  // The extensible form names its sample format in the first two bytes of a GUID.
  if (tag == kExtensible) {
    if (fmt.size() < 40) return false;
    tag = u16(24);
    if (tag != kPcm && tag != kFloat) return false;
  }
  switch (tag) {
    case kPcm:
      if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
      break;
    case kFloat:
      if (bits != 32 && bits != 64) return false;
      break;
    case kALaw:
    case kMuLaw:
      if (bits != 8) return false;
      break;
    case kMsAdpcm:
    case kImaAdpcm:
      // Compressed blocks: a header per channel and at least one byte of samples.
      return bits == 4 && blockAlign > 7 * channels;
    default:
      return false;
  }
  return blockAlign == channels * bits / 8;
}

SoundKind SoundKindOfFile(const std::string& utf8Path) {
  std::FILE* f = std::fopen(utf8Path.c_str(), "rb");
  if (f == nullptr) return SoundKind::None;
  std::vector<uint8_t> head(4096);
  head.resize(std::fread(head.data(), 1, head.size(), f));
  SoundKind kind = SoundKindOf(head);
  if (kind == SoundKind::Wav) {
    // The chunks after "WAVE", each an id, a length and a body padded to even length,
    // up to the first `fmt `; a file without one holds nothing to play.
    kind = SoundKind::None;
    long at = 12;
    for (int n = 0; n < 64 && std::fseek(f, at, SEEK_SET) == 0; ++n) {
      uint8_t chunk[8];
      if (std::fread(chunk, 1, 8, f) != 8) break;
      const unsigned long size = chunk[4] | chunk[5] << 8 | chunk[6] << 16 |
                                 static_cast<unsigned long>(chunk[7]) << 24;
      if (std::memcmp(chunk, "fmt ", 4) == 0) {
        std::vector<uint8_t> body(std::min<unsigned long>(size, 64));
        if (std::fread(body.data(), 1, body.size(), f) == body.size() && WavFormatPlayable(body))
          kind = SoundKind::Wav;
        break;
      }
      if (size > 0x7FFFFFFFUL - static_cast<unsigned long>(at) - 9) break;
      at += 8 + static_cast<long>(size + (size & 1));
    }
  }
  std::fclose(f);
  return kind;
}

}  // namespace tessal::mci
