/*
 * Starts Xvfb, reads the display number it reports and points DISPLAY at it. The destructor
 * restores the old value before it stops the server. The variable belongs to the whole process, so
 * nested displays must end in the reverse order of their start.
 */
#include "own_display.h"

#include <QtCore/QElapsedTimer>

#include "e2e.h"

namespace tessal::e2e {

OwnDisplay::OwnDisplay(const QString& size, const QStringList& extra)
    : server_(std::make_unique<QProcess>()) {
  // qgetenv gives an empty value for both an unset and an empty DISPLAY; the flag tells them
  // apart.
  hadPrevious_ = qEnvironmentVariableIsSet("DISPLAY");
  previous_ = qgetenv("DISPLAY");
  // -displayfd 1: Xvfb writes the number it took to standard output once it listens.
  server_->start("Xvfb", QStringList{"-displayfd", "1", "-screen", "0", size + "x24", "-noreset",
                                     "-nolisten", "tcp"} + extra);
  if (!server_->waitForStarted(5000)) return;
  QByteArray out;
  QElapsedTimer t;
  t.start();
  // The number may come in pieces, and only the newline shows it is complete.
  while (!out.contains('\n') && t.elapsed() < 10000 && server_->state() == QProcess::Running) {
    server_->waitForReadyRead(200);
    out += server_->readAllStandardOutput();
  }
  const QByteArray number = out.trimmed();
  if (number.isEmpty()) return;
  name_ = ":" + QString::fromLatin1(number);
  qputenv("DISPLAY", name_.toLatin1());
}

OwnDisplay::~OwnDisplay() {
  if (hadPrevious_)
    qputenv("DISPLAY", previous_);
  else
    qunsetenv("DISPLAY");
  if (server_->state() != QProcess::NotRunning) {
    server_->terminate();
    if (!server_->waitForFinished(3000)) {
      server_->kill();
      server_->waitForFinished(2000);
    }
  }
}

bool Xrandr(const QStringList& args) {
  int status = -1;
  Run("xrandr", args, 10000, &status);
  return status == 0;
}

}  // namespace tessal::e2e
