#pragma once
// The program's fonts: the font files it ships with and the font of the forms.
#include <QtGui/QFont>

namespace tessal {

// The face name the labels and buttons ask for.
inline constexpr const char* kUiFontFamily = "ＭＳ Ｐゴシック";

// Maps the Windows UI face to its metric twin on Linux (fontconfig has no alias for it).
void InstallFontSubstitutions();

// "ＭＳ Ｐゴシック" at 9.75 points, Japanese character set: the labels' and buttons' font.
QFont UiFont();

}  // namespace tessal
