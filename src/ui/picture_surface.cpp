/*
 * Composes pixels in image_ and brings them to the window by one of two ways. Refresh first tries
 * PresentShared, which has the X server read the shared segment; when that declines, repaint runs
 * paintEvent and Qt copies the image instead. Both ways end in onPainted. image_ and segment_
 * belong together: NewImage replaces segment_, and its result must then become image_, or
 * SharedMemoryActive finds the addresses differing and reports false. sharedFailed_, once set, is
 * never cleared, so from then on Qt does the painting.
 */
#include "ui/picture_surface.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWindow>

#include <cmath>
#include <utility>

#include "ui/large_image.h"
#include "x11/shm_image.h"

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
    QImage next = NewImage(width, height);
    next.fill(QColor::fromRgb(back_));
    if (!image_.isNull() && !next.isNull()) {
      QPainter p(&next);
      p.drawImage(0, 0, image_);
    }
    image_ = std::move(next);
  }
  const qreal ratio = devicePixelRatioF();
  image_.setDevicePixelRatio(ratio);
  // Rounding up keeps the last pixels on the widget: 100 pixels at ratio 1.5 make 66.67, so the
  // widget is 67 wide.
  resize(static_cast<int>(std::ceil(width / ratio)), static_cast<int>(std::ceil(height / ratio)));
}

QImage PictureSurface::NewImage(int width, int height) {
  // Only this object's share goes; the old image_ keeps its segment through its clean-up pointer
  // until it is replaced, so callers can still copy from it.
  segment_.reset();
  if (presenter_ && width > 0 && height > 0) {
    if (std::shared_ptr<X11ShmImage> segment = presenter_->NewImage(width, height)) {
      // Every copy of the image keeps the segment: it goes with the last of them.
      auto* hold = new std::shared_ptr<X11ShmImage>(segment);
      QImage image(
          static_cast<uchar*>(segment->Memory()), width, height, width * 4, QImage::Format_RGB32,
          [](void* p) { delete static_cast<std::shared_ptr<X11ShmImage>*>(p); }, hold);
      if (!image.isNull()) {
        segment_ = std::move(segment);
        return image;
      }
      // A null QImage never runs the clean-up function, so the extra share is released by hand.
      delete hold;
    }
  }
  return NewLargeImage(width, height);
}

void PictureSurface::PresentThroughSharedMemory() {
  if (presenter_ || sharedFailed_) return;
  if (QGuiApplication::platformName() != QLatin1String("xcb") ||
      !(presenter_ = X11ShmPresenter::Open())) {
    sharedFailed_ = true;
    return;
  }
  if (image_.isNull()) return;
  QImage next = NewImage(image_.width(), image_.height());
  // NewImage fell back to ordinary memory, so there is nothing to gain from swapping and image_
  // stays.
  if (!segment_) return;
  const PixelView to{reinterpret_cast<uint32_t*>(next.bits()), next.width(), next.height(),
                     next.bytesPerLine() / 4};
  // The const view reads through constBits; the non-const one could detach image_ and copy it
  // first.
  BlockCopy(to, 0, 0, to.width, to.height, std::as_const(*this).Pixels(), 0, 0);
  next.setDevicePixelRatio(image_.devicePixelRatio());
  image_ = std::move(next);
}

bool PictureSurface::SharedMemoryActive() const {
  return !sharedFailed_ && segment_ && !image_.isNull() &&
         image_.constBits() == static_cast<const uchar*>(segment_->Memory());
}

bool PictureSurface::PresentShared() {
  // A copy of the image written through has moved image_ out of the segment: the
  // toolkit's painting shows it then.
  if (!SharedMemoryActive() || !isVisible()) return false;
  QWidget* top = window();
  const QWindow* handle = top->windowHandle();
  if (!handle || !handle->isExposed()) return false;
  const qreal ratio = image_.devicePixelRatio();
  const QPoint at = mapTo(top, QPoint(0, 0));
  // The widget may be rounded up past the image: 67 logical pixels at 1.5 give 101, while the
  // image has 100, so the smaller is put.
  const int w = std::min(image_.width(), static_cast<int>(std::ceil(width() * ratio)));
  const int h = std::min(image_.height(), static_cast<int>(std::ceil(height() * ratio)));
  if (w <= 0 || h <= 0) return false;
  if (!presenter_->Present(*segment_, image_.width(), image_.height(),
                           static_cast<uint32_t>(top->winId()), 0, 0, w, h,
                           static_cast<int>(std::lround(at.x() * ratio)),
                           static_cast<int>(std::lround(at.y() * ratio)))) {
    sharedFailed_ = true;
    return false;
  }
  return true;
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
  // Both ratios are 1 while painting, so one picture pixel lands on one image pixel whatever the
  // screen's scale; source is a value of its own, so the caller's picture keeps its ratio.
  source.setDevicePixelRatio(1.0);
  const qreal ratio = image_.devicePixelRatio();
  image_.setDevicePixelRatio(1.0);
  {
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

void PictureSurface::Refresh() {
  if (PresentShared()) {
    if (onPainted) onPainted();
    return;
  }
  // repaint calls paintEvent before it returns, and that calls onPainted, so it is not called here
  // a second time.
  repaint();
}

void PictureSurface::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  const QRect r = event->rect();
  // The source rectangle is in image pixels: at ratio 1.5 a part at logical x 10, 20 wide, is read
  // from x 15, 30 wide.
  p.drawImage(r, image_, QRectF(r.topLeft() * image_.devicePixelRatio(),
                                r.size() * image_.devicePixelRatio()));
  // Outside the image (a widget larger than its image) shows the back colour.
  const QRect inside(QPoint(0, 0), image_.deviceIndependentSize().toSize());
  if (!inside.contains(r)) {
    const QRegion rest = QRegion(r).subtracted(inside);
    for (const QRect& part : rest) p.fillRect(part, QColor::fromRgb(back_));
  }
  p.end();
  if (onPainted) onPainted();
}

void PictureSurface::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (onMouseDown) onMouseDown(event->button());
}

}  // namespace tessal
