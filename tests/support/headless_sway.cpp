/*
 * Starts sway as user 65534 on a temporary runtime folder, finds its Wayland and IPC sockets there
 * and probes it with swaymsg. Commands, screenshots and key presses then go through short-lived
 * swaymsg, grim and wtype processes, whose environment is built from those sockets. Wallpapers
 * reach sway as PNG files in the runtime folder, and one counts as shown when a grim screenshot
 * equals it pixel by pixel.
 */
#include "support/headless_sway.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>

#include <unistd.h>

namespace tessal::e2e {

namespace {
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
}  // namespace

bool HaveSway() {
  for (const char* tool : {"sway", "swaymsg", "swaybg", "grim", "wtype", "setpriv"})
    if (QStandardPaths::findExecutable(tool).isEmpty()) return false;
  return true;
}

HeadlessSway::HeadlessSway(QSize size, const QImage& wallpaper, const QString& extra) {
  if (!dir_.isValid()) return;
  // A runtime folder that belongs to nobody, mode 700 as the protocol wants it.
  runtime_ = dir_.path() + "/runtime";
  // Giving a folder to another user takes root's rights, so an unprivileged run stops here with
  // ok_ still false and no compositor started.
  if (!QDir().mkdir(runtime_) || chown(runtime_.toLocal8Bit().constData(), kNobody, kNogroup) != 0)
    return;
  QFile::setPermissions(runtime_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // QTemporaryDir makes its folder for the owner alone. Others need the execute bit on it, or user
  // 65534 could not pass through to the runtime folder inside.
  QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ExeOther | QFile::ReadOther);
  const QString picture = WallpaperFile(wallpaper);
  const QString config = runtime_ + "/config";
  {
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(QString("xwayland disable\n"
                    "output HEADLESS-1 mode %1x%2 position 0 0 bg %3 center\n")
                .arg(size.width())
                .arg(size.height())
                .arg(picture)
                .toUtf8() +
            extra.toUtf8());
  }
  chown(config.toLocal8Bit().constData(), kNobody, kNogroup);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.insert("XDG_RUNTIME_DIR", runtime_);
  env.insert("WLR_BACKENDS", "headless");
  env.insert("WLR_RENDERER", "pixman");
  env.insert("WLR_LIBINPUT_NO_DEVICES", "1");
  env.insert("HOME", runtime_);
  sway_ = std::make_unique<Child>(
      "setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "sway", "-c", config},
      env);
  // The compositor is up when its socket and its IPC socket are there and it answers.
  QElapsedTimer t;
  t.start();
  // The Running() check ends the wait early when sway exits at start, instead of using up the 15
  // s.
  while (t.elapsed() < 15000 && sway_->Running()) {
    // Sockets are system files to QDir, so a filter for plain files would not list them.
    const QStringList wl = QDir(runtime_).entryList({"wayland-*"}, QDir::System);
    const QStringList ipc = QDir(runtime_).entryList({"sway-ipc.*.sock"}, QDir::System);
    for (const QString& s : wl)
      if (!s.endsWith(".lock")) socket_ = s;
    if (!socket_.isEmpty() && !ipc.isEmpty()) {
      ipc_ = runtime_ + "/" + ipc.first();
      int status = -1;
      // Msg reads socket_ and ipc_, so both must be set before this probe. The probe is needed
      // because a socket file can exist before sway answers on it.
      Msg({"-t", "get_outputs"}, &status);
      if (status == 0) break;
    }
    SleepMs(50);
  }
  ok_ = sway_->Running() && !socket_.isEmpty() && !ipc_.isEmpty();
  // The wallpaper is drawn by a client of its own: wait until it is on the screen.
  if (ok_) {
    // QImage compares the format as well as the pixels, so both sides are brought to RGB32 first.
    const QImage want = QImage(picture).convertToFormat(QImage::Format_RGB32);
    t.restart();
    while (t.elapsed() < 10000 && Grim("HEADLESS-1").convertToFormat(QImage::Format_RGB32) != want)
      SleepMs(100);
  }
}

HeadlessSway::~HeadlessSway() {
  // sway_ is null when the constructor returned early. Members are destroyed in reverse order
  // after this body, so the Child goes before dir_ deletes the folder.
  if (sway_ && sway_->Running()) {
    sway_->Process().terminate();
    sway_->WaitForExit(5000);
  }
}

// Each call takes a new number (wallpaper-1.png, then wallpaper-2.png), so a picture that sway may
// still be reading is not overwritten.
QString HeadlessSway::WallpaperFile(const QImage& wallpaper) {
  const QString path = QString("%1/wallpaper-%2.png").arg(runtime_).arg(++wallpapers_);
  wallpaper.save(path);
  chown(path.toLocal8Bit().constData(), kNobody, kNogroup);
  return path;
}

QProcessEnvironment HeadlessSway::Environment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  // The test program's main() may have set this to offscreen, and a Qt client that inherited it
  // would open no window on sway.
  env.remove("QT_QPA_PLATFORM");
  env.insert("XDG_RUNTIME_DIR", runtime_);
  env.insert("WAYLAND_DISPLAY", socket_);
  env.insert("SWAYSOCK", ipc_);
  return env;
}

