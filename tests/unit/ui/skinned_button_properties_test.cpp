// The button's properties with their side effects, the first-use initialisation, and
// saving and restoring through the container's store.
#include <gtest/gtest.h>

#include <QtGui/QFocusEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include "button_fixture.h"

namespace tessal {
namespace {

using test::ButtonHost;
using Strings = std::vector<std::string>;

// Asks for the active colour group by name, so the answer does not switch to the disabled group's
// colour while the label is disabled.
QColor CaptionColour(Command& b) {
  return b.CaptionLabel()->palette().color(QPalette::Active, QPalette::WindowText);
}

TEST(CommandProperties, CreationState) {
  ButtonHost host;
  Command& b = *host.button;
  EXPECT_FALSE(b.EnabledFlag());
  EXPECT_EQ(b.FirstRun(), 0);
  EXPECT_EQ(b.Caption(), "Command");
  EXPECT_EQ(b.BackStyle(), 1);
  EXPECT_EQ(CaptionColour(b), QColor(0, 0, 0));
  EXPECT_EQ(b.CaptionLabel()->font().family(), UiFont().family());
  // 9.75 x 96 / 72 = 13 exactly, so no rounding is involved.
  EXPECT_EQ(b.CaptionLabel()->font().pixelSize(), 13);  // 9.75 points in 96-dpi pixels
  // The first resize paints the disabled look.
  EXPECT_EQ(b.ShownFace(), CommandFace::Disable);
  EXPECT_FALSE(b.CaptionLabel()->isEnabled());
}

TEST(CommandProperties, CaptionCommandIsNotSavedAndRestoresAsCommand1) {
  ButtonHost saved;
  // This read has a side effect the test needs: it sets the enabled flag and moves FirstRun to 1,
  // the values a restore assumes when they are absent. Without it both would be saved and the
  // store would not be empty.
  saved.button->Enabled();  // first use
  // The creation font differs from the ambient one and would otherwise be stored.
  saved.button->SetFont(saved.site.ambient);
  PropertyStore store;
  saved.button->Save(store);
  EXPECT_TRUE(store.Empty());

  ButtonHost restored;
  restored.button->Restore(store);
  // The round trip is not exact: "Command" is left out on saving, and a missing caption restores
  // as "Command1".
  EXPECT_EQ(restored.button->Caption(), "Command1");
  EXPECT_EQ(restored.button->Font(), restored.site.ambient);
  EXPECT_TRUE(restored.button->EnabledFlag());
  EXPECT_EQ(restored.button->FirstRun(), 1);
}

TEST(CommandProperties, DialogStyleStoreRestoresEnabledOpaqueBlackNormal) {
  ButtonHost host;
  Command& b = *host.button;
  PropertyStore store;
  store.Put("_ExtentX", int32_t{2143});  // the container's own entries
  store.Put("caption", std::string("設定"));
  StoredFont bold{"ＭＳ Ｐゴシック", 9.75, 700, false, false, false, 128};
  store.Put("font", bold);
  b.Restore(store);
  EXPECT_TRUE(b.EnabledFlag());
  EXPECT_EQ(b.FirstRun(), 1);
  EXPECT_EQ(b.BackStyle(), 1);
  EXPECT_EQ(b.Caption(), "設定");
  EXPECT_EQ(b.Font(), bold);
  EXPECT_EQ(b.CaptionLabel()->font().weight(), QFont::Bold);
  EXPECT_EQ(CaptionColour(b), QColor(0, 0, 0));
  EXPECT_EQ(b.ShownFace(), CommandFace::Normal);
  EXPECT_TRUE(b.CaptionLabel()->isEnabled());
  // Restoring sets the properties without sending change notices to the site.
  EXPECT_TRUE(host.site.changed.empty());
  // Saving it back leaves the container's entry alone and stores only what differs.
  b.Save(store);
  // Keys match in any letter case, so saving "Caption" replaces the "caption" entry instead of
  // adding a second one. That keeps the total at three: the extent, the caption and the font.
  EXPECT_TRUE(store.Contains("_extentx"));
  EXPECT_TRUE(store.Contains("Caption"));
  EXPECT_TRUE(store.Contains("Font"));
  EXPECT_EQ(store.Size(), 3u);
}

TEST(CommandProperties, SaveWritesWhatDiffersFromItsDefaults) {
  ButtonHost host;
  Command& b = *host.button;
  b.SetEnabled(false);
  b.SetCaption("OK");
  b.SetVisible(0);
  PropertyStore store;
  b.Save(store);
  // std::get throws if the stored value has another type, so these lines also pin the types: a
  // bool, an unsigned byte, a 16-bit integer and a string.
  EXPECT_EQ(std::get<bool>(*store.Find("Enabled")), false);
  EXPECT_EQ(std::get<uint8_t>(*store.Find("FirstRun")), 0);
  EXPECT_EQ(std::get<int16_t>(*store.Find("Visible")), 0);
  EXPECT_EQ(std::get<std::string>(*store.Find("Caption")), "OK");
  EXPECT_FALSE(store.Contains("FontColour"));
  // The creation font is not the container's ambient font, so it is stored; the same
  // font as the ambient one is not.
  EXPECT_EQ(std::get<StoredFont>(*store.Find("Font")), FromQFont(UiFont()));
  b.SetFont(host.site.ambient);
  // Saving into the same store again must remove the font entry left by the first save, not merely
  // skip writing it.
  b.Save(store);
  EXPECT_FALSE(store.Contains("Font"));
}

TEST(CommandProperties, RestoreSkipsValuesTheTargetRefuses) {
  ButtonHost host;
  Command& b = *host.button;
  PropertyStore store;
  // 300 does not fit the byte that holds FirstRun; cut down to one it would become 44. A refused
  // value leaves the property as it was, so FirstRun stays 0 and the button stays disabled,
  // whereas an absent entry would have given 1 and enabled.
  store.Put("FirstRun", int32_t{300});
  store.Put("Visible", int16_t{2});
  store.Put("FontColour", std::string("abc"));
  store.Put("Enabled", std::string("maybe"));
  b.Restore(store);
  EXPECT_EQ(b.FirstRun(), 0);
  EXPECT_EQ(b.BackStyle(), 1);
  EXPECT_FALSE(b.EnabledFlag());
  EXPECT_EQ(b.ShownFace(), CommandFace::Disable);

  store = PropertyStore();
  // Colours keep red in the lowest byte, so 0x0000FF is red, not blue.
  store.Put("fontcolour", int32_t{0x0000FF});
  // Text that reads as a number is converted, unlike "abc" above.
  store.Put("VISIBLE", std::string("0"));
  b.Restore(store);
  EXPECT_EQ(CaptionColour(b), QColor(255, 0, 0));
  EXPECT_EQ(b.BackStyle(), 0);
}

TEST(CommandProperties, VisibleReadsAs255Or0) {
  ButtonHost host;
  host.RestoreAndInitialize();
  Command& b = *host.button;
  // Any non-zero value such as 7 makes the button opaque; what was written is not kept, and
  // reading gives 255.
  b.SetVisible(7);
  EXPECT_EQ(b.Visible(), 255);
  EXPECT_EQ(b.BackStyle(), 1);
  b.SetVisible(0);
  EXPECT_EQ(b.Visible(), 0);
  EXPECT_EQ(b.BackStyle(), 0);
  // Still painted, no longer shown: the form's background shows through.
  EXPECT_FALSE(b.Surface().isNull());
  host.window->setAutoFillBackground(true);
  QPalette p = host.window->palette();
  p.setColor(QPalette::Window, QColor(0, 255, 0));
  host.window->setPalette(p);
  const QImage shot = host.window->grab().toImage();
  // The point lies inside the 81 x 25 button, so green here can only be the window's background.
  EXPECT_EQ(shot.pixelColor(host.button->x() + 40, host.button->y() + 20), QColor(0, 255, 0));
  EXPECT_EQ(host.site.changed, (Strings{"Visible", "Visible"}));
}

TEST(CommandProperties, ReadsRepaintNormalWithoutChangingMode) {
  ButtonHost host;
  host.RestoreAndInitialize();
  Command& b = *host.button;
  host.FocusIn();
  ASSERT_EQ(b.ShownFace(), CommandFace::Selected);
  // Reading the colour is not passive: it repaints the normal face over the selected one while the
  // mode stays Focused. The focus event is therefore sent again before each of the later reads.
  EXPECT_EQ(b.FontColour(), 0);
  EXPECT_EQ(b.ShownFace(), CommandFace::Normal);
  EXPECT_EQ(b.Mode(), CommandMode::Focused);
  host.FocusIn();
  EXPECT_TRUE(b.Enabled());
  EXPECT_EQ(b.ShownFace(), CommandFace::Normal);
  host.FocusIn();
  EXPECT_EQ(b.Visible(), 255);
  EXPECT_EQ(b.ShownFace(), CommandFace::Normal);
  EXPECT_EQ(b.Mode(), CommandMode::Focused);
}

TEST(CommandProperties, EnabledReadOfDisabledInitialisedButtonRepaintsDisable) {
  ButtonHost host;
  host.RestoreAndInitialize();
  Command& b = *host.button;
  b.SetEnabled(false);
  b.resize(90, 25);
  b.SetFacePicture(CommandFace::Disable, test::TracePicture(3));
  // FirstRun is already 1, so this read reports the flag and repaints to match it. On a button not
  // yet initialised the same call would switch the flag on and return true.
  EXPECT_FALSE(b.Enabled());
  EXPECT_EQ(b.ShownFace(), CommandFace::Disable);
  EXPECT_FALSE(b.CaptionLabel()->isEnabled());
}

TEST(CommandProperties, FirstEnabledReadInitialisesAndKeepsAColourWrittenBefore) {
  ButtonHost host;
  Command& b = *host.button;
  // The button is still disabled here, which is why the colour survives although FirstRun is 0;
  // the next test shows the enabled case.
  b.SetFontColour(0x0000FF);
  EXPECT_EQ(CaptionColour(b), QColor(255, 0, 0));
  EXPECT_TRUE(b.Enabled());
  EXPECT_EQ(b.FirstRun(), 1);
  EXPECT_TRUE(b.EnabledFlag());
  EXPECT_EQ(b.ShownFace(), CommandFace::Normal);
  EXPECT_TRUE(b.CaptionLabel()->isEnabled());
  EXPECT_EQ(CaptionColour(b), QColor(255, 0, 0));
  EXPECT_EQ(b.FontColour(), 0x0000FF);
}

TEST(CommandProperties, ColourWrittenWhileFirstRunIsZeroTurnsBlack) {
  ButtonHost host;
  Command& b = *host.button;
  // Setting the flag directly does not initialise the button. Enabled with FirstRun still 0 is the
  // state in which a colour write ends up black, both on the label and in the property.
  b.SetEnabled(true);
  EXPECT_EQ(b.FirstRun(), 0);
  b.SetFontColour(0x00FF00);
  EXPECT_EQ(CaptionColour(b), QColor(0, 0, 0));
  EXPECT_EQ(b.FontColour(), 0);
  // Once initialised, the colour holds.
  b.Enabled();
  b.SetFontColour(0x00FF00);
  EXPECT_EQ(CaptionColour(b), QColor(0, 255, 0));
}

TEST(CommandProperties, RefusedColourSendsNoNotice) {
  ButtonHost host;
  host.RestoreAndInitialize();
  Command& b = *host.button;
  b.SetFontColour(0x00123456);
  // The refused write leaves the earlier colour in place, and the single notice below belongs to
  // the first write.
  b.SetFontColour(0x01000000);  // no colour of the window system
  EXPECT_EQ(b.FontColour(), 0x00123456);
  EXPECT_EQ(host.site.changed, (Strings{"FontColour"}));
  // The top bit makes this negative as a signed 32-bit value, hence the cast. It reads back as
  // written, not as the colour it refers to.
  b.SetFontColour(static_cast<int32_t>(0x80000012u));  // a system colour
  EXPECT_EQ(b.FontColour(), static_cast<int32_t>(0x80000012u));
}

TEST(CommandProperties, EnabledOffAndOnOnFocusedButton) {
  ButtonHost host;
  host.RestoreAndInitialize();
  Command& b = *host.button;
  host.FocusIn();
  b.SetEnabled(false);
  EXPECT_EQ(b.ShownFace(), CommandFace::Disable);
  b.SetEnabled(true);
  // Disabling did not drop the focused mode, yet enabling paints the normal face and not the
  // selected one.
  EXPECT_EQ(b.ShownFace(), CommandFace::Normal);
  EXPECT_EQ(b.Mode(), CommandMode::Focused);
  EXPECT_EQ(host.site.changed, (Strings{"Enabled", "Enabled"}));
}

TEST(CommandProperties, CaptionAndFontWritesNotifyButDoNotRepaintOrMove) {
  ButtonHost host;
  host.RestoreAndInitialize();
  Command& b = *host.button;
  host.FocusIn();
  const QRect before = b.CaptionLabel()->geometry();
  b.SetCaption("ずっと長い長い長い長い長い長い長い長いキャプション");
  EXPECT_EQ(b.Caption(), "ずっと長い長い長い長い長い長い長い長いキャプション");
  EXPECT_EQ(b.CaptionLabel()->geometry(), before);
  // Neither writing nor reading the caption repaints, unlike reading the colour, Enabled() or
  // Visible(), which would have left the normal face.
  EXPECT_EQ(b.ShownFace(), CommandFace::Selected);
  StoredFont f{"IPAPGothic", 12, 400, true, true, false, 128};
  b.SetFont(f);
  EXPECT_EQ(b.Font(), f);
  EXPECT_TRUE(b.CaptionLabel()->font().italic());
  // The label keeps its place even with a larger font, so a long caption does not widen it.
  EXPECT_EQ(b.CaptionLabel()->geometry(), before);
  EXPECT_EQ(host.site.changed, (Strings{"Caption", "Font"}));
}

}  // namespace
}  // namespace tessal
