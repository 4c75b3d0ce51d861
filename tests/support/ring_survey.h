#pragma once
// Reading the waves off screenshots: a desktop whose every pixel names its own position,
// and what a screenshot of the waves over it shows of their shifts.

#include <QtCore/QRect>
#include <QtGui/QImage>

namespace tessal::e2e {

// Share of pixels equal in both pictures (colour only); 0 when the sizes differ.
double SameFraction(const QImage& a, const QImage& b);

// A desktop whose every pixel names its own position, so a screenshot tells where each
// pixel on the screen came from.
QImage CoordinateImage(int width, int height);
// The position a pixel of CoordinateImage names.
QPoint CodedPosition(QRgb pixel);

// What one screenshot of the waves shows: for the pixels whose source lies near them, the
// shift and the distance from the centre of the block corner they came from.
struct RingSurvey {
  double diagonal = 0;      // share of moved pixels shifted equally on both axes
  double byDistance = 0;    // share of pixels whose shift is the usual one at their distance
  double quadrantsAgree = 0;  // share of distances where all four quarters show the same shift
  double up = 0, down = 0;  // shares shifted towards the bottom right / the top left
};

// The survey of a screenshot of the waves over CoordinateImage on `area` (the whole shot
// when empty), rings round the area's centre.
RingSurvey Survey(const QImage& shot, QRect area = {});

}  // namespace tessal::e2e
