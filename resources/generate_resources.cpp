// Draws every built-in picture of the program and writes them into one folder:
//   generate_resources <output folder>
// All art is computed from formulas and a fixed-seed noise, so every run writes the
// same bytes. QImage writes the JPEG, BMP and PNG files; giflib writes the palette GIF
// (Qt can only write GIF through plugins and never as a plain 87a file).
#include <gif_lib.h>

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QImageWriter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "pictures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
  double r = 0, g = 0, b = 0;
};
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
Rgb operator*(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb Mix(Rgb a, Rgb b, double t) { return a + (b - a) * t; }

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double Smooth(double e0, double e1, double v) {
  const double t = Clamp01((v - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
int ToByte(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0))); }
QRgb ToQRgb(Rgb c) { return qRgb(ToByte(c.r), ToByte(c.g), ToByte(c.b)); }

// Integer hash of a lattice point, in [0, 1).
double Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<double>(h & 0xFFFFFFu) / 16777216.0;
}

int Wrap(int v, int period) {
  if (period <= 0) return v;
  const int m = v % period;
  return m < 0 ? m + period : m;
}

// Value noise on a lattice; a period of 0 means no wrapping on that axis, otherwise the
// noise repeats after that many lattice cells (used for the tiled texture strip).
double Noise(double x, double y, uint32_t seed, int periodX = 0, int periodY = 0) {
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const double tx = x - fx, ty = y - fy;
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  auto at = [&](int dx, int dy) {
    return Hash(Wrap(ix + dx, periodX), Wrap(iy + dy, periodY), seed);
  };
  const double a = at(0, 0) + (at(1, 0) - at(0, 0)) * sx;
  const double b = at(0, 1) + (at(1, 1) - at(0, 1)) * sx;
  return a + (b - a) * sy;
}

double Fbm(double x, double y, uint32_t seed, int octaves, int periodX = 0, int periodY = 0) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * Noise(x, y, seed + static_cast<uint32_t>(o) * 101u, periodX, periodY);
    norm += amp;
    x *= 2;
    y *= 2;
    periodX *= 2;
    periodY *= 2;
    amp *= 0.5;
  }
  return sum / norm;
}

// Renders a picture by averaging n × n samples per pixel of a colour function.
using Shader = std::function<Rgb(double, double)>;
std::vector<Rgb> Render(int w, int h, int n, const Shader& shade) {
  std::vector<Rgb> out(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgb sum;
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
          sum = sum + shade(x + (i + 0.5) / n, y + (j + 0.5) / n);
      out[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          sum * (1.0 / (n * n));
    }
  }
  return out;
}

QImage ToImage(const std::vector<Rgb>& px, int w, int h, QImage::Format format) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.setPixel(x, y, ToQRgb(px[static_cast<size_t>(y) * static_cast<size_t>(w) +
                                  static_cast<size_t>(x)]));
  return img.convertToFormat(format);
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(bytes) == bytes.size();
}

QByteArray Encode(const QImage& img, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  QImageWriter writer(&buf, format);
  if (quality >= 0) writer.setQuality(quality);
  if (!writer.write(img)) return {};
  return bytes;
}

// ---------------------------------------------------------------- preview still

// A small desktop (wallpaper, icons, a window, a task bar) as the saver would
// photograph it.
Rgb Desktop(double x, double y) {
  // Wallpaper: deep blue, lighter towards the upper left.
  const double t = Clamp01((x * 0.4 + y) / 150.0);
  Rgb c = Mix(Rgb{70, 130, 210}, Rgb{14, 44, 120}, t);
  // Task bar.
  if (y >= 102) {
    c = y < 103 ? Rgb{230, 234, 244} : Rgb{190, 198, 214};
    if (x >= 2 && x < 22 && y >= 104 && y < 110) c = Rgb{60, 150, 80};
    if (x >= 126 && x < 150 && y >= 104 && y < 110) c = Rgb{165, 174, 192};
    return c;
  }
  // Icons with their caption lines down the left side.
  for (int i = 0; i < 4; ++i) {
    const double top = 6 + i * 24;
    static const Rgb icons[4] = {{250, 214, 90}, {240, 240, 245}, {120, 200, 120}, {240, 120, 90}};
    if (x >= 7 && x < 19 && y >= top && y < top + 11) c = icons[i];
    if (x >= 4 && x < 22 && y >= top + 13 && y < top + 15) c = Rgb{235, 240, 250};
  }
  // A window with a title bar.
  if (x >= 40 && x < 138 && y >= 18 && y < 88) {
    if (x < 41 || x >= 137 || y < 19 || y >= 87) return Rgb{40, 48, 70};
    if (y < 28) return Mix(Rgb{30, 80, 190}, Rgb{110, 160, 240}, (x - 40) / 98.0);
    c = Rgb{236, 236, 232};
    if (y >= 32 && y < 84 && x >= 44 && x < 133) {
      c = Rgb{252, 252, 252};
      const int row = static_cast<int>(y - 32);
      if (row % 6 < 2 && x < 44 + 20 + std::fmod(row * 37.0, 60.0)) c = Rgb{120, 128, 150};
    }
  }
  return c;
}

