#pragma once
// A picture surface: a control that keeps a persistent off-screen image of its own size.
// Drawing goes into the image (through Pixels() or Painter-style calls); the screen
// shows the image only when the surface is refreshed or repainted, so a frame composed
// in the image appears whole, never half drawn.

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>

#include "forms/block_copy.h"

namespace tessal {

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

  // Puts the image on the screen now (a synchronous repaint).
  void Refresh();

  // Called on every mouse button press on the surface.
  std::function<void(Qt::MouseButton)> onMouseDown;
  // Called after each paint of the surface (the image has gone to the window).
  std::function<void()> onPainted;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QImage image_;
  QRgb back_ = 0xFFFFFF;
};

}  // namespace tessal
