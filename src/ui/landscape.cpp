/*
 * Scales the built-in picture until it covers the requested size, then cuts out the centre.
 */
#include "ui/landscape.h"

#include "pictures.h"
#include "resources_init.h"

namespace tessal {

QImage BuiltInPhoto(QSize size) {
  InitResources();
  const QImage picture(pictures::kDialogPicture);
  if (picture.isNull() || size.isEmpty()) return QImage();
  const QImage cover =
      picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  // A 400 by 200 picture for a 100 by 100 request scales to 200 by 100, and the copy starts at x =
  // 50.
  return cover
      .copy((cover.width() - size.width()) / 2, (cover.height() - size.height()) / 2,
            size.width(), size.height())
      .convertToFormat(QImage::Format_RGB32);
}

}  // namespace tessal