// The desktop seen through rings of water round the centre: every point is displaced
// along the diagonal by the cosine of its distance, and the crests catch the light.
Rgb PreviewShade(double x, double y) {
  const double cx = 76, cy = 56;
  const double d = std::hypot(x - cx, y - cy);
  const double phase = d * 0.42;
  const double shift = 3.2 * std::cos(phase);
  Rgb c = Desktop(x + shift, y + shift);
  const double crest = std::pow(Clamp01(std::sin(phase)), 5.0);
  const double trough = Clamp01(-std::sin(phase));
  c = Mix(c, Rgb{255, 255, 255}, 0.55 * crest);
  c = Mix(c, Rgb{10, 40, 130}, 0.30 * trough);
  return c;
}

bool WritePreview(const QDir& dir) {
  const QImage img = ToImage(Render(152, 112, 3, PreviewShade), 152, 112, QImage::Format_RGB32);
  // The still is about 4.8 KB: take the quality whose file comes closest to that.
  QByteArray best;
  for (int q = 1; q <= 100; ++q) {
    const QByteArray bytes = Encode(img, "jpeg", q);
    if (bytes.size() < 4600 || bytes.size() > 5000) continue;
    if (best.isEmpty() || std::abs(bytes.size() - 4787) < std::abs(best.size() - 4787)) best = bytes;
  }
  if (best.isEmpty()) {
    std::fprintf(stderr, "generate_resources: no JPEG quality gives 4600 to 5000 bytes\n");
    return false;
  }
  return WriteBytes(dir.filePath("preview.jpg"), best);
}

// ---------------------------------------------------------------- dialog picture

constexpr int kGifW = 335, kGifH = 143;
constexpr double kWaterLine = 80;
constexpr double kSunX = 236, kSunY = 46;

double Bump(double x, double at, double width) { return std::exp(-std::pow((x - at) / width, 2)); }

// Far mountains: a long range with a higher massif on the left.
double FarRidge(double x) {
  return 60 - 16 * Bump(x, 95, 55) - 8 * Bump(x, 170, 30) - 6 * Bump(x, 300, 45) +
         10 * (Fbm(x / 28.0, 3.5, 11, 4) - 0.5);
}
// Wooded hills in front of them, down to the water, with a ragged tree line.
double NearRidge(double x) {
  return 72 - 9 * Bump(x, 30, 40) - 6 * Bump(x, 320, 30) - 3 * Bump(x, 200, 25) +
         6 * (Fbm(x / 30.0, 8.5, 23, 3) - 0.5) + 2.2 * (Noise(x / 2.2, 1.5, 29) - 0.5);
}
double Shore(double x) {
  const double bank = 119 + 22 * std::pow(Clamp01(1 - x / 150.0), 1.6);
  return bank + 4 * Fbm(x / 20.0, 1.5, 31, 3) - 2;
}

