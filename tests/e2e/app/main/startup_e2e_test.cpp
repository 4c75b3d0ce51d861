// Start-up on a real X display: the window search, the saver's input grab, and the
// tessal binary's ending in the modes that end at once.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QtCore/QElapsedTimer>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "support/e2e.h"
#include "support/xcb_client.h"
#include "platform/system_parameters.h"
#include "x11/saver_flags.h"
#include "x11/window_finder.h"

namespace tessal::e2e {
namespace {

class StartupE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
  }
};

TEST_F(StartupE2E, WindowSearchFindsTitledWindowsShownOrHiddenAtAnyDepth) {
  XClient x;
  struct Case {
    const char* how;
    bool nested, mapped, netName;
    std::string title;
  };
  const Case cases[] = {
      {"mapped top level", false, true, true, "Tessal_Main"},
      {"hidden top level", false, false, true, "Tessalの設定"},
      {"inside a frame", true, true, true, "Tessalの設定"},
      {"WM_NAME only", true, false, false, "Tessal_Main"},
  };
  for (const Case& c : cases) {
    const xcb_window_t parent = c.nested ? x.CreateWindow() : 0;
    const xcb_window_t w = x.CreateWindow(parent);
    if (c.netName) x.SetName(w, c.title); else x.SetWmName(w, c.title);
    if (c.mapped) {
      if (parent) x.Map(parent);
      x.Map(w);
    }
    x.Sync();
    X11WindowFinder finder;
    EXPECT_EQ(finder.FindByTitle(c.title), w) << c.how;
    EXPECT_EQ(finder.FindByTitle(c.title + "x"), 0u) << c.how;
    EXPECT_EQ(finder.FindByTitle(c.title.substr(0, 6)), 0u) << c.how;
    x.Destroy(parent ? parent : w);
    EXPECT_EQ(finder.FindByTitle(c.title), 0u) << c.how << " after it is gone";
  }
}

TEST_F(StartupE2E, WindowSearchWithoutADisplayFindsNothing) {
  X11WindowFinder refused(":4999");
  EXPECT_EQ(refused.FindWindowA("Tessal_Main"), 0u);
}

TEST_F(StartupE2E, TheSaversGrabKeepsInputFromOtherProgramsUntilStopped) {
  XClient saver, other;
  const xcb_window_t w = saver.CreateWindow();
  saver.Map(w);
  X11SaverFlags flags([&] { return saver.C(); });

  // No saver running: showing the window takes nothing.
  flags.SaverWindowShown(w);
  EXPECT_FALSE(flags.Grabbed());
  EXPECT_EQ(other.TryGrabKeyboard(), XCB_GRAB_STATUS_SUCCESS);

  flags.SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, -1, nullptr, 0);
  flags.SaverWindowShown(w);
  ASSERT_TRUE(flags.Grabbed());
  EXPECT_EQ(other.TryGrabKeyboard(), XCB_GRAB_STATUS_ALREADY_GRABBED);
  // The keys go to the saver's window, wherever the pointer is.
  Xdo({"key", "a"});
  EXPECT_TRUE(saver.WaitForEvent(XCB_KEY_PRESS, 5000));

  flags.SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0);
  EXPECT_FALSE(flags.Grabbed());
  EXPECT_FALSE(flags.SaverRunning());
  EXPECT_EQ(other.TryGrabKeyboard(), XCB_GRAB_STATUS_SUCCESS);
}

// Refused at first (the window not yet viewable, then another program's grab), the grab
// is taken on the first tick after the way is clear, and never waited for meanwhile.
TEST_F(StartupE2E, AGrabRefusedAtFirstIsTakenOnALaterTick) {
  XClient saver, other;
  const xcb_window_t w = saver.CreateWindow();
  X11SaverFlags flags([&] { return saver.C(); });
  flags.SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, -1, nullptr, 0);
  QElapsedTimer t;
  t.start();
  flags.SaverWindowShown(w);
  EXPECT_FALSE(flags.Grabbed());
  EXPECT_LT(t.elapsed(), 500) << "the refused grab was waited for";
  saver.Map(w);
  saver.Sync();
  ASSERT_TRUE(other.HoldKeyboard());
  flags.KeepSaverGrab();
  EXPECT_FALSE(flags.Grabbed());
  other.UngrabKeyboard();
  flags.KeepSaverGrab();
  EXPECT_TRUE(flags.Grabbed());
  EXPECT_EQ(other.TryGrabKeyboard(), XCB_GRAB_STATUS_ALREADY_GRABBED);
  flags.SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0);
}

