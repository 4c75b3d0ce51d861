// The settings dialog driven by the keyboard alone, on the offscreen platform: the Tab
// order, the buttons under Space and Return, the default and cancel keys, the music
// marks as one stop moved by the arrows, the link, the access keys, and full-width
// digits typed into the repeat box.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include <string>
#include <vector>

#include "app/settings/home_page.h"
#include "dialog_fixture.h"

namespace tessal {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The dialog shown and active, with no preview loop: the test drives the events.
struct KeyDialog : DialogFixture {
  bool closed = false;
  TessalP& Show(const SettingsRecord& s) {
    TessalP& d = Open(s);
    d.PreviewRunning = false;
    QObject::connect(&d, &TessalP::Closed, [this] { closed = true; });
    d.show();
    QApplication::setActiveWindow(&d);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
    return d;
  }
  static QWidget* Focus() { return QApplication::focusWidget(); }
  // Keys go where a keyboard's would: to the widget with the focus.
  static void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(Focus(), key, mods);
  }
};

TEST(DialogKeys, TabVisitsEveryControlOnceInOrder) {
  KeyDialog f;
  TessalP& d = f.Show({30, 5, 1, 0, 0, ""});
  ASSERT_EQ(f.Focus(), d.Cmd_OK);  // where it has always started
  const std::vector<QWidget*> order = {d.Cmd_Can, d.lbl_BGM[0], d.BGM_Repeat, d.Cmd_BGM,
                                       d.HS_Max,  d.lbl_URL,    d.Cmd_OK};
  for (QWidget* next : order) {
    f.Key(Qt::Key_Tab);
    EXPECT_EQ(f.Focus(), next) << f.Focus()->metaObject()->className();
  }
  for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
    f.Key(Qt::Key_Backtab);
    EXPECT_EQ(f.Focus(), *it);
  }
}

// As an option group: one stop, the selected mark's; the arrows go round the marks in
// their order on the screen (音楽CD, 無し, MP3、WAV), selecting as they go.
TEST(DialogKeys, ArrowsMoveTheSelectedMarkRoundTheGroup) {
  KeyDialog f;
  TessalP& d = f.Show({30, 5, 1, 7, 0, ""});  // no mark selected: the top one is the stop
  d.Cmd_Can->setFocus(Qt::TabFocusReason);
  f.Key(Qt::Key_Tab);
  ASSERT_EQ(f.Focus(), d.lbl_BGM[1]);
  EXPECT_EQ(f.Selected(), -1);  // reaching the group selects nothing
  const struct {
    Qt::Key key;
    int kind;
  } steps[] = {{Qt::Key_Down, 0}, {Qt::Key_Down, 2}, {Qt::Key_Right, 1}, {Qt::Key_Up, 2},
               {Qt::Key_Left, 0}, {Qt::Key_Left, 1}, {Qt::Key_Space, 1}};
  for (const auto& s : steps) {
    f.Key(s.key);
    EXPECT_EQ(f.Selected(), s.kind);
    EXPECT_EQ(d.lbl_BGM[s.kind]->hasFocus(), true) << s.kind;
    EXPECT_EQ(f.start.b.Settings().BgmKind, s.kind);
  }
  // Shift+Tab leaves the group for ｷｬﾝｾﾙ, Tab comes back to the selected mark.
  f.Key(Qt::Key_Down);
  f.Key(Qt::Key_Backtab);
  EXPECT_EQ(f.Focus(), d.Cmd_Can);
  f.Key(Qt::Key_Tab);
  EXPECT_EQ(f.Focus(), d.lbl_BGM[0]);
  // The mouse still selects, and the stop follows it.
  QTest::mousePress(d.lbl_BGM[2], Qt::RightButton);
  EXPECT_EQ(f.Focus(), d.lbl_BGM[2]);
  f.Key(Qt::Key_Tab);
  EXPECT_EQ(f.Focus(), d.BGM_Repeat);
}

// Space and Return on a focused button press it; Return anywhere else is 設定's, Escape
// anywhere is ｷｬﾝｾﾙ's; the link opens on Return.
TEST(DialogKeys, KeysPressTheButtonsTheDefaultAndCancel) {
  enum Outcome { Saved, Cancelled, Chooser, HomePageOpened };
  struct Row {
    const char* name;
    int target;  // 0 設定, 1 ｷｬﾝｾﾙ, 2 "...", 3 repeat box, 4 slider, 5 a mark, 6 the link
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    Outcome outcome;
  } const rows[] = {
      {"Space on 設定", 0, Qt::Key_Space, Qt::NoModifier, Saved},
      {"Return on 設定", 0, Qt::Key_Return, Qt::NoModifier, Saved},
      {"Space on ｷｬﾝｾﾙ", 1, Qt::Key_Space, Qt::NoModifier, Cancelled},
      {"Return on ｷｬﾝｾﾙ", 1, Qt::Key_Return, Qt::NoModifier, Cancelled},
      {"Space on ...", 2, Qt::Key_Space, Qt::NoModifier, Chooser},
      {"keypad Enter on ...", 2, Qt::Key_Enter, Qt::KeypadModifier, Chooser},
      {"Return in the repeat box", 3, Qt::Key_Return, Qt::NoModifier, Saved},
      {"keypad Enter on the slider", 4, Qt::Key_Enter, Qt::KeypadModifier, Saved},
      {"Return on a mark", 5, Qt::Key_Return, Qt::NoModifier, Saved},
      {"Escape in the repeat box", 3, Qt::Key_Escape, Qt::NoModifier, Cancelled},
      {"Escape on 設定", 0, Qt::Key_Escape, Qt::NoModifier, Cancelled},
      {"Escape on a mark", 5, Qt::Key_Escape, Qt::NoModifier, Cancelled},
      {"Return on the link", 6, Qt::Key_Return, Qt::NoModifier, HomePageOpened},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    KeyDialog f;
    TessalP& d = f.Show({30, 5, 1, 0, 0, ""});
    QWidget* const targets[] = {d.Cmd_OK, d.Cmd_Can, d.Cmd_BGM, d.BGM_Repeat, d.HS_Max, d.lbl_BGM[0], d.lbl_URL};
    targets[r.target]->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(f.Focus(), r.target == 3 ? static_cast<QWidget*>(d.BGM_Repeat) : targets[r.target]);
    d.BGM_Repeat->lineEdit()->setText(QStringLiteral("7"));
    f.Key(r.key, r.mods);
    if (r.outcome == Saved) {
      EXPECT_THAT(Writes(f.start.profile),
                  ElementsAre("最大のうねり= 30", "BGM区分= 0", "BGMﾘﾋﾟｰﾄ= 7", "BGMﾌｧｲﾙ="));
    } else {
      EXPECT_THAT(f.start.profile.writes, IsEmpty());
    }
    const bool closes = r.outcome == Saved || r.outcome == Cancelled;
    EXPECT_EQ(d.isVisible(), !closes);
    EXPECT_EQ(f.files.requests.size(), r.outcome == Chooser ? 1u : 0u);
    EXPECT_EQ(f.shell.calls.size(), r.outcome == HomePageOpened ? 1u : 0u);
  }
}

