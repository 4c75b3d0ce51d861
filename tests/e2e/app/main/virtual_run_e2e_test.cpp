// `make run` on a machine without a display: scripts/virtual-run.sh runs the program on
// a virtual display of its own, saves two screenshots and ends it as a user would, in
// the saver and in the settings dialog alike.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include "support/e2e.h"

namespace tessal::e2e {
namespace {

TEST(VirtualRun, EachModeRunsShowsAndEnds) {
  for (const QString mode : {"/s", "/c"}) {
    SCOPED_TRACE(mode.toStdString());
    const TessalCopy copy;
    QTemporaryDir out;
    // A runtime folder of the session's own (as mktemp makes them) stays the session's.
    QTemporaryDir runtime(QDir::tempPath() + "/tmp.XXXXXX");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    Child run(SourcePath("scripts/virtual-run.sh"), {copy.Exe(), out.path(), mode}, env);
    ASSERT_TRUE(run.WaitForExit(60000));
    EXPECT_EQ(run.ExitCode(), 0) << run.StdErr().toStdString();
    EXPECT_TRUE(QDir(runtime.path()).exists());
    const QImage desktop(out.path() + "/desktop.png");
    const QImage shot(out.path() + "/screenshot-2.png");
    ASSERT_EQ(shot.size(), QSize(1280, 720));
    // The program was on the screen: the dialog over the desktop, or its waves moving it.
    EXPECT_NE(shot.convertToFormat(QImage::Format_RGB32),
              desktop.convertToFormat(QImage::Format_RGB32));
  }
}

}  // namespace
}  // namespace tessal::e2e
