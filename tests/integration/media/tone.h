#pragma once
// Making test tones, and finding a tone in recorded 16-bit stereo audio: 10 ms windows
// whose left channel carries most of its energy at one frequency.

#include <QtCore/QByteArray>
#include <QtCore/QFile>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tessal::test {

// The whole file as it is now (empty when it cannot be read).
inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A sine of half full scale on both channels, 16-bit little-endian stereo at 44.1 kHz
// (CD audio), rounded to whole frames.
inline QByteArray SineTone(double seconds, double hz) {
  const auto frames = static_cast<qsizetype>(seconds * 44100 + 0.5);
  QByteArray pcm(frames * 4, '\0');
  auto* p = reinterpret_cast<unsigned char*>(pcm.data());
  for (qsizetype i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>(std::lround(16383.0 * std::sin(2 * M_PI * hz * static_cast<double>(i) / 44100)));
    const auto u = static_cast<uint16_t>(v);
    for (int c = 0; c < 2; ++c) {
      p[i * 4 + c * 2] = static_cast<unsigned char>(u & 0xFF);
      p[i * 4 + c * 2 + 1] = static_cast<unsigned char>(u >> 8);
    }
  }
  return pcm;
}

// A canonical 44-byte-header WAV file of 44.1 kHz 16-bit stereo samples.
inline bool WriteWav(const QString& path, const QByteArray& pcm) {
  auto le = [](QByteArray& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const auto size = static_cast<uint32_t>(pcm.size());
  QByteArray w("RIFF");
  le(w, 36 + size, 4);
  w += "WAVEfmt ";
  le(w, 16, 4);
  le(w, 1, 2);           // PCM
  le(w, 2, 2);           // channels
  le(w, 44100, 4);       // frames per second
  le(w, 44100 * 4, 4);   // bytes per second
  le(w, 4, 2);           // bytes per frame
  le(w, 16, 2);          // bits per sample
  w += "data";
  le(w, size, 4);
  w += pcm;
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(w) == w.size();
}

inline std::vector<int16_t> Samples(const QByteArray& bytes, qsizetype from = 0) {
  std::vector<int16_t> s(static_cast<size_t>(std::max<qsizetype>(0, bytes.size() - from) / 2));
  if (!s.empty()) std::memcpy(s.data(), bytes.constData() + from, s.size() * 2);
  return s;
}

// How many windows of `rate`/100 stereo frames hold the tone `hz`.
inline int ToneWindows(const std::vector<int16_t>& stereo, double hz, int rate = 44100) {
  const size_t n = static_cast<size_t>(rate / 100);
  const double dn = static_cast<double>(n);
  int found = 0;
  for (size_t start = 0; (start + n) * 2 <= stereo.size(); start += n) {
    const double w = 2 * M_PI * hz / rate;
    double s1 = 0, s2 = 0, energy = 0;
    for (size_t i = 0; i < n; ++i) {
      const double x = stereo[(start + i) * 2];
      energy += x * x;
      const double s0 = x + 2 * std::cos(w) * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
    // A pure tone puts energy * n / 2 into its bin.
    if (energy / dn > 1000.0 * 1000.0 && power > 0.25 * energy * dn / 2) ++found;
  }
  return found;
}

}  // namespace tessal::test