// Everything above the water line: sky, sun, clouds, two rows of hills.
Rgb Land(double x, double y) {
  const double t = Clamp01(y / kWaterLine);
  Rgb c = Mix(Rgb{46, 96, 176}, Rgb{170, 200, 230}, std::pow(t, 1.2));
  c = Mix(c, Rgb{252, 222, 176}, Smooth(0.55, 1.0, t) * 0.85);
  const double sd = std::hypot(x - kSunX, (y - kSunY) * 1.1);
  c = c + Rgb{255, 190, 110} * (0.6 * std::exp(-sd / 26.0));
  // Clouds: soft banks in the upper sky, lit from the sun's side.
  const double n = Fbm(x / 70.0, y / 18.0, 7, 5);
  const double band = Smooth(2, 12, y) * (1 - Smooth(34, 48, y));
  const double cloud = Smooth(0.52, 0.72, n) * band;
  const Rgb cloudColour = Mix(Rgb{255, 246, 236}, Rgb{196, 180, 196}, Smooth(0.6, 0.9, n));
  c = Mix(c, cloudColour, cloud * 0.9);
  if (sd < 7.5) c = Mix(Rgb{255, 252, 232}, c, Smooth(6.5, 7.5, sd));
  const double far = FarRidge(x);
  if (y >= far) {
    const double haze = Smooth(far, kWaterLine, y);
    Rgb hill = Mix(Rgb{104, 118, 170}, Rgb{190, 192, 212}, haze * 0.85);
    // Slopes facing the sun catch more light; gullies run down from the crest.
    const double slope = FarRidge(x + 1.5) - FarRidge(x - 1.5);
    const double gully = Fbm(x / 9.0 + (y - far) / 5.0, (y - far) / 6.0, 17, 3);
    const double crest = 1 - Smooth(far, far + 10, y);
    hill = hill * (0.9 + 0.08 * crest * std::clamp(slope, -1.5, 1.5) * (x < kSunX ? 1 : -1) +
                   0.08 * (gully - 0.5));
    hill = hill + Rgb{40, 30, 12} * (0.5 * std::exp(-std::abs(x - kSunX) / 50.0));
    c = Mix(c, hill, Smooth(far - 0.8, far + 0.8, y));
  }
  const double near = NearRidge(x);
  if (y >= near - 1) {
    const double tex = Fbm(x / 6.0, y / 4.0, 41, 3);
    Rgb hill = Mix(Rgb{56, 96, 76}, Rgb{34, 66, 58}, Smooth(near, kWaterLine, y));
    hill = hill * (0.85 + 0.3 * tex);
    hill = Mix(hill, Rgb{120, 150, 110}, 0.5 * (1 - Smooth(near, near + 3, y)));
    c = Mix(c, hill, Smooth(near - 0.7, near + 0.7, y));
  }
  return c;
}

Rgb Landscape(double x, double y) {
  if (y < kWaterLine) return Land(x, y);
  const double shore = Shore(x);
  if (y < shore) {
    // The lake mirrors the land, broken up by small horizontal ripples.
    const double depth = y - kWaterLine;
    const double ripple = Fbm(x / 30.0, y / 1.6, 53, 3) - 0.5;
    const double mx = x + ripple * (2 + depth * 0.25);
    const double my = std::max(0.0, kWaterLine - depth * 1.15 - 1 + ripple * 2);
    Rgb c = Land(mx, my) * 0.78;
    c = Mix(c, Rgb{30, 70, 120}, 0.18 + 0.25 * Smooth(0, 45, depth));
    const double streak = Fbm(x / 45.0, y / 1.2, 59, 2);
    c = c * (0.92 + 0.16 * streak);
    // Glitter on the sun's path.
    const double width = 5 + depth * 0.7;
    const double path = std::exp(-std::pow((x - kSunX) / width, 2));
    const double sparkle = Smooth(0.55, 0.8, Fbm(x / 3.0, y / 1.0, 61, 2));
    c = Mix(c, Rgb{255, 236, 190}, Clamp01(path * (0.35 + 0.65 * sparkle)) * 0.85);
    // A pale edge where the water meets the bank.
    c = Mix(c, Rgb{210, 200, 170}, 0.6 * Smooth(shore - 1.5, shore, y));
    return c;
  }
  // The grassy bank in front, darker towards the bottom, with a few reeds.
  const double tex = Fbm(x / 4.0, y / 2.5, 67, 3);
  Rgb c = Mix(Rgb{92, 128, 56}, Rgb{34, 58, 28}, Smooth(shore, kGifH, y));
  c = c * (0.8 + 0.4 * tex);
  c = c * (1 - 0.25 * Smooth(0.6, 0.8, Fbm(x / 2.0, y / 5.0, 71, 2)));  // darker tufts
  return c;
}

// Reeds stand out of the bank above the water, so they are drawn as a second pass.
Rgb LandscapeWithReeds(double x, double y) {
  for (int i = 0; i < 18; ++i) {
    const double rx = 6 + Hash(i, 0, 79) * 140;
    const double top = Shore(rx) - 6 - 10 * Hash(i, 1, 79);
    const double lean = (Hash(i, 2, 79) - 0.5) * 0.25;
    const double at = rx + (Shore(rx) - y) * lean;
    if (y >= top && y <= Shore(rx) + 2 && std::abs(x - at) < 0.45)
      return Mix(Rgb{52, 74, 34}, Rgb{120, 110, 60}, Clamp01((Shore(rx) - y) / 14));
  }
  return Landscape(x, y);
}

