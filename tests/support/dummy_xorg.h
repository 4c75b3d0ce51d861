#pragma once
// Xorg with the dummy video driver on a display of its own, made $DISPLAY while it lives
// (the display of the run comes back after). Only root may start it here. Unlike Xvfb it
// runs the server's own screen saver, and its outputs DUMMY0, DUMMY1... are RandR outputs
// with a CRTC each: programs that read outputs rather than monitors (Wine) see every one.

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QRect>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <vector>

namespace tessal::e2e {

class DummyXorg {
 public:
  DummyXorg();
  ~DummyXorg();
  DummyXorg(const DummyXorg&) = delete;
  DummyXorg& operator=(const DummyXorg&) = delete;
  bool Ok() const { return !name_.isEmpty(); }
  QString Name() const { return name_; }
  // Lights DUMMY0, DUMMY1... on these rectangles of the screen (a mode of each size made
  // first), outputs[primary] the primary one; true when xrandr took it all.
  bool SetOutputs(const std::vector<QRect>& outputs, size_t primary = 0);

 private:
  QTemporaryDir dir_;
  QProcess server_;
  QString name_;
  QByteArray previous_;
  QSet<QString> modes_;  // the modes made so far, and "OUTPUT MODE" for those added
};

}  // namespace tessal::e2e
