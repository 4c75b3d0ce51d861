#pragma once
// A headless sway for the Wayland tests: software rendering, no input devices, run as
// nobody (sway refuses root) with a runtime folder of its own; wallpapers, grim
// screenshots, swaymsg, and the environment its clients need (no X display in it).

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <memory>

#include "support/e2e.h"

namespace tessal::e2e {

// Whether sway, grim and setpriv are installed (the tests skip otherwise).
bool HaveSway();

// Until `done()` is true (true) or `ms` have passed (false), looking every 50 ms.
template <typename Done>
bool WaitFor(Done done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    SleepMs(50);
  }
  return true;
}

class HeadlessSway {
 public:
  // One output, HEADLESS-1, of `size` showing `wallpaper` (drawn 1:1); `config`: more
  // lines for sway's configuration (key bindings, say).
  HeadlessSway(QSize size, const QImage& wallpaper, const QString& config = {});
  ~HeadlessSway();
  HeadlessSway(const HeadlessSway&) = delete;
  HeadlessSway& operator=(const HeadlessSway&) = delete;

  // The compositor runs and answers.
  bool Ok() const { return ok_; }
  // For the compositor's clients: its runtime folder, socket and IPC socket; no DISPLAY.
  QProcessEnvironment Environment() const;
  // The runtime folder (nobody's: what sway runs may write there).
  QString Runtime() const { return runtime_; }
  // swaymsg with these arguments; its output (the status to *status).
  QByteArray Msg(const QStringList& args, int* status = nullptr) const;
  // Another output HEADLESS-N of `size` device pixels at `position`, with that scale,
  // showing `wallpaper` (once it is on the screen, when `waitShown`); its name, empty on
  // failure.
  QString AddOutput(QSize size, QPoint position, const QImage& wallpaper, bool waitShown = true,
                    int scale = 1);
  // Shows `wallpaper` on the named output (and waits for it, when `waitShown`).
  bool SetWallpaper(const QString& output, const QImage& wallpaper, bool waitShown = true);
  // A screenshot of one output (all outputs when empty).
  QImage Grim(const QString& output = {}) const;
  // A client started in the compositor's environment.
  std::unique_ptr<Child> Start(const QString& program, const QStringList& args) const;
  // wtype with these arguments (keys through a virtual keyboard, the seat's only one,
  // which comes and goes with it); its status.
  int Type(const QStringList& args) const;

 private:
  QString WallpaperFile(const QImage& wallpaper);

  QTemporaryDir dir_;
  QString runtime_, socket_, ipc_;
  std::unique_ptr<Child> sway_;
  int wallpapers_ = 0;
  int outputs_ = 1;
  bool ok_ = false;
};

}  // namespace tessal::e2e
