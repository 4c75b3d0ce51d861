// The settings dialog of the real tessal binary on the X display, with no window manager
// and under openbox (on an X server of the test's own): it shows the values of its
// Tessal.ini, saves what the user chose, leaves the file alone when cancelled or closed,
// its picture moves in waves without a click, it is placed and zoomed with the frame the
// window manager draws, the keyboard is its own again after the file chooser, and a
// button under a still pointer takes a click once a window above it has gone.
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtGui/QImage>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "core/text/cp932.h"
#include "support/e2e.h"
#include "support/own_display.h"
#include "support/xcb_client.h"

namespace tessal::e2e {
namespace {

// Places inside the dialog's client window, in pixels: the panel's inner area starts at
// (26, 26).
constexpr QPoint kPanel(26, 26);
const QRect kPreview(26, 182, 335, 143);
const QRect kRepeatBox(kPanel.x() + 116, kPanel.y() + 32, 41, 20);
const QPoint kRepeatText(kPanel.x() + 116 + 8, kPanel.y() + 32 + 10);
const QPoint kOk(284 + 40, 336 + 12);
const QPoint kCancel(200 + 40, 336 + 12);
const QRect kChooseFile(kPanel.x() + 116, kPanel.y() + 64, 37, 21);  // "..."
const QSize kClient(388, 400);
const QString kDialogCaption = QString::fromUtf8("Tessalの設定");
const QString kChooserCaption = QString::fromUtf8("ﾌｧｲﾙを開く");
QRect MarkRect(int kind) {
  const int top[3] = {52, 36, 68};
  return {kPanel.x() + 36, kPanel.y() + top[kind], 12, 12};
}
QPoint MarkLabel(int kind) { return MarkRect(kind).center() + QPoint(24, 0); }

QByteArray Ini(const QString& folder, const char* kind, const char* repeat) {
  const std::string text = std::string("[Section]\r\n最大のうねり= 35\r\nBGM区分=") + kind +
                           "\r\nBGMﾘﾋﾟｰﾄ=" + repeat + "\r\nBGMﾌｧｲﾙ=" + folder.toStdString() +
                           "/wave.mp3\r\n";
  return QByteArray::fromStdString(Utf8ToCp932(text));
}

// What a window manager does for the close box: WM_DELETE_WINDOW through WM_PROTOCOLS.
void SendDeleteWindow(unsigned long window) {
  XClient().SendDeleteWindow(static_cast<xcb_window_t>(window));
}

// A window's rectangle on the screen, from the server.
QRect ScreenRectOf(XClient& x, xcb_window_t w) {
  auto* g = xcb_get_geometry_reply(x.C(), xcb_get_geometry(x.C(), w), nullptr);
  auto* t = xcb_translate_coordinates_reply(x.C(), xcb_translate_coordinates(x.C(), w, x.Root(), 0, 0),
                                            nullptr);
  QRect r;
  if (g && t) r = QRect(t->dst_x, t->dst_y, g->width, g->height);
  std::free(g);
  std::free(t);
  return r;
}

// The window that holds `client` on the screen: the window manager's frame, or the
// client itself without one.
QRect FramedRect(XClient& x, xcb_window_t client) {
  auto* tree = xcb_query_tree_reply(x.C(), xcb_query_tree(x.C(), client), nullptr);
  const xcb_window_t parent = tree ? tree->parent : x.Root();
  std::free(tree);
  return ScreenRectOf(x, parent == x.Root() ? client : parent);
}

// The rectangles of the override-redirect windows made while it watches (the zoom's
// outlines), each from its creation through its moves, in the order they were made.
class OutlineWatch {
 public:
  OutlineWatch() {
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x_.C(), x_.Root(), XCB_CW_EVENT_MASK, &mask);
    x_.Sync();
  }
  std::vector<std::vector<QRect>> Outlines() {
    x_.Sync();  // every event made before now has reached us
    while (xcb_generic_event_t* e = xcb_poll_for_event(x_.C())) {
      const uint8_t type = e->response_type & 0x7f;
      if (type == XCB_CREATE_NOTIFY) {
        const auto* c = reinterpret_cast<xcb_create_notify_event_t*>(e);
        if (c->override_redirect) {
          order_.push_back(c->window);
          rects_[c->window].push_back(QRect(c->x, c->y, c->width, c->height));
        }
      } else if (type == XCB_CONFIGURE_NOTIFY) {
        const auto* c = reinterpret_cast<xcb_configure_notify_event_t*>(e);
        if (rects_.count(c->window)) rects_[c->window].push_back(QRect(c->x, c->y, c->width, c->height));
      } else if (type == XCB_MAP_NOTIFY) {
        mapped_.push_back(reinterpret_cast<xcb_map_notify_event_t*>(e)->window);
      }
      std::free(e);
    }
    std::vector<std::vector<QRect>> out;
    for (xcb_window_t w : order_)
      if (std::find(mapped_.begin(), mapped_.end(), w) != mapped_.end()) out.push_back(rects_[w]);
    return out;
  }

