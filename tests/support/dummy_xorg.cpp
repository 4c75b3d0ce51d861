#include "dummy_xorg.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>

#include <unistd.h>

#include "e2e.h"
#include "own_display.h"

namespace tessal::e2e {

DummyXorg::DummyXorg() {
  if (::geteuid() != 0 || QStandardPaths::findExecutable("Xorg").isEmpty()) return;
  QFile conf(dir_.path() + "/xorg.conf");
  if (!conf.open(QIODevice::WriteOnly)) return;
  // 32 MB of video memory hold a screen of two full-HD monitors side by side.
  conf.write(R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 32768
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 1024 768
  EndSubSection
EndSection
)");
  conf.close();
  previous_ = qgetenv("DISPLAY");
  // -displayfd 1: the number it took comes on standard output once it listens.
  server_.start("Xorg", {"-displayfd", "1", "-config", conf.fileName(), "-configdir",
                         dir_.path() + "/none", "-logfile", dir_.path() + "/Xorg.log", "-noreset",
                         "-nolisten", "tcp", "-keeptty", "-novtswitch"});
  if (!server_.waitForStarted(5000)) return;
  QByteArray out;
  QElapsedTimer t;
  t.start();
  while (!out.contains('\n') && t.elapsed() < 20000 && server_.state() == QProcess::Running) {
    server_.waitForReadyRead(200);
    out += server_.readAllStandardOutput();
  }
  if (out.trimmed().isEmpty()) return;
  name_ = ":" + QString::fromLatin1(out.trimmed());
  qputenv("DISPLAY", name_.toLatin1());
}

DummyXorg::~DummyXorg() {
  if (!name_.isEmpty()) qputenv("DISPLAY", previous_);
  if (server_.state() != QProcess::NotRunning) {
    server_.terminate();
    if (!server_.waitForFinished(5000)) server_.kill();
    server_.waitForFinished(2000);
  }
}

bool DummyXorg::SetOutputs(const std::vector<QRect>& outputs, size_t primary) {
  QStringList set;
  for (size_t i = 0; i < outputs.size(); ++i) {
    const QRect& r = outputs[i];
    const QString mode = QString("%1x%2_test").arg(r.width()).arg(r.height());
    if (!modes_.contains(mode)) {
      // Blanking that makes about 60 frames a second.
      const int htotal = r.width() + 160, vtotal = r.height() + 40;
      const QString clock = QString::number(60.0 * htotal * vtotal / 1e6, 'f', 2);
      if (!Xrandr({"--newmode", mode, clock, QString::number(r.width()), QString::number(r.width() + 48),
                   QString::number(r.width() + 80), QString::number(htotal), QString::number(r.height()),
                   QString::number(r.height() + 3), QString::number(r.height() + 8),
                   QString::number(vtotal), "-hsync", "+vsync"}))
        return false;
      modes_.insert(mode);
    }
    const QString output = QString("DUMMY%1").arg(i);
    if (!modes_.contains(output + " " + mode) && !Xrandr({"--addmode", output, mode})) return false;
    modes_.insert(output + " " + mode);
    set << "--output" << output << "--mode" << mode << "--pos" << QString("%1x%2").arg(r.x()).arg(r.y());
    if (i == primary) set << "--primary";
  }
  // The driver counts an output connected once it has a mode, but the server learns that
  // only when a client probes the outputs: until then Wine, which does not probe, sees
  // only DUMMY0.
  return Xrandr(set) && Xrandr({"--query"});
}

}  // namespace tessal::e2e
