#pragma once
// What the saver window learns of the screen it covers and its monitors, and the
// photograph of the desktop: the real screen in the program, a scripted one in tests.

#include <QtCore/QRect>
#include <QtGui/QImage>

#include <memory>
#include <vector>

#include "core/wave/monitor_layout.h"

namespace tessal {

class SaverScreen {
 public:
  virtual ~SaverScreen() = default;
  // The rectangle the saver covers (the whole X screen), in logical (widget) pixels.
  virtual QRect Geometry() const = 0;
  // The monitors in device pixels from the covered rectangle's top left; empty when the
  // screen is all one monitor.
  virtual std::vector<Monitor> Monitors() const { return {}; }
  // True once after the monitors may have changed (a monitor added, removed or moved).
  virtual bool MonitorsChanged() { return false; }
  // Device pixels per logical pixel.
  virtual double DevicePixelRatio() const = 0;
  // Logical dots per inch; the twips per pixel follow from it (1440 per inch).
  virtual double LogicalDpiX() const = 0;
  virtual double LogicalDpiY() const = 0;
  // Refresh rate in Hz of the primary monitor (0 when unknown).
  virtual double RefreshRate() const = 0;
  // The desktop as it is now, width x height device pixels from the screen's top left;
  // a null image when it cannot be photographed.
  virtual QImage Photograph(int width, int height) = 0;
};

class X11MonitorWatch;

// The X screen through Qt and xcb: the photograph is a grab of the root window, taken
// while no window of ours is mapped; dots per inch and refresh come from the primary
// monitor.
class QtSaverScreen final : public SaverScreen {
 public:
  QtSaverScreen();
  ~QtSaverScreen() override;
  QRect Geometry() const override;
  std::vector<Monitor> Monitors() const override;
  bool MonitorsChanged() override;
  double DevicePixelRatio() const override;
  double LogicalDpiX() const override;
  double LogicalDpiY() const override;
  double RefreshRate() const override;
  QImage Photograph(int width, int height) override;

 private:
  std::unique_ptr<X11MonitorWatch> watch_;  // null off X11
};

}  // namespace tessal
