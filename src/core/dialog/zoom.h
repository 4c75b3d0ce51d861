#pragma once
// The dialog's opening and closing animation: an outline that grows from the pointer
// point remembered at load to the window, and shrinks back to the same point.

#include "platform/pointer_query.h"
#include "platform/rect_animator.h"

namespace tessal {

class TessalB;

// GetCursorPos into b.CursorX / b.CursorY: (0, 0) when the position cannot be learnt;
// a coordinate beyond 16 bits leaves its value 0.
void RememberPointer(TessalB& b, PointerQuery& pointer);

// From the point rectangle to GetWindowRect(window).
void ZoomOpen(TessalB& b, const void* window, WindowRectQuery& rects, RectAnimator& animator);
// From GetWindowRect(window) back to the point rectangle.
void ZoomClose(TessalB& b, const void* window, WindowRectQuery& rects, RectAnimator& animator);

}  // namespace tessal