struct Palette {
  std::vector<std::array<int, 3>> colours;
};

int Nearest(const Palette& p, double r, double g, double b) {
  int best = 0;
  double bestD = 1e300;
  for (size_t i = 0; i < p.colours.size(); ++i) {
    const double dr = r - p.colours[i][0], dg = g - p.colours[i][1], db = b - p.colours[i][2];
    const double d = dr * dr * 0.30 + dg * dg * 0.59 + db * db * 0.11;
    if (d < bestD) {
      bestD = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// A 256-colour palette made for the picture: median cut over its colours, refined by a
// few rounds of k-means, sorted dark to light so that index 0 is the darkest colour.
Palette MakePalette(const std::vector<Rgb>& px) {
  struct Entry {
    std::array<int, 3> c;
    int count;
  };
  std::vector<uint32_t> keys;
  keys.reserve(px.size());
  for (const Rgb& c : px)
    keys.push_back(static_cast<uint32_t>(ToByte(c.r) << 16 | ToByte(c.g) << 8 | ToByte(c.b)));
  std::sort(keys.begin(), keys.end());
  std::vector<Entry> entries;
  for (size_t i = 0; i < keys.size();) {
    size_t j = i;
    while (j < keys.size() && keys[j] == keys[i]) ++j;
    const uint32_t k = keys[i];
    entries.push_back({{static_cast<int>(k >> 16), static_cast<int>(k >> 8 & 0xFF),
                        static_cast<int>(k & 0xFF)},
                       static_cast<int>(j - i)});
    i = j;
  }
  struct Box {
    size_t begin, end;
  };
  std::vector<Box> boxes{{0, entries.size()}};
  auto spread = [&](const Box& b, int& axis) {
    int best = -1;
    for (int a = 0; a < 3; ++a) {
      int lo = 255, hi = 0;
      for (size_t i = b.begin; i < b.end; ++i) {
        lo = std::min(lo, entries[i].c[static_cast<size_t>(a)]);
        hi = std::max(hi, entries[i].c[static_cast<size_t>(a)]);
      }
      if (hi - lo > best) {
        best = hi - lo;
        axis = a;
      }
    }
    return best;
  };
  while (boxes.size() < 256) {
    // Split the box whose colours spread widest, weighted by how many pixels it holds.
    double bestScore = -1;
    size_t pick = 0;
    int pickAxis = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].end - boxes[i].begin < 2) continue;
      int axis = 0;
      const int s = spread(boxes[i], axis);
      int pop = 0;
      for (size_t k = boxes[i].begin; k < boxes[i].end; ++k) pop += entries[k].count;
      const double score = s * std::sqrt(static_cast<double>(pop));
      if (score > bestScore) {
        bestScore = score;
        pick = i;
        pickAxis = axis;
      }
    }
    if (bestScore < 0) break;
    Box b = boxes[pick];
    const auto a = static_cast<size_t>(pickAxis);
    std::sort(entries.begin() + static_cast<std::ptrdiff_t>(b.begin),
              entries.begin() + static_cast<std::ptrdiff_t>(b.end),
              [a](const Entry& l, const Entry& r) {
                if (l.c[a] != r.c[a]) return l.c[a] < r.c[a];
                return l.c < r.c;
              });
    int total = 0;
    for (size_t k = b.begin; k < b.end; ++k) total += entries[k].count;
    int run = 0;
    size_t mid = b.begin + 1;
    for (size_t k = b.begin; k < b.end - 1; ++k) {
      run += entries[k].count;
      mid = k + 1;
      if (run * 2 >= total) break;
    }
    boxes[pick] = {b.begin, mid};
    boxes.push_back({mid, b.end});
  }
  Palette p;
  for (const Box& b : boxes) {
    double r = 0, g = 0, bl = 0, n = 0;
    for (size_t k = b.begin; k < b.end; ++k) {
      r += entries[k].c[0] * entries[k].count;
      g += entries[k].c[1] * entries[k].count;
      bl += entries[k].c[2] * entries[k].count;
      n += entries[k].count;
    }
    p.colours.push_back({ToByte(r / n), ToByte(g / n), ToByte(bl / n)});
  }
  for (int round = 0; round < 6; ++round) {
    std::vector<std::array<double, 4>> sums(p.colours.size(), {0, 0, 0, 0});
    for (const Entry& e : entries) {
      auto& s = sums[static_cast<size_t>(Nearest(p, e.c[0], e.c[1], e.c[2]))];
      s[0] += e.c[0] * e.count;
      s[1] += e.c[1] * e.count;
      s[2] += e.c[2] * e.count;
      s[3] += e.count;
    }
    for (size_t i = 0; i < p.colours.size(); ++i)
      if (sums[i][3] > 0)
        p.colours[i] = {ToByte(sums[i][0] / sums[i][3]), ToByte(sums[i][1] / sums[i][3]),
                        ToByte(sums[i][2] / sums[i][3])};
  }
  while (p.colours.size() < 256) p.colours.push_back({0, 0, 0});
  std::sort(p.colours.begin(), p.colours.end(), [](const auto& l, const auto& r) {
    const int ll = l[0] * 30 + l[1] * 59 + l[2] * 11, rl = r[0] * 30 + r[1] * 59 + r[2] * 11;
    if (ll != rl) return ll < rl;
    return l < r;
  });
  return p;
}

