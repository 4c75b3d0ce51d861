/*
 * Judges monitor by monitor where a screenshot's pixels came from, by decoding the position each
 * colour names. SourcesOn does the counting, MovingShot polls with its counts until the waves run,
 * and ExpectRings turns a ring survey into test expectations.
 */
#include "monitor_survey.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

#include "e2e.h"
#include "ring_survey.h"

namespace tessal::e2e {

Sources SourcesOn(const QImage& shot, const QRect& area) {
  Sources s;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      const QPoint from = CodedPosition(row[x]);
      // A foreign pixel is not counted as moved as well.
      if (!area.contains(from)) ++s.foreign;
      else if (from != QPoint(x, y)) ++s.moved;
    }
  }
  return s;
}

QImage MovingShot(const std::vector<QRect>& monitors) {
  QImage shot;
  QElapsedTimer t;
  t.start();
  for (;;) {
    shot = GrabRoot();
    bool all = !shot.isNull();
    // More than a fiftieth must have moved: on 1920x1080, over 41472 pixels.
    for (const QRect& m : monitors) all = all && SourcesOn(shot, m).moved > m.width() * m.height() / 50;
    if (all || t.elapsed() > 15000) return shot;
    SleepMs(300);
  }
}

void ExpectRings(const QRect& m) {
  RingSurvey r;
  for (int i = 0; i < 4; ++i) {
    const RingSurvey s = Survey(GrabRoot(), m);
    // The best survey is kept whole, so its shares all describe one screenshot.
    if (s.byDistance > r.byDistance) r = s;
  }
  SCOPED_TRACE(testing::Message() << "monitor " << m.x() << "," << m.y() << " " << m.width() << "x"
                                  << m.height() << ": diagonal " << r.diagonal << ", by distance "
                                  << r.byDistance << ", quarters " << r.quadrantsAgree);
  EXPECT_GT(r.diagonal, 0.98);
  EXPECT_GT(r.byDistance, 0.9);
  EXPECT_GT(r.quadrantsAgree, 0.8);
  EXPECT_GT(r.up, 0.05);
  EXPECT_GT(r.down, 0.05);
}

}  // namespace tessal::e2e
