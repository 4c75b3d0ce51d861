#pragma once
// The built-in landscape: what the waves move where there is no photograph to move (a
// monitor that appeared while the saver covers the screen, a desktop already blanked).

#include <QtCore/QSize>
#include <QtGui/QImage>

namespace tessal {

// The landscape filling `size` (scaled to cover it, the overflow cut off evenly), RGB32;
// null for an empty size.
QImage BuiltInPhoto(QSize size);

}  // namespace tessal
