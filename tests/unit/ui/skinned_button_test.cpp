// The button driven as a user drives it: Qt mouse, focus and key events, the hover
// poll through the pointer double, and the caption passing its mouse input on.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include "button_fixture.h"
#include "ui/pointer_query.h"

namespace tessal {
namespace {

using test::ButtonHost;

bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QTest::qWait(10);
  }
  return true;
}

// A move with no button held, delivered to `w` (QTest::mouseMove only moves the
// cursor, which sends nothing when it is already there).
void FreeMove(QWidget* w, QPoint pos) {
  QMouseEvent move(QEvent::MouseMove, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
}

class CommandInput : public ::testing::Test {
 protected:
  void SetUp() override {
    host.RestoreAndInitialize();
    // Somewhere else to hold the focus, as the dialog's other controls do.
    other = new QLineEdit(host.window.get());
    other->setGeometry(150, 30, 80, 20);
    other->show();
    host.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.window.get()));
    other->setFocus();
    ASSERT_TRUE(WaitFor([&] { return other->hasFocus(); }));
    ASSERT_EQ(b().Mode(), CommandMode::Idle);
  }
  Command& b() { return *host.button; }
  void MoveOver() {
    host.PointerInside();
    FreeMove(&b(), QPoint(10, 10));
  }
  int clicksSeen() const { return static_cast<int>(clicks.count()); }

  ButtonHost host;
  QLineEdit* other = nullptr;
  QSignalSpy clicks{host.button, &Command::Click};
};

