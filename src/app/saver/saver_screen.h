#pragma once
// What the saver window learns of the primary screen, and the photograph of the
// desktop: the real screen in the program, a scripted one in tests.

#include <QtCore/QRect>
#include <QtGui/QImage>

namespace tessal {

class SaverScreen {
 public:
  virtual ~SaverScreen() = default;
  // The screen's rectangle in the desktop, in logical (widget) pixels.
  virtual QRect Geometry() const = 0;
  // Device pixels per logical pixel.
  virtual double DevicePixelRatio() const = 0;
  // Logical dots per inch; the twips per pixel follow from it (1440 per inch).
  virtual double LogicalDpiX() const = 0;
  virtual double LogicalDpiY() const = 0;
  // Refresh rate in Hz (0 when unknown).
  virtual double RefreshRate() const = 0;
  // The desktop as it is now, width x height device pixels from the screen's top left;
  // a null image when it cannot be photographed.
  virtual QImage Photograph(int width, int height) = 0;
};

// The primary screen through Qt: the photograph is a grab of the root window, taken
// while no window of ours is mapped.
class QtSaverScreen final : public SaverScreen {
 public:
  QRect Geometry() const override;
  double DevicePixelRatio() const override;
  double LogicalDpiX() const override;
  double LogicalDpiY() const override;
  double RefreshRate() const override;
  QImage Photograph(int width, int height) override;
};

}  // namespace tessal
