#pragma once
// Finding a tone in recorded 16-bit stereo audio: 10 ms windows whose left channel
// carries most of its energy at one frequency.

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