// Palette indices with gentle error diffusion, so the sky's gradient stays smooth.
std::vector<GifPixelType> Quantize(const std::vector<Rgb>& px, const Palette& p) {
  std::vector<Rgb> work = px;
  std::vector<GifPixelType> out(px.size());
  constexpr double kStrength = 0.75;
  for (int y = 0; y < kGifH; ++y) {
    for (int x = 0; x < kGifW; ++x) {
      const size_t i = static_cast<size_t>(y) * kGifW + static_cast<size_t>(x);
      const Rgb c = work[i];
      const int k = Nearest(p, c.r, c.g, c.b);
      out[i] = static_cast<GifPixelType>(k);
      const auto& q = p.colours[static_cast<size_t>(k)];
      const Rgb err = (c - Rgb{double(q[0]), double(q[1]), double(q[2])}) * kStrength;
      auto spread = [&](int dx, int dy, double w) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || nx >= kGifW || ny >= kGifH) return;
        Rgb& t = work[static_cast<size_t>(ny) * kGifW + static_cast<size_t>(nx)];
        t = t + err * w;
      };
      spread(1, 0, 7 / 16.0);
      spread(-1, 1, 3 / 16.0);
      spread(0, 1, 5 / 16.0);
      spread(1, 1, 1 / 16.0);
    }
  }
  return out;
}

bool WriteDialogGif(const QDir& dir) {
  const std::vector<Rgb> px = Render(kGifW, kGifH, 3, LandscapeWithReeds);
  const Palette palette = MakePalette(px);
  const std::vector<GifPixelType> indices = Quantize(px, palette);

  std::array<GifColorType, 256> colours{};
  for (size_t i = 0; i < 256; ++i)
    colours[i] = {static_cast<GifByteType>(palette.colours[i][0]),
                  static_cast<GifByteType>(palette.colours[i][1]),
                  static_cast<GifByteType>(palette.colours[i][2])};
  const std::string path = dir.filePath("dialog.gif").toStdString();
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (!gif) {
    std::fprintf(stderr, "generate_resources: %s: %s\n", path.c_str(), GifErrorString(error));
    return false;
  }
  ColorMapObject* map = GifMakeMapObject(256, colours.data());
  EGifSetGifVersion(gif, false);
  bool ok = map && EGifPutScreenDesc(gif, kGifW, kGifH, 8, 0, map) == GIF_OK &&
            EGifPutImageDesc(gif, 0, 0, kGifW, kGifH, false, nullptr) == GIF_OK;
  for (int y = 0; ok && y < kGifH; ++y)
    ok = EGifPutLine(gif, const_cast<GifPixelType*>(indices.data() + y * kGifW), kGifW) == GIF_OK;
  if (!ok) std::fprintf(stderr, "generate_resources: %s: %s\n", path.c_str(), GifErrorString(gif->Error));
  GifFreeMapObject(map);
  if (EGifCloseFile(gif, &error) != GIF_OK) {
    std::fprintf(stderr, "generate_resources: %s: %s\n", path.c_str(), GifErrorString(error));
    ok = false;
  }
  // giflib creates the file readable by its owner only; make it an ordinary file.
  ok = ok && QFile::setPermissions(QString::fromStdString(path),
                                   QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                       QFile::ReadOther);
  return ok;
}

