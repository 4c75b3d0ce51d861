#pragma once
// The program's fonts: the font files it ships with and the font of the forms.
#include <QtGui/QFont>

namespace tessal {

// The face name the labels and buttons ask for.
inline constexpr const char* kUiFontFamily = "ＭＳ Ｐゴシック";

// Maps the Windows UI face to its metric twin on Linux (fontconfig has no alias for it).
void InstallFontSubstitutions();

// Points to pixels of the forms: their layout is in 96-dpi pixels (15 twips each)
// whatever the screen's dots per inch, so their fonts are sized in those pixels too, or
// with Xft.dpi above 96 and no scaling the text would outgrow its controls.
int FormPixelsFromPoints(double points);

// "ＭＳ Ｐゴシック" at 9.75 points (13 form pixels), Japanese character set: the labels'
// and buttons' font.
QFont UiFont();

}  // namespace tessal