QByteArray HeadlessSway::Msg(const QStringList& args, int* status) const {
  QProcess p;
  p.setProcessEnvironment(Environment());
  p.start("swaymsg", QStringList{"-s", ipc_} + args);
  p.waitForFinished(10000);
  if (status) *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return p.readAllStandardOutput();
}

QString HeadlessSway::AddOutput(QSize size, QPoint position, const QImage& wallpaper,
                                bool waitShown, int scale) {
  int status = -1;
  Msg({"create_output"}, &status);
  if (status != 0) return {};
  // outputs_ starts at 1 for the output sway begins with, so the first one added is HEADLESS-2.
  // The counter moves only after create_output succeeded, which keeps it level with sway's own
  // numbering.
  const QString name = QString("HEADLESS-%1").arg(++outputs_);
  Msg({"output", name, "mode", QString("%1x%2").arg(size.width()).arg(size.height()), "position",
       QString::number(position.x()), QString::number(position.y()), "scale",
       QString::number(scale)},
      &status);
  if (status != 0 || !SetWallpaper(name, wallpaper, waitShown)) return {};
  return name;
}

bool HeadlessSway::SetWallpaper(const QString& output, const QImage& wallpaper, bool waitShown) {
  const QString picture = WallpaperFile(wallpaper);
  int status = -1;
  Msg({"output", output, "bg", picture, "center"}, &status);
  if (status != 0) return false;
  // Without the wait, true means only that sway accepted the command, not that the picture is on
  // the screen.
  if (!waitShown) return true;
  const QImage want = QImage(picture).convertToFormat(QImage::Format_RGB32);
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 10000) {
    if (Grim(output).convertToFormat(QImage::Format_RGB32) == want) return true;
    SleepMs(100);
  }
  return false;
}

QImage HeadlessSway::Grim(const QString& output) const {
  const QString file = dir_.path() + "/grim.png";
  // Were the last screenshot left in place, a failing grim would hand it out again; with the file
  // gone the result is a null image.
  QFile::remove(file);
  QProcess p;
  p.setProcessEnvironment(Environment());
  QStringList args;
  if (!output.isEmpty()) args << "-o" << output;
  p.start("grim", args << file);
  p.waitForFinished(10000);
  return QImage(file);
}

std::unique_ptr<Child> HeadlessSway::Start(const QString& program, const QStringList& args) const {
  return std::make_unique<Child>(program, args, Environment());
}

int HeadlessSway::Type(const QStringList& args) const {
  QProcess p;
  p.setProcessEnvironment(Environment());
  // The virtual keyboard is the seat's only one: clients hear of it and take it up
  // before the first key comes.
  p.start("wtype", QStringList{"-s", "300"} + args);
  p.waitForFinished(10000);
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

}  // namespace tessal::e2e
