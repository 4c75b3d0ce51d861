/*
 * Encodes pixel positions as colours and reads them back from a screenshot to measure how far the
 * waves shifted each pixel. Survey samples an area, sorts the diagonal shifts by distance from the
 * centre and by quarter, and takes the most frequent shift in each distance bin as the usual one.
 */
#include "support/ring_survey.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>

namespace tessal::e2e {

double SameFraction(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 0;
  qint64 same = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) same += (pa[x] & 0xFFFFFF) == (pb[x] & 0xFFFFFF);
  }
  return double(same) / (double(a.width()) * a.height());
}

QImage CoordinateImage(int width, int height) {
  QImage img(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    // Red and green hold the low 8 bits of x and y, blue the next 4 bits of each, so positions
    // repeat from 4096 on. The position (1300, 700) becomes red 20, green 188, blue 0x52.
    for (int x = 0; x < width; ++x)
      row[x] = qRgb(x & 0xFF, y & 0xFF, ((x >> 8) & 0xF) << 4 | ((y >> 8) & 0xF));
  }
  return img;
}

QPoint CodedPosition(QRgb p) {
  const int hi = qBlue(p);
  // The shifts bind before the |: blue 0x52 with red 20 and green 188 gives 5 * 256 + 20 = 1300
  // and 2 * 256 + 188 = 700.
  return QPoint(qRed(p) | (hi >> 4) << 8, qGreen(p) | (hi & 0xF) << 8);
}

RingSurvey Survey(const QImage& shot, QRect area) {
  if (area.isEmpty()) area = shot.rect();
  const double cx = area.x() + area.width() / 2.0, cy = area.y() + area.height() / 2.0;
  // distance bin -> quarter -> shift -> count
  std::map<int, std::array<std::map<int, int>, 4>> bins;
  int64_t moved = 0, diagonal = 0, all = 0, up = 0, down = 0;
  for (int y = area.y() + 1; y <= area.bottom(); y += 2) {
    const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = area.x() + 1; x <= area.right(); x += 2) {
      const QRgb p = row[x];
      const QPoint source = CodedPosition(p);
      const int sx = source.x(), sy = source.y();
      const int dx = x - sx, dy = y - sy;
      // Pixels from farther away are left out of every share. Sources before the block grid's
      // origin go too, as the division below would round them into the first block.
      if (std::abs(dx) > 3 || std::abs(dy) > 3 || sx < area.x() + 1 || sy < area.y() + 1) continue;
      if (dx || dy) {
        ++moved;
        diagonal += dx == dy;
      }
      if (dx != dy) continue;
      ++all;
      up += dx > 0;
      down += dx < 0;
      // The block this source pixel belongs to, and how far its corner is from the centre.
      const int bx = area.x() + 1 + (sx - area.x() - 1) / 15 * 15;
      // Integer division snaps to the grid: 37 pixels past its origin gives 37 / 15 * 15 = 30.
      const int by = area.y() + 1 + (sy - area.y() - 1) / 15 * 15;
      const int dist = int(std::lround(std::hypot(bx - cx, by - cy)));
      const int quarter = (bx < cx ? 0 : 1) + (by < cy ? 0 : 2);
      // Bins are 3 wide, so distances 30 to 32 share bin 10.
      ++bins[dist / 3][quarter][dx];
    }
  }
  RingSurvey r;
  if (moved) r.diagonal = double(diagonal) / double(moved);
  if (all) {
    r.up = double(up) / double(all);
    r.down = double(down) / double(all);
  }
  int64_t agreeing = 0, counted = 0, binsSeen = 0, binsAgree = 0;
  for (const auto& [bin, quarters] : bins) {
    std::map<int, int> total;
    for (const auto& q : quarters)
      for (const auto& [shift, n] : q) total[shift] += n;
    int best = 0, bestShift = 0, sum = 0;
    for (const auto& [shift, n] : total) {
      sum += n;
      // On a tie the smaller shift wins, as the map runs in ascending order.
      if (n > best) best = n, bestShift = shift;
    }
    agreeing += best;
    counted += sum;
    // Each quarter that has enough pixels at this distance shows the same shift.
    bool same = true, enough = true;
    for (const auto& q : quarters) {
      int qBest = 0, qShift = 0, qSum = 0;
      for (const auto& [shift, n] : q) {
        qSum += n;
        if (n > qBest) qBest = n, qShift = shift;
      }
      // One quarter with under 20 samples takes the whole bin out of quadrantsAgree, though
      // byDistance has already counted it.
      if (qSum < 20) enough = false;
      else same = same && qShift == bestShift;
    }
    if (enough) {
      ++binsSeen;
      binsAgree += same;
    }
  }
  if (counted) r.byDistance = double(agreeing) / double(counted);
  if (binsSeen) r.quadrantsAgree = double(binsAgree) / double(binsSeen);
  return r;
}

}  // namespace tessal::e2e
