// The saver with swayidle and swaylock as the README sets them up, and over a lock
// screen that holds the keyboard.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include "support/e2e.h"
#include "support/headless_sway.h"
#include "support/ring_survey.h"

namespace tessal::e2e {
namespace {

constexpr QSize kSize(800, 600);

bool HaveIdleAndLock() {
  return !QStandardPaths::findExecutable("swayidle").isEmpty() &&
         !QStandardPaths::findExecutable("swaylock").isEmpty();
}

// swaylock -f returns once the session is locked; the lock lives on until sway goes.
bool Lock(const HeadlessSway& sway) {
  QProcessEnvironment env = sway.Environment();
  env.insert("HOME", sway.Runtime());
  Child lock("swaylock", {"-f", "-c", "000000"}, env);
  return lock.WaitForExit(15000) && lock.ExitCode() == 0;
}

// The swayidle line of the README's sway set-up, continuation lines joined, without its
// `exec`.
QString ReadmeSwayidleLine() {
  QFile f(SourcePath("README.md"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QString text = QString::fromUtf8(f.readAll());
  const qsizetype at = text.indexOf("exec swayidle");
  if (at < 0) return {};
  QString line;
  for (const QString& part : text.mid(at).split('\n')) {
    QString p = part.trimmed();
    const bool more = p.endsWith('\\');
    if (more) p.chop(1);
    line += p + ' ';
    if (!more) break;
  }
  return line.trimmed().mid(QString("exec ").size());
}

class WaylandIdleE2E : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveSway()) GTEST_SKIP() << "sway, grim or wtype is not installed";
    if (!HaveIdleAndLock()) GTEST_SKIP() << "swayidle or swaylock is not installed";
  }
  TessalCopy copy_;
};

// A lock screen holds the keyboard: the saver says so in one line and does not start.
TEST_F(WaylandIdleE2E, OverALockScreenTheSaverDoesNotStart) {
  HeadlessSway sway(kSize, CoordinateImage(kSize.width(), kSize.height()));
  ASSERT_TRUE(sway.Ok());
  // A keyboard for the seat (the key it types at the end goes to the lock).
  auto keyboard = sway.Start("wtype", {"-s", "60000", "x"});
  ASSERT_TRUE(WaitFor([&] { return sway.Msg({"-t", "get_seats"}).contains("virtual_keyboard"); },
                      10000));
  ASSERT_TRUE(Lock(sway));
  auto saver = sway.Start(copy_.Exe(), {"/s"});
  ASSERT_TRUE(saver->WaitForExit(20000)) << "the saver runs over the lock";
  EXPECT_EQ(saver->ExitCode(), 1);
  const QString err = saver->StdErr();
  EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
  EXPECT_TRUE(err.contains("keyboard")) << err.toStdString();
}

// The README's line with its timeouts cut from minutes to seconds (600 s: 2 s): the saver
// starts first, the lock after it while it still runs (a swayidle that waited for the
// saver to end would hold the lock back), and a key ends the saver.
TEST_F(WaylandIdleE2E, TheReadmesSwayidleLineStartsTheSaverAndLocksWhileItRuns) {
  const QString readme = ReadmeSwayidleLine();
  ASSERT_TRUE(readme.startsWith("swayidle")) << readme.toStdString();
  QString line = readme;
  const QRegularExpression timeout("timeout (\\d+)");
  for (auto m = timeout.match(line); m.hasMatch(); m = timeout.match(line, m.capturedStart() + 1))
    line.replace(m.capturedStart(), m.capturedLength(),
                 QString("timeout %1").arg(std::max(1, m.captured(1).toInt() / 300)));
  ASSERT_NE(line, readme) << "no timeouts in " << readme.toStdString();

  HeadlessSway sway(kSize, CoordinateImage(kSize.width(), kSize.height()));
  ASSERT_TRUE(sway.Ok());
  const QImage desk = sway.Grim().convertToFormat(QImage::Format_RGB32);
  // `tessal` and `swaylock` as the line names them, each noting when it starts (tessal
  // its process id, which stays across the exec).
  QTemporaryDir bin;
  ASSERT_TRUE(bin.isValid());
  const QString started = bin.path() + "/saver", locked = bin.path() + "/locked";
  auto shim = [&](const QString& name, const QString& body) {
    QFile f(bin.path() + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  };
  shim("tessal", "echo $$ > '" + started + "'\nexec '" + copy_.Exe() + "' \"$@\"");
  shim("swaylock", "touch '" + locked + "'\nexec '" + QStandardPaths::findExecutable("swaylock") +
                       "' \"$@\"");
  QProcessEnvironment env = sway.Environment();
  env.insert("PATH", bin.path() + ":" + env.value("PATH"));
  env.insert("HOME", sway.Runtime());
  Child idle("sh", {"-c", "exec " + line}, env);

  ASSERT_TRUE(WaitFor([&] { return QFile::exists(started); }, 20000)) << idle.StdErr().toStdString();
  ASSERT_TRUE(WaitFor([&] { return QFile::exists(locked); }, 20000))
      << "the lock never came: " << line.toStdString();
  QFile pidFile(started);
  ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
  const QString pid = QString::fromLatin1(pidFile.readAll()).trimmed();
  EXPECT_TRUE(QDir("/proc/" + pid).exists()) << "the saver had ended before the lock";
  EXPECT_LT(SameFraction(sway.Grim().convertToFormat(QImage::Format_RGB32), desk), 0.95)
      << "the saver did not cover the output";

  // The first key ends the saver.
  ASSERT_EQ(sway.Type({"x"}), 0);
  EXPECT_TRUE(WaitFor([&] { return !QDir("/proc/" + pid).exists(); }, 10000));
}

}  // namespace
}  // namespace tessal::e2e