TEST_F(CommandInput, ClickOnHotUnfocusedButtonRaisesOneClick) {
  MoveOver();
  EXPECT_EQ(b().Mode(), CommandMode::Hot);
  EXPECT_EQ(b().ShownFace(), CommandFace::HighLight);
  QTest::mousePress(&b(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(b().hasFocus());
  EXPECT_EQ(b().Mode(), CommandMode::FocusedHot);
  EXPECT_EQ(b().ShownFace(), CommandFace::Pressed);
  EXPECT_TRUE(b().MouseHeld());
  QTest::mouseRelease(&b(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(clicksSeen(), 1);
  EXPECT_EQ(b().Mode(), CommandMode::FocusedHot);
  EXPECT_EQ(b().ShownFace(), CommandFace::HighLightSelect);
  EXPECT_FALSE(b().MouseHeld());
}

TEST_F(CommandInput, PressMoveOffTickReleaseRaisesNone) {
  MoveOver();
  QTest::mousePress(&b(), Qt::LeftButton, {}, QPoint(10, 10));
  host.PointerOutside();
  b().HoverTick();
  EXPECT_EQ(b().Mode(), CommandMode::Focused);
  QTest::mouseRelease(&b(), Qt::LeftButton, {}, QPoint(200, 100));
  EXPECT_EQ(clicksSeen(), 0);
  EXPECT_EQ(b().ShownFace(), CommandFace::Selected);
}

TEST_F(CommandInput, PressMoveOffReleaseBeforeTickRaisesClick) {
  MoveOver();
  QTest::mousePress(&b(), Qt::LeftButton, {}, QPoint(10, 10));
  host.PointerOutside();
  QTest::mouseRelease(&b(), Qt::LeftButton, {}, QPoint(200, 100));
  EXPECT_EQ(clicksSeen(), 1);
}

TEST_F(CommandInput, BackOverWhileHeldStaysFocusedUntilAFreeMove) {
  MoveOver();
  QTest::mousePress(&b(), Qt::LeftButton, {}, QPoint(10, 10));
  host.PointerOutside();
  b().HoverTick();
  host.PointerInside();
  QMouseEvent heldMove(QEvent::MouseMove, QPointF(12, 12), b().mapToGlobal(QPointF(12, 12)),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&b(), &heldMove);
  EXPECT_EQ(b().Mode(), CommandMode::Focused);
  QTest::mouseRelease(&b(), Qt::LeftButton, {}, QPoint(12, 12));
  EXPECT_EQ(clicksSeen(), 0);
  FreeMove(&b(), QPoint(14, 14));
  EXPECT_EQ(b().Mode(), CommandMode::FocusedHot);
  EXPECT_EQ(b().ShownFace(), CommandFace::HighLightSelect);
}

TEST_F(CommandInput, RightButtonPaintsNothingButItsReleaseClicks) {
  MoveOver();
  QTest::mousePress(&b(), Qt::RightButton, {}, QPoint(10, 10));
  EXPECT_FALSE(b().MouseHeld());
  EXPECT_EQ(b().ShownFace(), CommandFace::HighLight);
  EXPECT_FALSE(b().hasFocus());
  QTest::mouseRelease(&b(), Qt::RightButton, {}, QPoint(10, 10));
  EXPECT_EQ(clicksSeen(), 1);
  EXPECT_EQ(b().Mode(), CommandMode::Hot);
}

// Space, Return and keypad Enter each press the focused button once; other keys do not,
// and the mode stays the focus's.
TEST_F(CommandInput, SpaceAndReturnClickTheFocusedButton) {
  b().setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(WaitFor([&] { return b().hasFocus(); }));
  EXPECT_EQ(b().Mode(), CommandMode::Focused);
  for (Qt::Key k : {Qt::Key_A, Qt::Key_Escape, Qt::Key_Down}) QTest::keyClick(&b(), k);
  EXPECT_EQ(clicksSeen(), 0);
  for (Qt::Key k : {Qt::Key_Space, Qt::Key_Return}) QTest::keyClick(&b(), k);
  QTest::keyClick(&b(), Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(&b(), Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(clicksSeen(), 3);
  EXPECT_EQ(b().Mode(), CommandMode::Focused);
  EXPECT_EQ(b().ShownFace(), CommandFace::Selected);
}

TEST_F(CommandInput, KeyboardFocusOnHotButtonShowsPressed) {
  MoveOver();
  b().setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(WaitFor([&] { return b().hasFocus(); }));
  EXPECT_EQ(b().Mode(), CommandMode::FocusedHot);
  EXPECT_EQ(b().ShownFace(), CommandFace::Pressed);
  other->setFocus();
  ASSERT_TRUE(WaitFor([&] { return !b().hasFocus(); }));
  EXPECT_EQ(b().Mode(), CommandMode::Idle);
  EXPECT_EQ(b().ShownFace(), CommandFace::Normal);
}

TEST_F(CommandInput, DisabledButtonIgnoresEverything) {
  b().SetEnabled(false);
  EXPECT_EQ(b().ShownFace(), CommandFace::Disable);
  EXPECT_FALSE(b().CaptionLabel()->isEnabled());
  MoveOver();
  QTest::mouseClick(&b(), Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseClick(&b(), Qt::RightButton, {}, QPoint(10, 10));
  b().setFocus(Qt::TabFocusReason);
  host.PointerOutside();
  b().HoverTick();
  EXPECT_EQ(clicksSeen(), 0);
  EXPECT_EQ(b().Mode(), CommandMode::Idle);
  EXPECT_FALSE(b().MouseHeld());
  EXPECT_EQ(b().ShownFace(), CommandFace::Disable);
}

TEST_F(CommandInput, CaptionPassesItsMouseInputOn) {
  QLabel* label = b().CaptionLabel();
  host.PointerInside();
  FreeMove(label, QPoint(5, 5));
  EXPECT_EQ(b().Mode(), CommandMode::Hot);
  QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicksSeen(), 1);
  EXPECT_EQ(b().Mode(), CommandMode::FocusedHot);
}

// A window that went away above a still pointer: X11 brings an enter and no move. The
// enter, or failing it the next tick, counts as a move, so the click that follows is
// the click on a hot button.
TEST_F(CommandInput, EnterOrATickOverTheButtonCountsAsAMove) {
  for (const bool byTick : {false, true}) {
    SCOPED_TRACE(byTick ? "tick" : "enter");
    other->setFocus();
    ASSERT_TRUE(WaitFor([&] { return b().Mode() == CommandMode::Idle; }));
    clicks.clear();
    host.PointerInside();
    if (byTick) {
      b().HoverTick();
    } else {
      QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), b().mapToGlobal(QPointF(10, 10)));
      QApplication::sendEvent(&b(), &enter);
    }
    EXPECT_EQ(b().Mode(), CommandMode::Hot);
    EXPECT_EQ(b().ShownFace(), CommandFace::HighLight);
    QTest::mouseClick(&b(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicksSeen(), 1);
  }
  // With the focus and the left button held (dragged off and back), an enter changes
  // nothing, as a move would not.
  host.PointerInside();
  QTest::mousePress(&b(), Qt::LeftButton, {}, QPoint(10, 10));
  host.PointerOutside();
  b().HoverTick();
  ASSERT_EQ(b().Mode(), CommandMode::Focused);
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), b().mapToGlobal(QPointF(10, 10)));
  QApplication::sendEvent(&b(), &enter);
  EXPECT_EQ(b().Mode(), CommandMode::Focused);
  QTest::mouseRelease(&b(), Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(clicksSeen(), 1);
}

TEST_F(CommandInput, HoverTimerTicksEveryHundredMilliseconds) {
  EXPECT_TRUE(b().HoverTimer()->isActive());
  EXPECT_EQ(b().HoverTimer()->interval(), 100);
  MoveOver();
  ASSERT_EQ(b().Mode(), CommandMode::Hot);
  QTest::qWait(250);  // ticks with the pointer still over it change nothing
  EXPECT_EQ(b().Mode(), CommandMode::Hot);
  host.PointerOutside();
  EXPECT_TRUE(WaitFor([&] { return b().Mode() == CommandMode::Idle; }));
  EXPECT_EQ(b().ShownFace(), CommandFace::Normal);
}

TEST(CommandTimer, OffUntilInitialize) {
  ButtonHost host;
  EXPECT_FALSE(host.button->HoverTimer()->isActive());
  EXPECT_EQ(host.button->Mode(), CommandMode::None);
}

// The real pointer query: the caption is not a window, so a point over it is over the
// button; a point beside the button is over the form.
TEST(QtPointerQuery, CaptionCountsAsTheButton) {
  ButtonHost host(81, 25);
  host.RestoreAndInitialize();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(host.window.get()));
  QtPointerQuery q;
  const QPoint overCaption = host.button->CaptionLabel()->mapToGlobal(QPoint(40, 6));
  const QPoint overFrame = host.button->mapToGlobal(QPoint(1, 1));
  const QPoint beside = host.window->mapToGlobal(QPoint(200, 150));
  const void* self = QtPointerQuery::IdentityOf(host.button);
  EXPECT_EQ(q.WindowFromPoint(overCaption.x(), overCaption.y()), self);
  EXPECT_EQ(q.WindowFromPoint(overFrame.x(), overFrame.y()), self);
  EXPECT_EQ(q.WindowFromPoint(beside.x(), beside.y()), QtPointerQuery::IdentityOf(host.window.get()));
  int x = -1, y = -1;
  EXPECT_TRUE(q.GetCursorPos(x, y));
}

}  // namespace
}  // namespace tessal