 private:
  XClient x_;
  std::vector<xcb_window_t> order_, mapped_;
  std::map<xcb_window_t, std::vector<QRect>> rects_;
};

// Whether the screen shows this built-in picture, pixel for pixel (screenshots carry a
// colour space of their own, which QImage's == would count as a difference).
bool Shows(const QImage& shot, const char* picture) {
  const QImage p = QImage(QString::fromLatin1(picture)).convertToFormat(QImage::Format_RGB32);
  if (p.isNull() || shot.size() != p.size()) return false;
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x)
      if ((shot.pixel(x, y) & 0xFFFFFF) != (p.pixel(x, y) & 0xFFFFFF)) return false;
  return true;
}

// Parameter: the dialog runs under openbox (on an X server of the test's own) or with no
// window manager (on the run's display).
class SettingsDialogE2E : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no X display";
    if (GetParam()) StartOpenbox();
    QFile music(copy.Dir() + "/wave.mp3");
    ASSERT_TRUE(music.open(QIODevice::WriteOnly));
    music.write("ID3");
    music.close();
    // Keep the pointer off the buttons, so no hover look changes during the test.
    Xdo({"mousemove", "5", "5"});
  }

  void TearDown() override {
    dialog.reset();
    openbox.reset();
    ownDisplay.reset();
  }

  void StartOpenbox() {
    ownDisplay = std::make_unique<OwnDisplay>(QStringLiteral("1920x1080"));
    ASSERT_TRUE(ownDisplay->Ok());
    openbox = std::make_unique<Child>("openbox", QStringList{});
    // Ready once its check window names itself on the root.
    XClient x;
    const xcb_atom_t check = x.Atom("_NET_SUPPORTING_WM_CHECK");
    const auto ready = [&] {
      auto* r = xcb_get_property_reply(x.C(), xcb_get_property(x.C(), 0, x.Root(), check, XCB_ATOM_WINDOW, 0, 1),
                                       nullptr);
      const bool named = r && xcb_get_property_value_length(r) == 4;
      std::free(r);
      return named;
    };
    ASSERT_TRUE(WaitUntil(ready, 20000)) << "openbox did not start: " << openbox->StdErr().toStdString();
  }

  // Starts the dialog and waits until it is shown (its opening animation runs before)
  // and drawing: its preview moves once the dialog's loop runs.
  void Open() {
    dialog = std::make_unique<Child>(copy.Exe(), QStringList{"/c"});
    window = WaitForWindowOf(dialog->Pid(), kDialogCaption, 20000);
    ASSERT_NE(window, 0u) << dialog->WaitForStdErr("\n", 1000).toStdString();
    ASSERT_TRUE(WaitForViewable(window, 20000)) << "the dialog never showed";
    const QImage first = GrabWindow(window).copy(kPreview);
    ASSERT_TRUE(WaitUntil([&] { return GrabWindow(window).copy(kPreview) != first; }, 20000))
        << "the preview never moved";
    XClient x;
    origin = ScreenRectOf(x, static_cast<xcb_window_t>(window)).topLeft();
  }

  QImage Shot(const QRect& inWindow) { return GrabRoot().copy(inWindow.translated(origin)); }

  void MoveTo(QPoint inWindow) {
    const QPoint at = origin + inWindow;
    Xdo({"mousemove", QString::number(at.x()), QString::number(at.y())});
  }

  // One xdotool run: the dialog sees the pointer come in before the press, in order.
  void Click(QPoint inWindow) {
    const QPoint at = origin + inWindow;
    Xdo({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
  }

  // Waits until this spot shows that built-in picture.
  bool WaitToShow(const QRect& inWindow, const char* picture) {
    return WaitUntil([&] { return Shows(Shot(inWindow), picture); }, 10000);
  }

  // The file chooser the dialog opened, once it has the keyboard; 0 if it never did.
  unsigned long Chooser() {
    const unsigned long chooser = WaitForWindowOf(dialog->Pid(), kChooserCaption, 10000);
    return chooser != 0 && WaitForFocus(chooser, 10000) ? chooser : 0;
  }

  std::unique_ptr<OwnDisplay> ownDisplay;
  std::unique_ptr<Child> openbox;
  TessalCopy copy;
  std::unique_ptr<Child> dialog;
  unsigned long window = 0;
  QPoint origin;
};

TEST_P(SettingsDialogE2E, ShowsTheFileAndSavesTheUsersChoice) {
  copy.WriteIni(Ini(copy.Dir(), " 1", " 3"));
  Open();
  EXPECT_TRUE(Shows(Shot(MarkRect(1)), ":/tessal/option_on.bmp"));
  EXPECT_TRUE(Shows(Shot(MarkRect(0)), ":/tessal/option_off.bmp"));
  EXPECT_TRUE(Shows(Shot(MarkRect(2)), ":/tessal/option_off.bmp"));

  Click(MarkLabel(2));
  EXPECT_TRUE(WaitToShow(MarkRect(2), ":/tessal/option_on.bmp"));
  Click(kRepeatText);
  Xdo({"key", "ctrl+a", "BackSpace"});
  Xdo({"type", "12"});
  Click(kOk);
  ASSERT_TRUE(dialog->WaitForExit(20000));
  EXPECT_EQ(dialog->ExitCode(), 0) << dialog->StdErr().toStdString();
  EXPECT_EQ(copy.ReadIni(), Ini(copy.Dir(), " 2", " 12"));
}

TEST_P(SettingsDialogE2E, CancelAndTheCloseBoxLeaveTheFileAsItWas) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "cancel");
    const QByteArray before = Ini(copy.Dir(), " 1", " 3");
    copy.WriteIni(before);
    Open();
    Click(MarkLabel(2));
    if (closeBox)
      SendDeleteWindow(window);
    else
      Click(kCancel);
    ASSERT_TRUE(dialog->WaitForExit(20000));
    EXPECT_EQ(dialog->ExitCode(), 0) << dialog->StdErr().toStdString();
    EXPECT_EQ(copy.ReadIni(), before);
  }
}

