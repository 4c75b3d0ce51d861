#pragma once
// The keyboard's place on a control whose look is fixed: a one-pixel dotted rectangle
// whose dots alternate black and white, so that one of the two stands out at least
// 3:1 against any background, light or dark.

class QPainter;
class QRect;

namespace tessal {

void DrawFocusMark(QPainter& painter, const QRect& rect);

}  // namespace tessal
