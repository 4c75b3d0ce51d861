// The button's state machine under the keyboard: Space presses and clicks on release,
// Return clicks at once, and neither changes the mode the mouse and the focus set.
#include <gtest/gtest.h>

#include <vector>

#include "core/button/button_logic.h"

namespace tessal {
namespace {

struct View : CommandView {
  void PaintFace(CommandFace face, bool) override { faces.push_back(face); }
  void SetCaptionEnabled(bool) override {}
  void StartHoverTimer(int) override {}
  void RaiseClick() override { ++clicks; }
  std::vector<CommandFace> faces;
  int clicks = 0;
};

using F = CommandFace;
using M = CommandMode;

TEST(CommandKeys, SpacePressesAndClicksOnReleaseInEveryMode) {
  const struct {
    M mode;
    F after;
  } cases[] = {{M::Focused, F::Selected}, {M::FocusedHot, F::HighLightSelect}};
  for (const auto& c : cases) {
    View v;
    CommandLogic l(v);
    l.SetEnabledFlag(true);
    l.Initialize();
    l.FocusGained();
    if (c.mode == M::FocusedHot) l.MouseMove();
    ASSERT_EQ(l.Mode(), c.mode);
    v.faces.clear();
    l.SpaceDown();
    l.SpaceDown();  // a second press while held: nothing more
    EXPECT_EQ(v.faces, std::vector<F>{F::Pressed});
    EXPECT_EQ(v.clicks, 0);
    l.SpaceUp();
    EXPECT_EQ(v.faces, (std::vector<F>{F::Pressed, c.after}));
    EXPECT_EQ(v.clicks, 1);
    EXPECT_EQ(l.Mode(), c.mode);
    l.SpaceUp();  // a release with no press
    EXPECT_EQ(v.clicks, 1);
  }
}

TEST(CommandKeys, FocusLostWhileSpaceIsHeldCancelsTheClick) {
  View v;
  CommandLogic l(v);
  l.SetEnabledFlag(true);
  l.Initialize();
  l.FocusGained();
  l.SpaceDown();
  l.FocusLost();
  l.SpaceUp();
  EXPECT_EQ(v.clicks, 0);
  EXPECT_EQ(v.faces.back(), F::Normal);
}

TEST(CommandKeys, ReturnClicksAtOnceAndADisabledButtonTakesNoKey) {
  View v;
  CommandLogic l(v);
  l.SetEnabledFlag(true);
  l.Initialize();
  l.KeyClick();
  EXPECT_EQ(v.clicks, 1);
  EXPECT_TRUE(v.faces.empty());
  l.SetEnabledFlag(false);
  l.KeyClick();
  l.SpaceDown();
  l.SpaceUp();
  EXPECT_EQ(v.clicks, 1);
  EXPECT_TRUE(v.faces.empty());
}

}  // namespace
}  // namespace tessal