// The closing animation holds the dialog as it goes: a click that lands on "設定" while
// the outline shrinks after "ｷｬﾝｾﾙ" or the close box saves nothing.
TEST_P(SettingsDialogE2E, AClickDuringTheClosingAnimationIsNotHandled) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "cancel");
    const QByteArray before = Ini(copy.Dir(), " 1", " 3");
    copy.WriteIni(before);
    Open();
    Click(MarkLabel(2));  // a choice that a save would write
    const QPoint cancel = origin + kCancel, ok = origin + kOk;
    const QStringList clickOk{"mousemove", QString::number(ok.x()), QString::number(ok.y()),
                              "click", "1"};
    if (closeBox) {
      SendDeleteWindow(window);
      Xdo(clickOk);
    } else {
      // One xdotool run: the second click follows the first within a few milliseconds.
      Xdo(QStringList{"mousemove", QString::number(cancel.x()), QString::number(cancel.y()),
                      "click", "1"} + clickOk);
    }
    ASSERT_TRUE(dialog->WaitForExit(20000));
    EXPECT_EQ(copy.ReadIni(), before);
  }
}

TEST_P(SettingsDialogE2E, OnlyThePreviewPictureMoves) {
  copy.WriteIni(Ini(copy.Dir(), " 0", " 0"));
  Open();
  const QRect whole(0, 0, 388, 400);
  const QImage a = Shot(whole);
  SleepMs(300);
  const QImage b = Shot(whole);
  ASSERT_EQ(a.size(), b.size());
  int inside = 0, outside = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) == b.pixel(x, y)) continue;
      // The text cursor of the repeat box blinks.
      if (kRepeatBox.contains(x, y)) continue;
      ++(kPreview.contains(x, y) ? inside : outside);
    }
  EXPECT_GT(inside, 500);
  EXPECT_EQ(outside, 0);
}

