#pragma once
// An X server of the test's own (Xvfb at a size it chooses, on a display number Xvfb
// picks), made this process's $DISPLAY while it lives, so what the test starts and
// looks at goes there; the display of the run comes back after.

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace tessal::e2e {

class OwnDisplay {
 public:
  // `size` as "3200x1080"; `extra` goes on Xvfb's command line ("-extension", "RANDR").
  explicit OwnDisplay(const QString& size, const QStringList& extra = {});
  ~OwnDisplay();
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;
  bool Ok() const { return !name_.isEmpty(); }
  QString Name() const { return name_; }

 private:
  std::unique_ptr<QProcess> server_;
  QString name_;
  QByteArray previous_;
  bool hadPrevious_ = false;
};

// xrandr with these arguments on the current display; true when it succeeded.
bool Xrandr(const QStringList& args);

}  // namespace tessal::e2e