// ---------------------------------------------------------------- texture strip

constexpr int kStripW = 579, kStripH = 21;

// Pale marble. The strip is tiled down the settings panel every 21 rows, so the veins
// and the grain repeat exactly across its height (and across its width as well).
Rgb Marble(double x, double y) {
  const double u = x / kStripW, v = y / kStripH;
  const double warp = Fbm(u * 16, v * 1, 83, 5, 16, 1);
  const double vein = std::sin(2 * kPi * (u * 5 + v * 1) + warp * 11);
  const double line = std::pow(1 - std::abs(vein), 14.0);
  const double cloud = Fbm(u * 14, v * 1, 89, 3, 14, 1);
  const double grain = Noise(u * 579, v * 21, 97, 579, 21);
  Rgb c = Mix(Rgb{240, 238, 232}, Rgb{230, 228, 229}, Smooth(0.25, 0.75, cloud));
  c = Mix(c, Rgb{200, 198, 208}, line * 0.45);
  return c + Rgb{1, 1, 1} * ((grain - 0.5) * 5);
}

Rgb StripAverage(const std::vector<Rgb>& px) {
  Rgb sum;
  for (const Rgb& c : px) sum = sum + c;
  return sum * (1.0 / static_cast<double>(px.size()));
}

// ---------------------------------------------------------------- option marks

Rgb OptionMark(double x, double y, bool selected, Rgb paper) {
  const double d = std::hypot(x - 6, y - 6);
  const Rgb ink{28, 52, 128};
  Rgb c = paper;
  // Inside the ring a lighter well, shaded from the top left.
  if (d < 5.0) c = Mix(Rgb{255, 255, 255}, Rgb{214, 220, 236}, Clamp01((x + y - 6) / 12));
  if (d >= 4.0 && d < 5.3) c = ink;
  if (selected && d < 2.7) {
    const double hl = std::hypot(x - 5.2, y - 5.2);
    c = Mix(Rgb{120, 160, 240}, Rgb{20, 50, 150}, Clamp01(hl / 2.4));
  }
  return c;
}

// ---------------------------------------------------------------- button faces

constexpr int kFaceW = 64, kFaceH = 25;

// The resting face's middle: white at the top to lavender at the bottom, like the
// gradient the button paints itself, so undrawn and drawn parts meet without a seam.
Rgb FaceFill(int y) { return Mix(Rgb{255, 255, 255}, Rgb{198, 197, 215}, y / double(kFaceH - 1)); }

// Distance of a pixel from the nearest edge: 0 on the outermost ring.
int Ring(int x, int y) { return std::min({x, y, kFaceW - 1 - x, kFaceH - 1 - y}); }

// True for the pixels of a 1-pixel outline at the given inset, its corners rounded off.
bool OnOutline(int x, int y, int inset) {
  const int l = inset, t = inset, r = kFaceW - 1 - inset, b = kFaceH - 1 - inset;
  const bool onEdge = ((x == l || x == r) && y >= t && y <= b) || ((y == t || y == b) && x >= l && x <= r);
  const bool corner = (x == l || x == r) && (y == t || y == b);
  const bool inner = (x == l + 1 || x == r - 1) && (y == t + 1 || y == b - 1);
  return (onEdge && !corner) || inner;
}

// Inside the rounded outline at the given inset.
bool Inside(int x, int y, int inset) {
  const int l = inset, t = inset, r = kFaceW - 1 - inset, b = kFaceH - 1 - inset;
  if (x <= l || x >= r || y <= t || y >= b) return false;
  return !((x == l + 1 || x == r - 1) && (y == t + 1 || y == b - 1));
}

enum class Face { Normal, Highlight, Pressed, Selected, Disable };

