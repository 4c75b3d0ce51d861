#pragma once
// A picture surface: a control that keeps a persistent off-screen image of its own size.
// Drawing goes into the image (through Pixels() or Painter-style calls); the screen
// shows the image only when the surface is refreshed or repainted, so a frame composed
// in the image appears whole, never half drawn.

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

#include "core/pixels/block_copy.h"

namespace tessal {

class X11ShmImage;
class X11ShmPresenter;

class PictureSurface : public QWidget {
  Q_OBJECT
 public:
  explicit PictureSurface(QWidget* parent = nullptr);

  // Sizes the persistent image to width x height device pixels (the widget follows, in
  // its own logical pixels). What fits of the old image is kept; the rest takes the
  // back colour.
  void SetPixelSize(int width, int height);
  int PixelWidth() const { return image_.width(); }
  int PixelHeight() const { return image_.height(); }

  // The back colour (0xRRGGBB); Clear() fills the image with it.
  void SetBackColor(QRgb color) { back_ = color; }
  QRgb BackColor() const { return back_; }
  void Clear();

  // The persistent image (Format_RGB32) and the same memory as a pixel view.
  const QImage& Image() const { return image_; }
  QImage& Image() { return image_; }
  PixelView Pixels();
  ConstPixelView Pixels() const;

  // Makes `picture` the surface's picture: the image is cleared to the back colour and
  // the picture drawn at its top left, pixel for pixel (not scaled).
  void SetPicture(const QImage& picture);

  // Draws a one-pixel line from (x1, y1) to (x2, y2) into the image.
  void DrawLine(int x1, int y1, int x2, int y2, QRgb color);

  // Puts the image on the screen now: a synchronous repaint, or with frames through
  // shared memory one put of the image to the window, back once the server has read it.
  void Refresh();

  // From now on the image lives in memory shared with the X server, where the platform
  // is X11 and the server offers that: Refresh() then shows it without the toolkit's copy
  // into its backing store. Elsewhere, and once anything about it fails, the toolkit's
  // painting stays. Image() and Pixels() keep working either way.
  void PresentThroughSharedMemory();
  // The image is in shared memory and Refresh() still puts it that way.
  bool SharedMemoryActive() const;

  // Called on every mouse button press on the surface.
  std::function<void(Qt::MouseButton)> onMouseDown;
  // Called after each paint of the surface (the image has gone to the window).
  std::function<void()> onPainted;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QImage NewImage(int width, int height);
  bool PresentShared();

  QImage image_;
  QRgb back_ = 0xFFFFFF;
  std::shared_ptr<X11ShmPresenter> presenter_;
  // The segment image_ was made in (each copy of the image holds it too).
  std::shared_ptr<X11ShmImage> segment_;
  bool sharedFailed_ = false;
};

}  // namespace tessal