// Space shows the pressed face while it is held and clicks when it is let go; a Space
// held while the focus moves on clicks nothing.
TEST(DialogKeys, SpaceHeldShowsThePressedFaceAndClicksOnRelease) {
  KeyDialog f;
  TessalP& d = f.Show({30, 5, 1, 0, 0, ""});
  d.Cmd_BGM->setFocus(Qt::TabFocusReason);
  QTest::keyPress(d.Cmd_BGM, Qt::Key_Space);
  EXPECT_EQ(d.Cmd_BGM->ShownFace(), CommandFace::Pressed);
  EXPECT_TRUE(f.files.requests.empty());
  QTest::keyRelease(d.Cmd_BGM, Qt::Key_Space);
  EXPECT_EQ(f.files.requests.size(), 1u);
  EXPECT_EQ(d.Cmd_BGM->ShownFace(), CommandFace::Selected);

  QTest::keyPress(d.Cmd_BGM, Qt::Key_Space);
  d.HS_Max->setFocus(Qt::TabFocusReason);
  QTest::keyRelease(d.Cmd_BGM, Qt::Key_Space);
  EXPECT_EQ(f.files.requests.size(), 1u);
  EXPECT_EQ(d.Cmd_BGM->ShownFace(), CommandFace::Normal);
}

TEST(DialogKeys, AccessKeysReachEveryControl) {
  KeyDialog f;
  TessalP& d = f.Show({30, 5, 1, 0, 0, ""});
  const struct {
    Qt::Key key;
    QWidget* focus;
    int kind;
  } keys[] = {{Qt::Key_M, d.lbl_BGM[2], 2}, {Qt::Key_D, d.lbl_BGM[1], 1}, {Qt::Key_N, d.lbl_BGM[0], 0},
              {Qt::Key_R, d.BGM_Repeat, 0}, {Qt::Key_W, d.HS_Max, 0},     {Qt::Key_H, d.lbl_URL, 0}};
  for (const auto& k : keys) {
    f.Key(k.key, Qt::AltModifier);
    EXPECT_EQ(f.Focus(), k.focus) << QKeySequence(k.key).toString().toStdString();
    EXPECT_EQ(f.Selected(), k.kind);
  }
  f.Key(Qt::Key_F, Qt::AltModifier);
  EXPECT_EQ(f.files.requests.size(), 1u);
  f.Key(Qt::Key_M, Qt::AltModifier);
  f.Key(Qt::Key_S, Qt::AltModifier);
  EXPECT_THAT(Writes(f.start.profile),
              ElementsAre("最大のうねり= 30", "BGM区分= 2", "BGMﾘﾋﾟｰﾄ= 0", "BGMﾌｧｲﾙ="));
  EXPECT_FALSE(d.isVisible());
}

TEST(DialogKeys, AltCCancels) {
  KeyDialog f;
  TessalP& d = f.Show({30, 5, 1, 0, 0, ""});
  f.Key(Qt::Key_C, Qt::AltModifier);
  EXPECT_THAT(f.start.profile.writes, IsEmpty());
  EXPECT_FALSE(d.isVisible());
}

// What a Japanese input method gives in full-width mode is read as the number it shows.
TEST(DialogKeys, FullWidthDigitsInTheRepeatBoxAreSavedAsDigits) {
  const struct {
    const char* typed;
    const char* saved;
  } cases[] = {{"１２", " 12"}, {"　７　", " 7"}, {"１2", " 12"}, {"２．５", " 2"}, {"ａｂｃ", " 0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    KeyDialog f;
    TessalP& d = f.Show({30, 5, 1, 1, 3, ""});
    d.BGM_Repeat->setFocus(Qt::TabFocusReason);
    d.BGM_Repeat->lineEdit()->clear();
    // As an input method commits it: text with no key of its own.
    for (const QChar ch : QString::fromUtf8(c.typed)) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(d.BGM_Repeat->lineEdit(), &press);
    }
    ASSERT_EQ(d.BGM_Repeat->currentText(), QString::fromUtf8(c.typed));
    f.Key(Qt::Key_Return);
    EXPECT_THAT(Writes(f.start.profile),
                ElementsAre("最大のうねり= 30", "BGM区分= 1", std::string("BGMﾘﾋﾟｰﾄ=") + c.saved, "BGMﾌｧｲﾙ="));
  }
}

}  // namespace
}  // namespace tessal
