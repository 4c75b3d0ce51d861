/*
 * Drives programs from a test and observes them through command-line X tools. Run is the base of
 * the window, screenshot and root picture helpers: it blocks until a tool ends, and they read the
 * answer from its standard output. Waits on windows and on error text poll, as no events are
 * delivered here. Child and PrivateXvfb own processes that end with them. Failed setup in
 * TessalCopy and Child throws, while a failed query comes back as an empty, zero, -1 or false
 * value that the caller must check.
 */
#include "e2e.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtGui/QPainter>

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <stdexcept>

#include "support/xcb_client.h"

namespace tessal::e2e {

bool HaveDisplay() {
  // A set DISPLAY is not enough: a connection is tried too, since the server named there may be
  // gone.
  const bool have = !qEnvironmentVariableIsEmpty("DISPLAY") && XClient().Connected();
  if (!have && !qEnvironmentVariableIsEmpty("TESSAL_RIG"))
    ADD_FAILURE() << "no X display on " << qgetenv("DISPLAY").toStdString()
                  << ", though scripts/with-rig.sh started one";
  return have;
}

QString TessalExe() {
  const QString exe = qEnvironmentVariable("TESSAL_EXE");
  if (exe.isEmpty()) throw std::runtime_error("TESSAL_EXE is not set (run the tests through ctest)");
  return exe;
}

QString SourcePath(const QString& relative) {
  return qEnvironmentVariable("TESSAL_SOURCE_DIR") + "/" + relative;
}

TessalCopy::TessalCopy() {
  if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
  if (!QFile::copy(TessalExe(), Exe())) throw std::runtime_error("cannot copy tessal");
  // Sets the owner's bits outright, so the copy can be run and replaced whatever mode the built
  // binary has.
  QFile::setPermissions(Exe(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TessalCopy::WriteIni(const QByteArray& bytes) const {
  QFile f(IniPath());
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write Tessal.ini");
}

// A missing file and an empty one both read as empty.
QByteArray TessalCopy::ReadIni() const {
  QFile f(IniPath());
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Child::Child(const QString& program, const QStringList& args, const QProcessEnvironment& env)
    : p_(std::make_unique<QProcess>()) {
  // The test program itself may run offscreen; what it starts runs on the display.
  QProcessEnvironment e = env;
  e.remove("QT_QPA_PLATFORM");
  p_->setProcessEnvironment(e);
  p_->start(program, args);
  if (!p_->waitForStarted(5000)) throw std::runtime_error("cannot start " + program.toStdString());
}

Child::~Child() {
  if (p_->state() != QProcess::NotRunning) {
    // Kills without a polite request first, so the child gets no chance to run its own shutdown
    // code.
    p_->kill();
    p_->waitForFinished(2000);
  }
}

bool Child::WaitForExit(int ms) {
  // waitForFinished() returns false for a process that has already ended, which would look like a
  // time-out.
  if (p_->state() == QProcess::NotRunning) return true;
  return p_->waitForFinished(ms);
}

bool Child::Running() const {
  // QProcess learns of an end (and reads the pipes) only in an event loop or a wait.
  if (p_->state() != QProcess::NotRunning) p_->waitForFinished(0);
  return p_->state() != QProcess::NotRunning;
}

bool Child::StillRunningAfter(int ms) { return !WaitForExit(ms); }

int Child::ExitCode() const {
  if (Running()) return -1;
  // For a crash on Unix, exitCode() holds the signal number: an abort (signal 6) gives 134.
  return Crashed() ? 128 + p_->exitCode() : p_->exitCode();
}

// Running() is called for its side effect of pulling in waiting pipe data. Reading drains
// QProcess's buffer, so the bytes collect in err_ and each call returns the whole text. Decoding
// all of it again keeps a UTF-8 character split between two reads intact.
QString Child::StdErr() {
  Running();
  err_ += p_->readAllStandardError();
  return QString::fromUtf8(err_);
}

QString Child::StdOut() {
  Running();
  out_ += p_->readAllStandardOutput();
  return QString::fromUtf8(out_);
}

QString Child::WaitForStdErr(const QString& text, int ms) {
  QString err;
  WaitUntil([&] {
    err = StdErr();
    return err.contains(text) || !Running();
  }, ms);
  // Reads once more, for text that arrived between the last read and the end of the process.
  return StdErr();
}

// The order of the redirections matters: 3>&1 ties descriptor 3 to the pipe before standard output
// goes to /dev/null. The exec puts the server in the shell's place, so Pid() is the server's own
// and signals reach it.
PrivateXvfb::PrivateXvfb(const QString& screen) {
  // The server writes its display number to descriptor 3, here its standard output.
  p_.start("bash", {"-c", "exec Xvfb -displayfd 3 -screen 0 " + screen +
                              " -noreset -nolisten tcp 3>&1 >/dev/null 2>&1"});
  if (p_.waitForStarted(5000) && p_.waitForReadyRead(10000))
    display_ = ":" + QString::fromLatin1(p_.readAllStandardOutput()).trimmed();
}

PrivateXvfb::~PrivateXvfb() {
  // With no process, processId() is 0, and kill() on 0 would signal the test's whole process
  // group.
  if (p_.state() == QProcess::NotRunning) return;
  ::kill(static_cast<pid_t>(p_.processId()), SIGCONT);
  p_.kill();
  p_.waitForFinished(5000);
}

// A status of -1 covers a failed start, a time-out and a crash alike. After a time-out, whatever
// was printed so far is still returned.
QByteArray Run(const QString& program, const QStringList& args, int ms, int* status) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForStarted(5000)) {
    if (status) *status = -1;
    return {};
  }
  if (!p.waitForFinished(ms)) {
    p.kill();
    p.waitForFinished(1000);
    if (status) *status = -1;
    return p.readAllStandardOutput();
  }
  if (status) *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return p.readAllStandardOutput();
}

QByteArray Xdo(const QStringList& args) { return Run("xdotool", args); }

unsigned long WaitForWindow(const QString& caption, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // xdotool takes the name as a regular expression, so the caption is escaped and anchored: "a.b"
  // must not match "a.b - more" or "axb".
  const QString pattern = "^" + QRegularExpression::escape(caption) + "$";
  // Searches at least once, even when ms is 0.
  do {
    const QByteArray out = Xdo({"search", "--name", pattern}).trimmed();
    if (!out.isEmpty()) return out.split('\n').first().toULong();
    SleepMs(50);
  } while (std::chrono::steady_clock::now() < deadline);
  return 0;
}

unsigned long WaitForWindowOf(qint64 pid, const QString& caption, int ms) {
  const QString pattern = "^" + QRegularExpression::escape(caption) + "$";
  unsigned long id = 0;
  // --all demands both the process and the title; by default xdotool accepts a window that meets
  // either.
  WaitUntil([&] {
    const QByteArray out =
        Xdo({"search", "--all", "--pid", QString::number(pid), "--name", pattern}).trimmed();
    if (!out.isEmpty()) id = out.split('\n').first().toULong();
    return id != 0;
  }, ms);
  return id;
}

QRect WindowGeometry(unsigned long id) {
  const QString out = QString::fromLatin1(Xdo({"getwindowgeometry", "--shell", QString::number(id)}));
  const auto get = [&](const char* key) {
    // Allows a minus sign, as a window may start left of or above the screen. A missing key gives
    // -1.
    const auto m = QRegularExpression(QString("%1=(-?\\d+)").arg(key)).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
  };
  return QRect(get("X"), get("Y"), get("WIDTH"), get("HEIGHT"));
}

bool WaitForWindowManager(int ms) {
  return WaitUntil([] { return Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"); },
                   ms);
}

bool WaitForFocus(unsigned long id, int ms) {
  return WaitUntil([&] { return Xdo({"getwindowfocus", "-f"}).trimmed().toULong() == id; }, ms);
}

bool WaitForWindowGone(const QString& caption, int ms) {
  const QString pattern = "^" + QRegularExpression::escape(caption) + "$";
  return WaitUntil([&] { return Xdo({"search", "--onlyvisible", "--name", pattern}).trimmed().isEmpty(); },
                   ms);
}

bool WaitForViewable(unsigned long id, int ms) {
  return WaitUntil([&] { return Run("xwininfo", {"-id", QString::number(id)}).contains("IsViewable"); },
                   ms);
}

// The condition is asked before the clock, so it runs at least once and again after the last
// sleep. With ms = 50 and a quick check, it is asked at about 0, 20, 40 and 60 ms. A slow check
// can overrun the limit.
bool WaitUntil(const std::function<bool()>& done, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    SleepMs(20);
  }
}

// When the grab fails, the result is a null image.
QImage GrabRoot() {
  return QImage::fromData(Run("import", {"-window", "root", "png:-"}), "PNG")
      .convertToFormat(QImage::Format_RGB32);
}

QImage GrabWindow(unsigned long id) {
  return QImage::fromData(Run("import", {"-window", QString::number(id), "png:-"}), "PNG")
      .convertToFormat(QImage::Format_RGB32);
}

void SetRootPicture(const QImage& picture) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/root.png";
  picture.save(file, "PNG");
  // display -window root sets the root background and exits.
  Run("display", {"-window", "root", file}, 20000);
}

// Hue steps by 37 per column and 91 per row, so neighbouring tiles differ: the tile at x = 80, y =
// 40 gets 2 * 37 + 91 = 165.
QImage PatternImage(int width, int height) {
  QImage img(width, height, QImage::Format_RGB32);
  QPainter p(&img);
  const int tile = 40;
  for (int y = 0; y < height; y += tile)
    for (int x = 0; x < width; x += tile)
      p.fillRect(x, y, tile, tile, QColor::fromHsv((x / tile * 37 + y / tile * 91) % 360, 200, 230));
  p.setPen(QPen(Qt::black, 6));
  p.drawLine(0, 0, width, height);
  p.end();
  return img;
}

void SleepMs(int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }

}  // namespace tessal::e2e