QImage MakeFace(Face face) {
  const Rgb margin{246, 247, 252};
  const Rgb outline = face == Face::Disable ? Rgb{150, 150, 156} : Rgb{22, 44, 122};
  const int inset = face == Face::Pressed ? 2 : 1;
  QImage img(kFaceW, kFaceH, QImage::Format_RGB888);
  for (int y = 0; y < kFaceH; ++y) {
    for (int x = 0; x < kFaceW; ++x) {
      Rgb c = margin;
      if (Inside(x, y, inset)) {
        c = FaceFill(y);
        const int ring = Ring(x, y) - inset;  // 1 and 2: the band just inside the outline
        if (face == Face::Highlight && ring <= 2) {
          c = ring == 1 ? Rgb{246, 150, 40} : Rgb{255, 196, 104};
        } else if (face == Face::Selected && ring <= 2) {
          const bool bottom = y >= kFaceH - 1 - inset - 2;
          c = ring == 1 ? Rgb{120, 170, 232} : Rgb{170, 206, 248};
          if (bottom) c = ring == 1 ? Rgb{70, 118, 200} : Rgb{112, 158, 224};
        } else if (face == Face::Pressed && ring == 1) {
          // Sunken: shadow along the top and left, light along the bottom and right.
          const bool shadow = y == inset + 1 || x == inset + 1;
          c = shadow ? Rgb{150, 150, 172} : Rgb{236, 236, 246};
        }
      }
      if (OnOutline(x, y, inset)) c = outline;
      img.setPixel(x, y, ToQRgb(c));
    }
  }
  return img;
}

// ---------------------------------------------------------------- icon

// Rings of water in a rounded tile; alpha comes from the tile's coverage.
QImage MakeIcon(int size) {
  const int n = size <= 64 ? 8 : 3;
  QImage img(size, size, QImage::Format_ARGB32);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      Rgb sum;
      double cover = 0;
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
          const double u = (x + (i + 0.5) / n) / size, v = (y + (j + 0.5) / n) / size;
          // Rounded square from 0.04 to 0.96 with corner radius 0.2.
          const double qx = std::max(std::abs(u - 0.5) - 0.26, 0.0);
          const double qy = std::max(std::abs(v - 0.5) - 0.26, 0.0);
          const double box = std::hypot(qx, qy) - 0.2;
          if (box > 0) continue;
          const double d = std::hypot(u - 0.5, v - 0.54);
          Rgb c = Mix(Rgb{60, 170, 235}, Rgb{10, 50, 140}, Clamp01(v * 1.1));
          const double wave = std::sin(d * 2 * kPi * 5.2 - 0.6);
          const double fade = std::exp(-d * 2.2);
          c = Mix(c, Rgb{255, 255, 255}, std::pow(Clamp01(wave), 6.0) * 0.9 * fade);
          c = Mix(c, Rgb{5, 30, 100}, Clamp01(-wave) * 0.25 * fade);
          if (d < 0.045) c = Mix(Rgb{255, 255, 255}, c, Smooth(0.025, 0.045, d));
          // A rim light along the tile's edge.
          c = Mix(c, Rgb{190, 230, 255}, 0.5 * Smooth(-0.03, 0.0, box));
          sum = sum + c;
          cover += 1;
        }
      }
      const double a = cover / (n * n);
      const Rgb c = cover > 0 ? sum * (1.0 / cover) : Rgb{};
      img.setPixel(x, y, qRgba(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(a * 255)));
    }
  }
  return img;
}

// ---------------------------------------------------------------- hand pointer

struct Capsule {
  double x0, y0, x1, y1, r;
  bool Contains(double x, double y) const {
    const double dx = x1 - x0, dy = y1 - y0;
    const double t = Clamp01(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy));
    return std::hypot(x - (x0 + t * dx), y - (y0 + t * dy)) <= r;
  }
};