struct Outcome {
  int status;
  QString err;
};

Outcome RunTessal(const TessalCopy& copy, const QStringList& args,
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  Child child(copy.Exe(), args, env);
  if (!child.WaitForExit(20000)) return {-1, "did not end"};
  return {child.ExitCode(), child.StdErr()};
}

TEST_F(StartupE2E, UnknownModesEndAtOnceNamingTheAcceptedForms) {
  TessalCopy copy;
  // The argument is echoed with its control characters replaced: one line, no escapes.
  for (const QStringList& args : {QStringList{"/a"}, QStringList{"s"}, QStringList{"/x"},
                                  QStringList{"/x\x1b[2J\nnext line"}}) {
    const Outcome o = RunTessal(copy, args);
    EXPECT_EQ(o.status, 2) << args.join(' ').toStdString();
    EXPECT_EQ(o.err.count('\n'), 1) << o.err.toStdString();
    EXPECT_FALSE(o.err.contains('\x1b')) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains("/s") && o.err.contains("/c") && o.err.contains("/p"))
        << o.err.toStdString();
  }
  EXPECT_EQ(copy.ReadIni(), QByteArray());  // reading the settings writes nothing
}

TEST_F(StartupE2E, AnOpenSaverOrDialogWindowEndsEveryStartQuietly) {
  TessalCopy copy;
  XClient x;
  for (const char* title : {"Tessal_Main", "Tessalの設定"}) {
    const xcb_window_t w = x.CreateWindow();
    x.SetName(w, title);  // never mapped: a hidden window counts too
    x.Sync();
    for (const QStringList& args :
         {QStringList{"/s"}, QStringList{}, QStringList{"/c"}, QStringList{"/p", "1234"}, QStringList{"/a"}}) {
      const Outcome o = RunTessal(copy, args);
      EXPECT_EQ(o.status, 0) << title << " / " << args.join(' ').toStdString();
      EXPECT_EQ(o.err, "") << title << " / " << args.join(' ').toStdString();
    }
    x.Destroy(w);
  }
}

TEST_F(StartupE2E, WithoutADisplayWindowModesSayWhyAndOthersEndAsUsual) {
  TessalCopy copy;
  for (const char* display : {"", ":4999"}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (*display) env.insert("DISPLAY", display); else env.remove("DISPLAY");
    EXPECT_EQ(RunTessal(copy, {"/a"}, env).status, 2) << display;
    for (const QStringList& args :
         {QStringList{"/s"}, QStringList{}, QStringList{"/c"}, QStringList{"/p", "1234"}}) {
      const Outcome o = RunTessal(copy, args, env);
      EXPECT_EQ(o.status, 1) << display << " / " << args.join(' ').toStdString();
      EXPECT_EQ(o.err.count('\n'), 1) << o.err.toStdString();
      EXPECT_TRUE(o.err.contains("display")) << o.err.toStdString();
    }
  }
}

// On a screen the windows cannot be drawn on, every window mode says so in one line and
// ends with status 1 at once, before it takes the keyboard or shows anything.
TEST_F(StartupE2E, AnEightBitScreenGetsOneClearLineAndStatusOne) {
  PrivateXvfb server("1280x720x8");
  ASSERT_FALSE(server.Display().isEmpty()) << "no 8-bit Xvfb";
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", server.Display());
  TessalCopy copy;
  for (const QStringList& args : {QStringList{"/s"}, QStringList{}, QStringList{"/c"}}) {
    const Outcome o = RunTessal(copy, args, env);
    EXPECT_EQ(o.status, 1) << args.join(' ').toStdString();
    EXPECT_EQ(o.err.count('\n'), 1) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains("8-bit") && o.err.contains("TrueColor")) << o.err.toStdString();
  }
}

}  // namespace
}  // namespace tessal::e2e
