/*
 * Builds the forms' font from a family name and a point size converted at a fixed 96 dpi.
 */
#include "ui/fonts.h"

#include <algorithm>

#include "core/text/numbers.h"

namespace tessal {

void InstallFontSubstitutions() {
  QFont::insertSubstitution(QString::fromUtf8(kUiFontFamily), QStringLiteral("IPAPGothic"));
}

int FormPixelsFromPoints(double points) {
  // 9.75 * 96 / 72 = 13; the floor of 1 is there because QFont rejects pixel sizes of 0 or less.
  return std::max(1, static_cast<int>(RoundHalfEven(points * 96.0 / 72.0)));
}

QFont UiFont() {
  QFont f(QString::fromUtf8(kUiFontFamily));
  f.setPixelSize(FormPixelsFromPoints(9.75));
  return f;
}

}  // namespace tessal