// A pointing hand: white with a black outline, lines between the fingers, soft grey
// on the shaded side. 0 means outside the hand, otherwise the part's number.
QImage MakeHand() {
  constexpr int kS = 32;
  const std::array<Capsule, 5> fingers{{
      {10.5, 3.5, 10.5, 17, 2.6},   // index finger, pointing up
      {15.6, 12.5, 15.6, 17, 2.5},  // middle finger, curled
      {20.6, 13.5, 20.6, 18, 2.4},  // ring finger
      {25.0, 15.5, 25.0, 19, 2.1},  // little finger
      {4.2, 16.0, 8.8, 22.5, 2.4},  // thumb
  }};
  // The palm: a rounded box that narrows a little towards the wrist.
  auto inPalm = [](double x, double y) {
    const double narrow = Clamp01((y - 21) / 7) * 1.5;
    const double l = 8.2 + narrow, r = 27.1 - narrow * 0.6, t = 15.5, b = 27.5, rad = 3.5;
    const double qx = std::max({l + rad - x, x - (r - rad), 0.0});
    const double qy = std::max({t + rad - y, y - (b - rad), 0.0});
    return x >= l && x <= r && y >= t && y <= b && std::hypot(qx, qy) <= rad;
  };
  std::array<std::array<int, kS>, kS> id{};
  for (int y = 0; y < kS; ++y)
    for (int x = 0; x < kS; ++x) {
      const double px = x + 0.5, py = y + 0.5;
      int& slot = id[static_cast<size_t>(y)][static_cast<size_t>(x)];
      for (size_t k = 0; k < fingers.size(); ++k)
        if (fingers[k].Contains(px, py)) {
          slot = static_cast<int>(k) + 1;
          break;
        }
      if (slot == 0 && inPalm(px, py)) slot = 6;
    }
  auto at = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= kS || y >= kS) return 0;
    return id[static_cast<size_t>(y)][static_cast<size_t>(x)];
  };
  QImage img(kS, kS, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  for (int y = 0; y < kS; ++y)
    for (int x = 0; x < kS; ++x) {
      const int me = at(x, y);
      if (me == 0) {
        bool near = false;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) near = near || at(x + dx, y + dy) != 0;
        if (near) img.setPixel(x, y, qRgba(0, 0, 0, 255));
        continue;
      }
      // Separate the fingers from each other (not from the palm they grow out of).
      const int left = at(x - 1, y);
      const bool finger = me >= 1 && me <= 4;
      const bool seam = finger && left >= 1 && left <= 4 && left != me;
      if (seam) {
        img.setPixel(x, y, qRgba(0, 0, 0, 255));
        continue;
      }
      const bool shaded = at(x + 1, y) == 0 || at(x + 2, y) == 0 || at(x, y + 1) == 0;
      img.setPixel(x, y, shaded ? qRgba(200, 200, 208, 255) : qRgba(255, 255, 255, 255));
    }
  return img;
}

bool Save(const QImage& img, const QDir& dir, const char* name, const char* format) {
  const QByteArray bytes = Encode(img, format);
  if (bytes.isEmpty() || !WriteBytes(dir.filePath(name), bytes)) {
    std::fprintf(stderr, "generate_resources: cannot write %s\n", qPrintable(dir.filePath(name)));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: generate_resources <output folder>\n");
    return 2;
  }
  QDir dir(QString::fromLocal8Bit(argv[1]));
  if (!dir.mkpath(".")) {
    std::fprintf(stderr, "generate_resources: cannot create %s\n", argv[1]);
    return 1;
  }
  bool ok = WritePreview(dir);
  ok = WriteDialogGif(dir) && ok;

  const std::vector<Rgb> strip = Render(kStripW, kStripH, 2, Marble);
  ok = Save(ToImage(strip, kStripW, kStripH, QImage::Format_RGB888), dir, "texture.bmp", "bmp") && ok;
  const Rgb paper = StripAverage(strip);
  for (bool selected : {true, false}) {
    const auto mark = Render(12, 12, 4, [&](double x, double y) { return OptionMark(x, y, selected, paper); });
    ok = Save(ToImage(mark, 12, 12, QImage::Format_RGB888), dir,
              selected ? "option_on.bmp" : "option_off.bmp", "bmp") && ok;
  }

  const QImage highlight = MakeFace(Face::Highlight);
  ok = Save(MakeFace(Face::Normal), dir, "face_normal.bmp", "bmp") && ok;
  ok = Save(highlight, dir, "face_highlight.bmp", "bmp") && ok;
  ok = Save(highlight, dir, "face_highlightselect.bmp", "bmp") && ok;
  ok = Save(MakeFace(Face::Pressed), dir, "face_pressed.bmp", "bmp") && ok;
  ok = Save(MakeFace(Face::Selected), dir, "face_selected.bmp", "bmp") && ok;
  ok = Save(MakeFace(Face::Disable), dir, "face_disable.bmp", "bmp") && ok;

  ok = Save(MakeIcon(48), dir, "icon.png", "png") && ok;
  ok = Save(MakeIcon(256), dir, "icon-256.png", "png") && ok;

  const QImage hand = MakeHand();
  if (qAlpha(hand.pixel(tessal::pictures::kHandHotSpotX, tessal::pictures::kHandHotSpotY)) == 0) {
    std::fprintf(stderr, "generate_resources: the hand's hot spot lies outside the hand\n");
    ok = false;
  }
  ok = Save(hand, dir, "hand.png", "png") && ok;
  return ok ? 0 : 1;
}
