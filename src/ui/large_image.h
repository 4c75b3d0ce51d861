#pragma once
// Screen-sized images in memory the kernel may back with 2 MB pages: the wave reads a
// frame's rows all across the photograph, and with 4 KB pages each of those rows is
// another translation to look up.

#include <QtGui/QImage>

namespace tessal {

// A new RGB32 image of this size (contents undefined); null when it cannot be made.
QImage NewLargeImage(int width, int height);

}  // namespace tessal
