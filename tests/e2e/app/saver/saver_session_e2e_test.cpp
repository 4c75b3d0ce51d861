// The saver in a user's X session: the keyboard focus of the program the user typed into
// before, under the window managers users run, and the X server's own screen saver on a
// real X server (Xorg with the dummy driver: Xvfb never starts its own saver).

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>

#ifdef TESSAL_HAVE_XCB_SCREENSAVER
#include <xcb/screensaver.h>
#endif
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "support/dummy_xorg.h"
#include "support/e2e.h"
#include "support/own_display.h"
#include "support/xcb_client.h"
#include "x11/xcb_reply.h"

namespace tessal::e2e {
namespace {

bool WaitUntil(const std::function<bool()>& condition, int ms) {
  QElapsedTimer t;
  t.start();
  while (!condition()) {
    if (t.elapsed() > ms) return false;
    SleepMs(50);
  }
  return true;
}

xcb_window_t FocusOf(XClient& x) {
  const auto r = XcbAsk(xcb_get_input_focus_reply, x.C(), xcb_get_input_focus(x.C()));
  return r ? r->focus : XCB_NONE;
}

bool Viewable(XClient& x, xcb_window_t w) {
  const auto r = XcbAsk(xcb_get_window_attributes_reply, x.C(),
                        xcb_get_window_attributes(x.C(), w));
  return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
}

// The window manager manages `w`: it lists it among its clients on the root.
bool Managed(XClient& x, xcb_window_t w) {
  const xcb_atom_t list = x.Atom("_NET_CLIENT_LIST");
  const auto r = XcbAsk(xcb_get_property_reply, x.C(),
                        xcb_get_property(x.C(), 0, x.Root(), list, XCB_ATOM_WINDOW, 0, 1024));
  if (!r) return false;
  const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(r.get()));
  const int n = xcb_get_property_value_length(r.get()) / 4;
  return std::find(ids, ids + n, w) != ids + n;
}

// An ordinary application window, managed by the window manager, that the user types in.
xcb_window_t MakeTypingWindow(XClient& x) {
  const xcb_window_t w = xcb_generate_id(x.C());
  const uint32_t values[] = {x.Screen()->white_pixel,
                             XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE};
  xcb_create_window(x.C(), XCB_COPY_FROM_PARENT, w, x.Root(), 100, 100, 300, 200, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, x.Screen()->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  x.SetWmName(w, "typing here");
  x.Map(w);
  return w;
}

// Reads every event that has come, and answers whether a key press was among them.
bool KeyPressCame(XClient& x) {
  bool came = false;
  while (const XcbEvent e{xcb_poll_for_event(x.C())})
    if ((e->response_type & 0x7F) == XCB_KEY_PRESS) came = true;
  return came;
}

// A display of its own with a window manager on it. The display goes first: the window
// manager then ends by itself, and so does what it started (xfwm4's session bus).
struct WmSession {
  std::unique_ptr<OwnDisplay> display = std::make_unique<OwnDisplay>("1024x768");
  std::unique_ptr<Child> wm;
  ~WmSession() {
    display.reset();
    if (wm) wm->WaitForExit(5000);
  }
};

struct Session {
  const char* name;       // the test's name
  QStringList wm;         // the window manager's command; none when empty
  QString argument;       // the saver's argument
};

void PrintTo(const Session& s, std::ostream* os) { *os << s.name; }

class FocusE2E : public testing::TestWithParam<Session> {};

std::string SessionName(const testing::TestParamInfo<Session>& p) { return p.param.name; }

// The window that had the focus has it again once a key has ended the saver, and what is
// typed next reaches it.
TEST_P(FocusE2E, TheFocusIsBackWhereItWasAndTypingGoesOn) {
  const Session& s = GetParam();
  WmSession session;
  ASSERT_TRUE(session.display->Ok()) << "no Xvfb";
  XClient x;
  ASSERT_TRUE(x.Connected());
  // The window is there first and the window manager takes it over as it starts (a
  // window mapped while it is still starting may be lost).
  const xcb_window_t typing = MakeTypingWindow(x);
  if (!s.wm.isEmpty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("NO_AT_BRIDGE", "1");
    session.wm = std::make_unique<Child>(s.wm.first(), s.wm.mid(1), env);
    ASSERT_TRUE(WaitUntil([&] { return Managed(x, typing); }, 15000)) << "not managed";
  }
  ASSERT_TRUE(WaitUntil([&] { return Viewable(x, typing); }, 10000));
  xcb_set_input_focus(x.C(), XCB_INPUT_FOCUS_POINTER_ROOT, typing, XCB_CURRENT_TIME);
  ASSERT_TRUE(WaitUntil([&] { return FocusOf(x) == typing; }, 5000));
  Xdo({"type", "a"});
  ASSERT_TRUE(WaitUntil([&] { return KeyPressCame(x); }, 5000)) << "the window gets no keys";

  TessalCopy copy;
  Child saver(copy.Exe(), s.argument.isEmpty() ? QStringList{} : QStringList{s.argument});
  ASSERT_NE(WaitForWindow("Tessal_Main", 15000), 0u) << saver.StdErr().toStdString();
  // The saver has the keys: /s through its grab, the empty argument through the focus.
  ASSERT_TRUE(WaitUntil(
      [&] {
        return s.argument.isEmpty() ? FocusOf(x) != typing
                                    : x.TryGrabKeyboard() == XCB_GRAB_STATUS_ALREADY_GRABBED;
      },
      10000));
  KeyPressCame(x);
  Xdo({"key", "space"});
  ASSERT_TRUE(saver.WaitForExit(10000));
  EXPECT_EQ(saver.ExitCode(), 0) << saver.StdErr().toStdString();
  x.Sync();
  EXPECT_EQ(FocusOf(x), typing);
  Xdo({"type", "b"});
  EXPECT_TRUE(WaitUntil([&] { return KeyPressCame(x); }, 5000)) << "the typed key went astray";
}

// xfwm4 keeps its settings behind a session bus, and ends without one.
const QStringList kXfwm4 = {"dbus-run-session", "--", "xfwm4", "--compositor=off",
                            "--sm-client-disable"};

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, FocusE2E,
    testing::Values(Session{"NoWindowManagerSaver", {}, "/s"},
                    Session{"NoWindowManagerTried", {}, ""},
                    Session{"OpenboxSaver", {"openbox"}, "/s"},
                    Session{"IcewmSaver", {"icewm"}, "/s"},
                    Session{"IcewmTried", {"icewm"}, ""},
                    Session{"Xfwm4Saver", kXfwm4, "/s"}, Session{"Xfwm4Tried", kXfwm4, ""}),
    SessionName);

#ifdef TESSAL_HAVE_XCB_SCREENSAVER
// The state of the server's own screen saver (XCB_SCREENSAVER_STATE_...), 255 unknown.
uint8_t ServerSaverState(XClient& x) {
  const auto r = XcbAsk(xcb_screensaver_query_info_reply, x.C(),
                        xcb_screensaver_query_info(x.C(), x.Root()));
  return r ? r->state : 255;
}

// The server's saver goes off within a few seconds of the saver's window showing and does
// not come on again for three of its time-outs without input; its setting is unchanged.
void ExpectServerSaverKeptOff(XClient& x) {
  EXPECT_TRUE(WaitUntil([&] { return ServerSaverState(x) == XCB_SCREENSAVER_STATE_OFF; }, 5000));
  QElapsedTimer t;
  t.start();
  bool cameOn = false;
  while (t.elapsed() < 6000 && !cameOn) {
    cameOn = ServerSaverState(x) == XCB_SCREENSAVER_STATE_ON;
    SleepMs(100);
  }
  EXPECT_FALSE(cameOn) << "the server's saver came on while the saver ran";
  const auto setting = XcbAsk(xcb_get_screen_saver_reply, x.C(), xcb_get_screen_saver(x.C()));
  ASSERT_TRUE(setting);
  EXPECT_EQ(setting->timeout, 2);
}

// The README's recipe as written (with a shorter idle time): `xset s SECONDS` and
// `xss-lock -- tessal /s`. xss-lock starts the saver the moment the server's own saver
// comes on; the saver turns that off as it shows, and it stays off while the saver runs,
// however long that is past the server's time-out; the setting is left as the user made
// it. (Without systemd-logind, as here, xss-lock ends after starting the saver; the saver
// runs on all the same.)
TEST(ServerScreenSaverE2E, XssLockStartsTheSaverAndTheServersSaverStaysOff) {
  DummyXorg server;
  if (!server.Ok()) GTEST_SKIP() << "Xorg with the dummy driver could not start (root only)";
  XClient x;
  ASSERT_TRUE(x.Connected());
  int status = -1;
  e2e::Run("xset", {"s", "2"}, 10000, &status);
  ASSERT_EQ(status, 0);

  TessalCopy copy;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PATH", copy.Dir() + ":" + env.value("PATH"));
  Child xssLock("sh", {"-c", "ulimit -c 0; exec xss-lock -- tessal /s"}, env);
  const unsigned long window = WaitForWindow("Tessal_Main", 20000);
  ASSERT_NE(window, 0u) << xssLock.StdErr().toStdString();
  ExpectServerSaverKeptOff(x);
  ASSERT_TRUE(WaitUntil([&] { return x.TryGrabKeyboard() == XCB_GRAB_STATUS_ALREADY_GRABBED; },
                        10000));
  Xdo({"key", "space"});
  // The saver has gone when its window has.
  EXPECT_TRUE(WaitUntil(
      [&] {
        return Xdo({"search", "--name", "^Tessal_Main$"}).trimmed().isEmpty() &&
               x.TryGrabKeyboard() == XCB_GRAB_STATUS_SUCCESS;
      },
      10000));

  // The server's saver works as before; the saver tried out (no argument) keeps it off too.
  ASSERT_TRUE(WaitUntil([&] { return ServerSaverState(x) == XCB_SCREENSAVER_STATE_ON; }, 15000));
  Child tried(copy.Exe(), {}, env);
  ASSERT_NE(WaitForWindow("Tessal_Main", 20000), 0u) << tried.StdErr().toStdString();
  ExpectServerSaverKeptOff(x);
  Xdo({"click", "1"});
  EXPECT_TRUE(tried.WaitForExit(10000));
}

#endif  // TESSAL_HAVE_XCB_SCREENSAVER

}  // namespace
}  // namespace tessal::e2e
