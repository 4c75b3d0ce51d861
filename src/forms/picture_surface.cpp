/*
 * Keeps a picture in an off-screen image and shows it in a widget. Drawing calls change only
 * image_; paintEvent copies the exposed part to the window, so Refresh or a later repaint makes a
 * change visible. The image carries the screen's pixel ratio, which SetPicture and DrawLine set to
 * 1 while they draw in device pixels.
 */
#include "forms/picture_surface.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <cmath>

namespace tessal {

PictureSurface::PictureSurface(QWidget* parent) : QWidget(parent) {
  // The image covers every pixel: nothing to erase first (that erase is what flickers).
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
}

void PictureSurface::SetPixelSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width != image_.width() || height != image_.height()) {
    QImage next(width, height, QImage::Format_RGB32);
    next.fill(QColor::fromRgb(back_));
    if (!image_.isNull() && !next.isNull()) {
      QPainter p(&next);
      p.drawImage(0, 0, image_);
    }
    image_ = std::move(next);
  }
  // Done even when the size is unchanged, since the ratio may differ on another screen.
  const qreal ratio = devicePixelRatioF();
  image_.setDevicePixelRatio(ratio);
  // Rounded up so that no pixel is cut off: 101 pixels at ratio 2 need 51 logical ones.
  resize(static_cast<int>(std::ceil(width / ratio)), static_cast<int>(std::ceil(height / ratio)));
}

void PictureSurface::Clear() { image_.fill(QColor::fromRgb(back_)); }

PixelView PictureSurface::Pixels() {
  if (image_.isNull()) return {};
  return {reinterpret_cast<uint32_t*>(image_.bits()), image_.width(), image_.height(),
          image_.bytesPerLine() / 4};
}

ConstPixelView PictureSurface::Pixels() const {
  if (image_.isNull()) return {};
  return {reinterpret_cast<const uint32_t*>(image_.constBits()), image_.width(), image_.height(),
          image_.bytesPerLine() / 4};
}

void PictureSurface::SetPicture(const QImage& picture) {
  Clear();
  if (picture.isNull() || image_.isNull()) return;
  if (&picture == &image_) return;
  QImage source = picture.convertToFormat(QImage::Format_RGB32);
  source.setDevicePixelRatio(1.0);
  const qreal ratio = image_.devicePixelRatio();
  image_.setDevicePixelRatio(1.0);
  {
    // This block ends the painter before the ratio of the image it draws on is put back.
    QPainter p(&image_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, source);
  }
  image_.setDevicePixelRatio(ratio);
}

void PictureSurface::DrawLine(int x1, int y1, int x2, int y2, QRgb color) {
  if (image_.isNull()) return;
  const qreal ratio = image_.devicePixelRatio();
  image_.setDevicePixelRatio(1.0);
  {
    QPainter p(&image_);
    p.setPen(QColor::fromRgb(color));
    p.drawLine(x1, y1, x2, y2);
  }
  image_.setDevicePixelRatio(ratio);
}

void PictureSurface::Refresh() { repaint(); }

void PictureSurface::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  const QRect r = event->rect();
  // The target is in logical pixels, the source in image pixels: at ratio 2, x = 10 reads from
  // column 20.
  p.drawImage(r, image_, QRectF(r.topLeft() * image_.devicePixelRatio(),
                                r.size() * image_.devicePixelRatio()));
  // Outside the image (a widget larger than its image) shows the back colour.
  const QRect inside(QPoint(0, 0), image_.deviceIndependentSize().toSize());
  if (!inside.contains(r)) {
    const QRegion rest = QRegion(r).subtracted(inside);
    for (const QRect& part : rest) p.fillRect(part, QColor::fromRgb(back_));
  }
  // Ended before the callback, so onPainted runs with no painter active on the widget.
  p.end();
  if (onPainted) onPainted();
}

void PictureSurface::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (onMouseDown) onMouseDown(event->button());
}

}  // namespace tessal