// Placed centred across with a third of the free height above, counting the frame the
// window manager draws (the Windows frame, 8 x 27, without one); the zoom opens from the
// pointer onto the framed window and closes from it back to the same point.
TEST_P(SettingsDialogE2E, PlacementAndZoomCountTheRealFrame) {
  copy.WriteIni(Ini(copy.Dir(), " 0", " 0"));
  Xdo({"mousemove", "300", "200"});
  OutlineWatch watch;
  Open();
  XClient x;
  const QRect framed = FramedRect(x, static_cast<xcb_window_t>(window));
  const QSize screen(x.Screen()->width_in_pixels, x.Screen()->height_in_pixels);
  const QSize counted = GetParam() ? framed.size() : kClient + QSize(8, 27);
  EXPECT_EQ(ScreenRectOf(x, static_cast<xcb_window_t>(window)).size(), kClient);
  if (GetParam()) {
    EXPECT_GT(framed.height(), kClient.height()) << "openbox drew no frame";
  }
  EXPECT_EQ(framed.topLeft(), QPoint((screen.width() - counted.width()) / 2,
                                     (screen.height() - counted.height()) / 3));
  const auto opening = watch.Outlines();
  ASSERT_EQ(opening.size(), 1u);
  EXPECT_EQ(opening[0].front(), QRect(300, 200, 1, 1));
  EXPECT_EQ(opening[0].back(), framed);

  Xdo({"mousemove", "900", "20"});  // the close goes back to where the pointer was at the start
  Click(kCancel);
  ASSERT_TRUE(dialog->WaitForExit(20000));
  const auto both = watch.Outlines();
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[1].front(), framed);
  EXPECT_EQ(both[1].back(), QRect(300, 200, 1, 1));
}

// After the file chooser closes (no window manager gives the focus back), the keyboard
// reaches the dialog again: Shift+Tab from "..." goes to the repeat box, which takes
// the typed number.
TEST_P(SettingsDialogE2E, KeyboardIsTheDialogsAgainAfterTheFileChooser) {
  copy.WriteIni(Ini(copy.Dir(), " 1", " 3"));
  Open();
  Click(kChooseFile.center());
  ASSERT_NE(Chooser(), 0u) << "no file chooser with the keyboard";
  Xdo({"key", "Escape"});
  ASSERT_TRUE(WaitForWindowGone(kChooserCaption, 10000));
  ASSERT_TRUE(WaitForFocus(window, 10000)) << "the keyboard did not come back to the dialog";
  Xdo({"key", "shift+Tab"});
  Xdo({"key", "ctrl+a", "BackSpace"});
  Xdo({"type", "7"});
  Click(kOk);
  ASSERT_TRUE(dialog->WaitForExit(20000));
  EXPECT_EQ(copy.ReadIni(), Ini(copy.Dir(), " 1", " 7"));
}

// A window over "..." goes away while the pointer stays still on the button: the next
// click opens the file chooser.
TEST_P(SettingsDialogE2E, AClickAfterAWindowAboveTheButtonWentAwayIsHandled) {
  copy.WriteIni(Ini(copy.Dir(), " 2", " 0"));
  Open();
  const QRect button = kChooseFile.translated(origin);
  const QImage idle = Shot(kChooseFile);
  XClient x;
  const xcb_window_t cover = x.MakeHost(button.x() - 20, button.y() - 20, button.width() + 40,
                                        button.height() + 40);
  MoveTo(kChooseFile.center());  // the move goes to the other window, not to the button
  x.Destroy(cover);
  // The button's next hover tick finds the pointer over it: it lights up, no move needed.
  ASSERT_TRUE(WaitUntil([&] { return Shot(kChooseFile) != idle; }, 10000)) << "the button never lit up";
  Xdo({"click", "1"});
  ASSERT_NE(Chooser(), 0u) << "the click opened no file chooser";
  Xdo({"key", "Escape"});
  ASSERT_TRUE(WaitForWindowGone(kChooserCaption, 10000));
  // Input reaches the dialog again once it has the keyboard back (until then the
  // chooser's modality may still hold clicks).
  ASSERT_TRUE(WaitForFocus(window, 10000)) << "the keyboard did not come back to the dialog";
  Click(kCancel);
  ASSERT_TRUE(dialog->WaitForExit(20000));
  EXPECT_EQ(dialog->ExitCode(), 0) << dialog->StdErr().toStdString();
}

INSTANTIATE_TEST_SUITE_P(WindowManager, SettingsDialogE2E, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "Openbox" : "None");
                         });

}  // namespace
}  // namespace tessal::e2e
