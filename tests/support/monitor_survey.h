#pragma once
// Reading one water per monitor off screenshots of the waves over CoordinateImage: where
// each monitor's pixels came from, and its rings round its own centre.

#include <QtCore/QRect>
#include <QtGui/QImage>

#include <cstdint>
#include <vector>

namespace tessal::e2e {

// Of the pixels on `area`, how many came from somewhere else in it, and how many from
// outside it (never: no block reaches across a monitor's edge).
struct Sources {
  int64_t moved = 0, foreign = 0;
};
Sources SourcesOn(const QImage& shot, const QRect& area);

// Screenshots until every monitor shows moved pixels (the rings are running there), at
// most 15 s; the last one.
QImage MovingShot(const std::vector<QRect>& monitors);

// Expects rings round the monitor's own centre on the best of a few screenshots (one may
// catch two frames).
void ExpectRings(const QRect& monitor);

}  // namespace tessal::e2e
