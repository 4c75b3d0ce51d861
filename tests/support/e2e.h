#pragma once
// Helpers for end-to-end tests: the real tessal binary on the X display of the test
// run (Xvfb, started by scripts/test.sh), driven with xdotool, seen through screenshots.

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <functional>
#include <memory>
#include <string>

namespace tessal::e2e {

// True when an X display is reachable; e2e tests GTEST_SKIP() otherwise. Under
// scripts/with-rig.sh (as in `make test`) a missing display also fails the test: the
// rig promised one.
bool HaveDisplay();

// The tessal binary of this build.
QString TessalExe();
// A source-tree path ("tests/e2e/..." -> absolute).
QString SourcePath(const QString& relative);

// A private folder holding a copy of tessal, so its settings file (beside the
// executable) belongs to this test alone.
class TessalCopy {
 public:
  TessalCopy();
  QString Dir() const { return dir_.path(); }
  QString Exe() const { return dir_.path() + "/tessal"; }
  QString IniPath() const { return dir_.path() + "/Tessal.ini"; }
  // Writes Tessal.ini with these exact bytes.
  void WriteIni(const QByteArray& bytes) const;
  QByteArray ReadIni() const;

 private:
  QTemporaryDir dir_;
};

// A started child process that is killed when this goes out of scope.
class Child {
 public:
  Child(const QString& program, const QStringList& args,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
  ~Child();
  QProcess& Process() { return *p_; }
  qint64 Pid() const { return p_->processId(); }
  // Waits for the process to end; false on time-out.
  bool WaitForExit(int ms);
  // Whether it runs now: an end that has happened but not yet been read is taken in
  // first (without it an aborted child still counted as running).
  bool Running() const;
  // True when it is still running after `ms` (for "keeps running" claims).
  bool StillRunningAfter(int ms);
  // The exit status as a shell gives it: the code, 128 + the signal when it died of
  // one, -1 while it runs.
  int ExitCode() const;
  bool Crashed() const { return p_->exitStatus() == QProcess::CrashExit; }
  // What it has written so far; anything waiting in the pipe is read first.
  QString StdErr();
  QString StdOut();
  // Waits until standard error holds `text` or the process ends (at most `ms`), then
  // returns all of standard error.
  QString WaitForStdErr(const QString& text, int ms);

 private:
  std::unique_ptr<QProcess> p_;
  QByteArray err_, out_;
};

// An X server of the test's own (a screen such as "1280x720x8"), for what the shared
// display must not go through: other visuals, a server stopped with SIGSTOP. Killed
// (after a SIGCONT) with this object; Display() is empty when it did not start.
class PrivateXvfb {
 public:
  explicit PrivateXvfb(const QString& screen);
  ~PrivateXvfb();
  QString Display() const { return display_; }
  qint64 Pid() const { return p_.processId(); }

 private:
  QProcess p_;
  QString display_;
};

// Runs a command to its end (at most `ms`), returning its standard output; the exit
// code goes to *status when given.
QByteArray Run(const QString& program, const QStringList& args, int ms = 10000,
               int* status = nullptr);

// xdotool with these arguments (its output).
QByteArray Xdo(const QStringList& args);

// The X window id of a window whose title is exactly `caption`, 0 if none appears
// within `ms`.
unsigned long WaitForWindow(const QString& caption, int ms);
// The same, for a window of this process only (its _NET_WM_PID): a window of an
// earlier run that the server has not yet taken away is not it.
unsigned long WaitForWindowOf(qint64 pid, const QString& caption, int ms);
// A window's rectangle on the screen (xdotool's; under a window manager its frame's corner).
QRect WindowGeometry(unsigned long id);
// Waits until the X input focus is on this window; false on time-out.
bool WaitForFocus(unsigned long id, int ms);
// Waits until no viewable window has this exact title; false on time-out.
bool WaitForWindowGone(const QString& caption, int ms);
// Waits until the window is viewable (mapped, and its parents too); false on time-out.
bool WaitForViewable(unsigned long id, int ms);

// Waits until a window manager has named its check window on the root; false on time-out.
bool WaitForWindowManager(int ms);

// Asks `done` every 20 ms until it says yes (true) or `ms` have gone (false).
bool WaitUntil(const std::function<bool()>& done, int ms);

// The root window as an image (ImageMagick's import).
QImage GrabRoot();
// A window's contents (import -window ID).
QImage GrabWindow(unsigned long id);

// Paints the root window with this picture (the "desktop" the saver photographs).
void SetRootPicture(const QImage& picture);

// A patterned desktop of the given size: coloured tiles with a diagonal stripe, so
// both position and shift are visible.
QImage PatternImage(int width, int height);

// Sleeps while letting nothing else run.
void SleepMs(int ms);

}  // namespace tessal::e2e
