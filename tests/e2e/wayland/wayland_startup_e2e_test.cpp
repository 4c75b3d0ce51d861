/*
 * Runs the saver program as a child process on Wayland displays and judges it from outside, by its
 * exit status, its stderr and the compositor's window tree. The first two tests build the child's
 * environment by hand around a private runtime folder, so the session that runs the tests cannot
 * answer in place of the compositor under test. The last one lets a headless sway start the
 * program instead.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include "support/e2e.h"
#include "support/headless_sway.h"
#include "support/ring_survey.h"

namespace tessal::e2e {
namespace {

// A compositor without layer shell or screen copy: the saver says which in one line and
// ends with status 1, whichever saver mode starts it.
TEST(WaylandStartupE2E, ACompositorWithoutLayerShellOrScreenCopyGetsOneLineAndStatus1) {
  if (QStandardPaths::findExecutable("weston").isEmpty()) GTEST_SKIP() << "weston is not installed";
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The saver later gets this same environment; with DISPLAY left in, it would inherit the X
  // server of whoever runs the tests.
  env.remove("DISPLAY");
  env.insert("XDG_RUNTIME_DIR", runtime.path());
  Child weston("weston", {"--backend=headless-backend.so", "--socket=tessal-test", "--idle-time=0"},
               env);
  // The socket file is the sign that weston is up: it is polled every 50 ms for up to 10 s.
  QElapsedTimer t;
  t.start();
  while (!QFile::exists(runtime.path() + "/tessal-test") && t.elapsed() < 10000) SleepMs(50);
  ASSERT_TRUE(QFile::exists(runtime.path() + "/tessal-test"));
  // A bare name is looked up under XDG_RUNTIME_DIR, so it leads to the weston started above.
  env.insert("WAYLAND_DISPLAY", "tessal-test");
  TessalCopy copy;
  for (const QStringList& args : {QStringList{"/s"}, QStringList{}}) {
    Child saver(copy.Exe(), args, env);
    ASSERT_TRUE(saver.WaitForExit(10000));
    EXPECT_EQ(saver.ExitCode(), 1);
    const QString err = saver.StdErr();
    // Exactly one newline: a second message fails this, and so does a line left unterminated.
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("zwlr_layer_shell_v1")) << err.toStdString();
    EXPECT_TRUE(err.contains("zwlr_screencopy_manager_v1")) << err.toStdString();
  }
}

// WAYLAND_DISPLAY naming no compositor, and no X display: one line, status 1.
TEST(WaylandStartupE2E, AWaylandDisplayWhereNoCompositorAnswersGetsOneLine) {
  QTemporaryDir runtime;
  ASSERT_TRUE(runtime.isValid());
  TessalCopy copy;
  // The text only acts as a switch: "" leaves XDG_RUNTIME_DIR unset, so no socket path can be
  // formed, while "runtime" sets it to a real folder without that socket.
  for (const char* xdg : {"", "runtime"}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("XDG_RUNTIME_DIR");
    if (*xdg) env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("WAYLAND_DISPLAY", "wayland-none");
    Child saver(copy.Exe(), {"/s"}, env);
    ASSERT_TRUE(saver.WaitForExit(10000));
    EXPECT_EQ(saver.ExitCode(), 1);
    const QString err = saver.StdErr();
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("wayland-none")) << err.toStdString();
  }
}

// A Wayland session without X: the preview says it needs X11; the settings dialog opens
// on the compositor itself.
TEST(WaylandStartupE2E, OnWaylandAloneThePreviewRefusesAndTheDialogOpens) {
  if (!HaveSway()) GTEST_SKIP() << "sway is not installed";
  HeadlessSway sway(QSize(1280, 800), CoordinateImage(1280, 800));
  ASSERT_TRUE(sway.Ok());
  TessalCopy copy;

  auto preview = sway.Start(copy.Exe(), {"/p", "1234"});
  ASSERT_TRUE(preview->WaitForExit(10000));
  EXPECT_EQ(preview->ExitCode(), 1);
  EXPECT_TRUE(preview->StdErr().contains("X11")) << preview->StdErr().toStdString();

  auto dialog = sway.Start(copy.Exe(), {"/c"});
  QElapsedTimer t;
  t.start();
  QByteArray tree;
  do {
    SleepMs(200);
    tree = sway.Msg({"-t", "get_tree"});
  } while (!tree.contains("Tessal\\u306e\\u8a2d\\u5b9a") && !tree.contains("Tessalの設定") &&
           t.elapsed() < 15000);
  // The loop also ends on its 15 s limit, so the title is checked again here.
  EXPECT_TRUE(tree.contains("Tessal\\u306e\\u8a2d\\u5b9a") || tree.contains("Tessalの設定"))
      << dialog->StdErr().toStdString();
  EXPECT_TRUE(dialog->Running());
}

}  // namespace
}  // namespace tessal::e2e
