// What assistive technology learns of the settings dialog through Qt's accessibility
// interfaces (the same ones the AT-SPI bridge reads): every control's role, name, state
// and actions; and the focus mark on the buttons, drawn inside their faces' frame with
// at least 3:1 contrast.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QScrollBar>

#include <cmath>
#include <string>

#include "dialog_fixture.h"

namespace tessal {
namespace {

struct Described {
  QAccessible::Role role;
  std::string name;
};

Described Of(QWidget* w) {
  QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
  if (!i) return {QAccessible::NoRole, ""};
  return {i->role(), i->text(QAccessible::Name).toStdString()};
}

QStringList Actions(QWidget* w) {
  QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
  QAccessibleActionInterface* a = i ? i->actionInterface() : nullptr;
  return a ? a->actionNames() : QStringList{};
}

void DoAction(QWidget* w, const QString& action) {
  QAccessible::queryAccessibleInterface(w)->actionInterface()->doAction(action);
}

TEST(DialogAccess, EveryControlHasItsRoleAndName) {
  DialogFixture f;
  TessalP& d = f.Open({30, 5, 1, 2, 0, ""});
  d.show();
  const std::string link = d.lbl_URL->text().toStdString();
  const struct {
    QWidget* w;
    QAccessible::Role role;
    const char* name;
  } controls[] = {
      {d.Cmd_OK, QAccessible::Button, "設定"},
      {d.Cmd_Can, QAccessible::Button, "ｷｬﾝｾﾙ"},
      {d.Cmd_BGM, QAccessible::Button, "BGMﾌｧｲﾙを選ぶ"},
      {d.lbl_BGM[0], QAccessible::RadioButton, "無し"},
      {d.lbl_BGM[1], QAccessible::RadioButton, "音楽CD"},
      {d.lbl_BGM[2], QAccessible::RadioButton, "MP3、WAV"},
      {d.BGM_Repeat, QAccessible::ComboBox, "曲目をﾘﾋﾟｰﾄ"},
      {d.HS_Max, QAccessible::ScrollBar, "最大のうねり"},
      {d.lbl_URL, QAccessible::Link, link.c_str()},
      {d.Img_BGM[1], QAccessible::Graphic, "音楽CD"},
  };
  for (const auto& c : controls) {
    const Described got = Of(c.w);
    EXPECT_EQ(got.role, c.role) << c.name;
    EXPECT_EQ(got.name, c.name);
  }
  // The repeat box's text is its value, not its name.
  d.BGM_Repeat->setEditText(QStringLiteral("7"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(d.BGM_Repeat)->text(QAccessible::Value).toStdString(), "7");
  EXPECT_EQ(Of(d.BGM_Repeat).name, "曲目をﾘﾋﾟｰﾄ");
}

TEST(DialogAccess, StatesFollowTheDialog) {
  DialogFixture f;
  TessalP& d = f.Open({30, 5, 1, 2, 0, ""});
  d.PreviewRunning = false;
  d.show();
  QApplication::setActiveWindow(&d);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  const auto state = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->state(); };
  EXPECT_TRUE(state(d.lbl_BGM[2]).checked);
  EXPECT_FALSE(state(d.lbl_BGM[0]).checked);
  EXPECT_TRUE(state(d.lbl_BGM[0]).checkable);
  EXPECT_TRUE(state(d.Cmd_OK).defaultButton);
  EXPECT_FALSE(state(d.Cmd_Can).defaultButton);
  EXPECT_TRUE(state(d.Cmd_Can).focusable);
  QTest::mousePress(d.lbl_BGM[0], Qt::LeftButton);
  EXPECT_TRUE(state(d.lbl_BGM[0]).checked);
  EXPECT_FALSE(state(d.lbl_BGM[2]).checked);
  d.Cmd_Can->setFocus(Qt::TabFocusReason);
  EXPECT_TRUE(state(d.Cmd_Can).focused);
}

// Each action does what the control's click or key does, once the call has been
// answered (a press may close the program or open a modal window).
TEST(DialogAccess, ActionsPressSelectAndOpen) {
  DialogFixture f;
  TessalP& d = f.Open({30, 5, 1, 0, 0, ""});
  d.show();
  const QString press = QAccessibleActionInterface::pressAction();
  for (QWidget* w : {static_cast<QWidget*>(d.Cmd_OK), static_cast<QWidget*>(d.Cmd_BGM),
                     static_cast<QWidget*>(d.lbl_BGM[1]), static_cast<QWidget*>(d.lbl_URL)})
    EXPECT_TRUE(Actions(w).contains(press)) << Of(w).name;
  // Only the control's own queued call: the dialog's preview loop waits in the queue too.
  const auto answered = [](QWidget* w) { QCoreApplication::sendPostedEvents(w, QEvent::MetaCall); };
  DoAction(d.lbl_BGM[1], press);
  EXPECT_EQ(f.Selected(), 0);
  answered(d.lbl_BGM[1]);
  EXPECT_EQ(f.Selected(), 1);
  DoAction(d.lbl_URL, press);
  answered(d.lbl_URL);
  EXPECT_EQ(f.shell.calls.size(), 1u);
  DoAction(d.Cmd_BGM, press);
  EXPECT_TRUE(f.files.requests.empty());
  answered(d.Cmd_BGM);
  EXPECT_EQ(f.files.requests.size(), 1u);
  DoAction(d.Cmd_OK, press);
  EXPECT_TRUE(d.isVisible());
  answered(d.Cmd_OK);
  EXPECT_THAT(Writes(f.start.profile),
              ::testing::ElementsAre("最大のうねり= 30", "BGM区分= 1", "BGMﾘﾋﾟｰﾄ= 0", "BGMﾌｧｲﾙ="));
  EXPECT_FALSE(d.isVisible());
}

double Luminance(QRgb c) {
  const auto lin = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}
double Contrast(QRgb a, QRgb b) {
  const double x = Luminance(a), y = Luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The focused button shows a mark that stands out at least 3:1 from the face beneath it
// all the way round (no two neighbouring pixels of the mark both fainter), and the
// faces' frame outside it stays the picture's.
TEST(DialogAccess, TheFocusMarkHasContrastAndLeavesTheFrame) {
  DialogFixture f;
  TessalP& d = f.Open({30, 5, 1, 0, 0, ""});
  d.PreviewRunning = false;
  d.show();
  QApplication::setActiveWindow(&d);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  for (Command* c : {d.Cmd_OK, d.Cmd_Can, d.Cmd_BGM}) {
    c->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(c->hasFocus());
    const QImage shown = c->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage& face = c->Surface();
    ASSERT_EQ(shown.size(), face.size());
    const QRect mark = c->FocusMarkRect();
    std::vector<bool> strong;
    const auto at = [&](int x, int y) { strong.push_back(Contrast(shown.pixel(x, y), face.pixel(x, y)) >= 3.0); };
    for (int x = mark.left(); x <= mark.right(); ++x) at(x, mark.top());
    for (int y = mark.top() + 1; y <= mark.bottom(); ++y) at(mark.right(), y);
    for (int x = mark.right() - 1; x >= mark.left(); --x) at(x, mark.bottom());
    for (int y = mark.bottom() - 1; y > mark.top(); --y) at(mark.left(), y);
    for (size_t i = 0; i < strong.size(); ++i)
      EXPECT_TRUE(strong[i] || strong[(i + 1) % strong.size()]) << c->Caption().toStdString() << " at " << i;
    for (int y = 0; y < face.height(); ++y)
      for (int x = 0; x < face.width(); ++x) {
        if (mark.contains(x, y)) continue;  // the mark and the caption within it
        ASSERT_EQ(shown.pixel(x, y), face.pixel(x, y)) << c->Caption().toStdString() << " " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace tessal
