// The button's state machine on its own: every (state, event) pair of the transition
// table, and the gradient direction each paint takes from the mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/button/button_logic.h"

namespace tessal {
namespace {

// Takes the window's place and logs what the logic asks of it. Each PaintFace call adds one entry
// to both faces and inverts, so their last entries describe the same paint.
struct RecordingView : CommandView {
  void PaintFace(CommandFace face, bool invert) override {
    faces.push_back(face);
    inverts.push_back(invert);
  }
  void SetCaptionEnabled(bool enabled) override { captionEnabled = enabled; }
  void StartHoverTimer(int ms) override { timerMs = ms; }
  void RaiseClick() override { ++clicks; }
  void Clear() {
    faces.clear();
    inverts.clear();
    clicks = 0;
  }
  std::vector<CommandFace> faces;
  std::vector<bool> inverts;
  bool captionEnabled = false;
  int timerMs = 0;
  int clicks = 0;
};

enum class Event { Move, LeftDown, LeftUp, RightDown, RightUp, MiddleUp, FocusIn, FocusOut, TickOutside, TickInside };

void Apply(CommandLogic& l, Event e) {
  switch (e) {
    case Event::Move: l.MouseMove(); break;
    case Event::LeftDown: l.MouseDown(kLeftButton); break;
    case Event::LeftUp: l.MouseUp(kLeftButton); break;
    case Event::RightDown: l.MouseDown(kRightButton); break;
    case Event::RightUp: l.MouseUp(kRightButton); break;
    case Event::MiddleUp: l.MouseUp(kMiddleButton); break;
    case Event::FocusIn: l.FocusGained(); break;
    case Event::FocusOut: l.FocusLost(); break;
    case Event::TickOutside: l.Tick(false); break;
    case Event::TickInside: l.Tick(true); break;
  }
}

// Brings an enabled, initialised machine into `mode` through ordinary input.
void Reach(CommandLogic& l, CommandMode mode) {
  // The flag comes first because a disabled machine ignores the input below. Initialize then takes
  // the mode from None to Idle, so Idle needs no further event.
  l.SetEnabledFlag(true);
  l.Initialize();
  if (mode == CommandMode::Hot) l.MouseMove();
  if (mode == CommandMode::Focused) l.FocusGained();
  if (mode == CommandMode::FocusedHot) {
    // Focus before the move matters: this path ends on HighLightSelect with the gradient not
    // inverted. Moving first would reach the same mode, but with Pressed painted last and the
    // gradient inverted.
    l.FocusGained();
    l.MouseMove();
  }
  // A failed ASSERT leaves only this helper; the failure is recorded, but the calling test runs
  // on.
  ASSERT_EQ(l.Mode(), mode);
}

using M = CommandMode;
using F = CommandFace;
using E = Event;

// One event on a fresh machine. faces is the complete sequence of paints expected, so an empty
// list demands that nothing is repainted.
struct Row {
  M from;
  Event event;
  M to;
  std::vector<F> faces;
  int clicks;
};

// No button is held when a row starts, so the LeftUp rows are releases with no press before them.
// They still raise Click, as the right and middle buttons do, unless the mode is Focused. Face and
// mode are separate: LeftUp in Hot paints Normal yet the mode stays Hot.
const Row kTable[] = {
    {M::Idle, E::Move, M::Hot, {F::HighLight}, 0},
    {M::Hot, E::Move, M::Hot, {}, 0},
    {M::Focused, E::Move, M::FocusedHot, {F::HighLightSelect}, 0},
    {M::FocusedHot, E::Move, M::FocusedHot, {}, 0},
    {M::Idle, E::LeftDown, M::Idle, {F::Pressed}, 0},
    {M::Hot, E::LeftDown, M::Hot, {F::Pressed}, 0},
    {M::Focused, E::LeftDown, M::Focused, {F::Pressed}, 0},
    {M::FocusedHot, E::LeftDown, M::FocusedHot, {F::Pressed}, 0},
    {M::Idle, E::RightDown, M::Idle, {}, 0},
    {M::Hot, E::RightDown, M::Hot, {}, 0},
    {M::Hot, E::LeftUp, M::Hot, {F::Normal}, 1},
    {M::FocusedHot, E::LeftUp, M::FocusedHot, {F::HighLightSelect}, 1},
    {M::Idle, E::LeftUp, M::Idle, {}, 1},
    {M::Idle, E::RightUp, M::Idle, {}, 1},
    {M::Idle, E::MiddleUp, M::Idle, {}, 1},
    {M::Hot, E::RightUp, M::Hot, {}, 1},
    {M::FocusedHot, E::MiddleUp, M::FocusedHot, {}, 1},
    {M::Focused, E::LeftUp, M::Focused, {}, 0},
    {M::Focused, E::RightUp, M::Focused, {}, 0},
    {M::Hot, E::FocusIn, M::FocusedHot, {F::Pressed}, 0},
    {M::Idle, E::FocusIn, M::Focused, {F::Selected}, 0},
    {M::Focused, E::FocusIn, M::Focused, {F::Selected}, 0},
    {M::FocusedHot, E::FocusIn, M::Focused, {F::Selected}, 0},
    {M::Idle, E::FocusOut, M::Idle, {}, 0},
    {M::Hot, E::FocusOut, M::Idle, {F::Normal}, 0},
    {M::Focused, E::FocusOut, M::Idle, {F::Normal}, 0},
    {M::FocusedHot, E::FocusOut, M::Idle, {F::Normal}, 0},
    {M::Hot, E::TickOutside, M::Idle, {F::Normal}, 0},
    {M::FocusedHot, E::TickOutside, M::Focused, {F::Selected}, 0},
    {M::Idle, E::TickOutside, M::Idle, {}, 0},
    {M::Focused, E::TickOutside, M::Focused, {}, 0},
    {M::Idle, E::TickInside, M::Hot, {F::HighLight}, 0},
    {M::Focused, E::TickInside, M::Focused, {}, 0},
    {M::Hot, E::TickInside, M::Hot, {}, 0},
    {M::FocusedHot, E::TickInside, M::FocusedHot, {}, 0},
};

TEST(CommandLogic, TransitionTable) {
  for (const Row& row : kTable) {
    RecordingView view;
    CommandLogic logic(view);
    Reach(logic, row.from);
    // Reaching FocusedHot alone leaves two paints behind, Selected and HighLightSelect, which
    // would otherwise count towards the row.
    view.Clear();
    Apply(logic, row.event);
    SCOPED_TRACE("from " + std::to_string(static_cast<int>(row.from)) + " event " +
                 std::to_string(static_cast<int>(row.event)));
    EXPECT_EQ(logic.Mode(), row.to);
    EXPECT_EQ(view.faces, row.faces);
    EXPECT_EQ(view.clicks, row.clicks);
    const bool held = row.event == E::LeftDown;
    EXPECT_EQ(logic.MouseHeld(), held);
  }
}

TEST(CommandLogic, InitializeStartsTheHoverTimerAndNothingMatchesBeforeIt) {
  RecordingView view;
  CommandLogic logic(view);
  logic.SetEnabledFlag(true);
  for (Event e : {E::Move, E::TickOutside}) Apply(logic, e);
  EXPECT_EQ(logic.Mode(), M::None);
  EXPECT_TRUE(view.faces.empty());
  // Mode 0 is not Focused, so a release still raises Click.
  logic.MouseUp(kLeftButton);
  EXPECT_EQ(view.clicks, 1);
  // Neither the flag nor input starts the timer; that waits for Initialize.
  EXPECT_EQ(view.timerMs, 0);
  logic.Initialize();
  EXPECT_EQ(logic.Mode(), M::Idle);
  EXPECT_EQ(view.timerMs, 100);
}

TEST(CommandLogic, DisabledIgnoresAllInputButPaintsItsLook) {
  RecordingView view;
  CommandLogic logic(view);
  // No SetEnabledFlag call comes before this, so the machine is still in its starting state, which
  // is disabled. Initialize reaches Idle all the same.
  logic.Initialize();
  for (Event e : {E::Move, E::LeftDown, E::LeftUp, E::RightUp, E::FocusIn, E::FocusOut, E::TickOutside})
    Apply(logic, e);
  EXPECT_EQ(logic.Mode(), M::Idle);
  EXPECT_FALSE(logic.MouseHeld());
  EXPECT_TRUE(view.faces.empty());
  EXPECT_EQ(view.clicks, 0);
  // Resize repaints even while disabled. faces was empty until here, so Disable must be the one
  // paint it makes.
  logic.Resize();
  EXPECT_EQ(view.faces, std::vector<F>{F::Disable});
  EXPECT_FALSE(view.captionEnabled);
  logic.SetEnabledFlag(true);
  // Setting the flag paints nothing by itself; this call brings the face and the caption in line
  // with it.
  logic.ApplyEnabledLook();
  EXPECT_EQ(view.faces.back(), F::Normal);
  EXPECT_TRUE(view.captionEnabled);
}

TEST(CommandLogic, HeldButtonKeepsFocusedUntilReleasedThenMoveTurnsHot) {
  RecordingView view;
  CommandLogic logic(view);
  Reach(logic, M::FocusedHot);
  logic.MouseDown(kLeftButton);
  logic.Tick(false);  // dragged off
  EXPECT_EQ(logic.Mode(), M::Focused);
  // Without the held button this move would turn Focused into FocusedHot.
  logic.MouseMove();  // back over it, still held
  EXPECT_EQ(logic.Mode(), M::Focused);
  view.Clear();
  // The release arrives in Focused, where it raises no Click, so a press that was dragged off does
  // not click even after the pointer returns.
  logic.MouseUp(kLeftButton);
  EXPECT_EQ(view.clicks, 0);
  logic.MouseMove();
  EXPECT_EQ(logic.Mode(), M::FocusedHot);
}

// Idle and Focused paint white on top, Hot lavender on top, FocusedHot keeps what the
// face before it had.
TEST(CommandLogic, GradientDirectionFollowsTheMode) {
  RecordingView view;
  CommandLogic logic(view);
  Reach(logic, M::Idle);
  logic.MouseMove();  // Hot
  EXPECT_TRUE(view.inverts.back());
  logic.FocusGained();  // Hot -> FocusedHot keeps the inverted one
  EXPECT_EQ(view.faces.back(), F::Pressed);
  EXPECT_TRUE(view.inverts.back());
  logic.MouseUp(kLeftButton);
  EXPECT_TRUE(view.inverts.back());
  // Painting in Focused resets the direction the next face inherits. HighLightSelect is thus
  // inverted after the release above and not after the move below: the path decides, not the face.
  logic.Tick(false);  // Focused
  EXPECT_FALSE(view.inverts.back());
  logic.MouseMove();  // Focused -> FocusedHot keeps white on top
  EXPECT_EQ(view.faces.back(), F::HighLightSelect);
  EXPECT_FALSE(view.inverts.back());
}

}  // namespace
}  // namespace tessal
