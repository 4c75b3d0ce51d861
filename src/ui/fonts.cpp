#include "ui/fonts.h"

namespace tessal {

void InstallFontSubstitutions() {
  QFont::insertSubstitution(QString::fromUtf8(kUiFontFamily), QStringLiteral("IPAPGothic"));
}

QFont UiFont() {
  QFont f(QString::fromUtf8(kUiFontFamily));
  f.setPointSizeF(9.75);
  return f;
}

}  // namespace tessal
