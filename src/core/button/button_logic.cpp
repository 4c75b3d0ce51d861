/*
 * Turns mouse, focus, keyboard and timer events into a mode, a face to paint and clicks. A handler
 * changes mode_ first and paints afterwards, because PaintFace derives the gradient direction from
 * the mode. Held mouse and Space are flags beside the mode, not modes of their own. The event
 * handlers do nothing until the enabled flag is set, which it is not at construction.
 */
#include "core/button/button_logic.h"

namespace tessal {

void CommandLogic::Initialize() {
  mode_ = CommandMode::Idle;
  view_.StartHoverTimer(kHoverIntervalMs);
}

void CommandLogic::MouseDown(int button) {
  if (!enabledFlag_) return;
  if (button != kLeftButton) return;
  mouseHeld_ = true;
  PaintFace(CommandFace::Pressed);
}

void CommandLogic::MouseMove() {
  if (!enabledFlag_) return;
  if (mode_ == CommandMode::Idle) {
    mode_ = CommandMode::Hot;
    PaintFace(CommandFace::HighLight);
  }
  // While the left button is down the mode stays Focused, so the pressed face is not painted over.
  if (mode_ == CommandMode::Focused && !mouseHeld_) {
    mode_ = CommandMode::FocusedHot;
    PaintFace(CommandFace::HighLightSelect);
  }
}

void CommandLogic::MouseUp(int button) {
  if (!enabledFlag_) return;
  if (button == kLeftButton) {
    mouseHeld_ = false;
    if (mode_ == CommandMode::Hot) PaintFace(CommandFace::Normal);
    if (mode_ == CommandMode::FocusedHot) PaintFace(CommandFace::HighLightSelect);
  }
  // The release point is not tested: a tick that saw the pointer leave already
  // turned FocusedHot into Focused.
  if (mode_ != CommandMode::Focused) view_.RaiseClick();
}

void CommandLogic::FocusGained() {
  if (!enabledFlag_) return;
  // Focus arriving with the pointer over the button, as a click brings it, keeps the pressed face;
  // MouseUp then paints HighLightSelect.
  if (mode_ == CommandMode::Hot) {
    mode_ = CommandMode::FocusedHot;
    PaintFace(CommandFace::Pressed);
  } else {
    mode_ = CommandMode::Focused;
    PaintFace(CommandFace::Selected);
  }
}

void CommandLogic::FocusLost() {
  if (!enabledFlag_) return;
  spaceHeld_ = false;  // a Space held while the focus went elsewhere clicks nothing
  if (mode_ != CommandMode::Idle) {
    mode_ = CommandMode::Idle;
    PaintFace(CommandFace::Normal);
  }
}

void CommandLogic::SpaceDown() {
  // The spaceHeld_ test swallows the key's auto-repeat, so one long press gives one click.
  if (!enabledFlag_ || spaceHeld_ || mouseHeld_) return;
  spaceHeld_ = true;
  view_.PaintFace(CommandFace::Pressed, invertGradient_);
}

void CommandLogic::SpaceUp() {
  if (!enabledFlag_ || !spaceHeld_) return;
  // Cleared before the click, since nothing here may be touched once RaiseClick has run.
  spaceHeld_ = false;
  PaintFace(mode_ == CommandMode::FocusedHot ? CommandFace::HighLightSelect
            : mode_ == CommandMode::Hot      ? CommandFace::HighLight
            : mode_ == CommandMode::Idle     ? CommandFace::Normal
                                             : CommandFace::Selected);
  view_.RaiseClick();
}

void CommandLogic::KeyClick() {
  if (!enabledFlag_) return;
  view_.RaiseClick();
}

void CommandLogic::Tick(bool overControl) {
  if (!enabledFlag_) return;
  if (!overControl) {
    PointerLeft();
  } else if (mode_ == CommandMode::Idle) {
    // The pointer got here without a move reaching us (a window above went away, or
    // the pointer was put here while another window held it): the same as a move.
    MouseMove();
  }
}

// Takes away only the hover half of the mode and keeps the focus. Idle and Focused match neither
// branch, so repeated ticks outside the control paint nothing.
void CommandLogic::PointerLeft() {
  if (!enabledFlag_) return;
  if (mode_ == CommandMode::Hot) {
    mode_ = CommandMode::Idle;
    PaintFace(CommandFace::Normal);
  } else if (mode_ == CommandMode::FocusedHot) {
    mode_ = CommandMode::Focused;
    PaintFace(CommandFace::Selected);
  }
}

// Runs in the disabled state too. SetEnabledFlag only stores the flag, so a change shows once this
// is called.
void CommandLogic::ApplyEnabledLook() {
  if (enabledFlag_) {
    PaintFace(CommandFace::Normal);
    view_.SetCaptionEnabled(true);
  } else {
    PaintFace(CommandFace::Disable);
    view_.SetCaptionEnabled(false);
  }
}

void CommandLogic::PaintFace(CommandFace face) {
  switch (mode_) {
    case CommandMode::Idle:
    case CommandMode::Focused:
      invertGradient_ = false;
      break;
    case CommandMode::Hot:
      invertGradient_ = true;
      break;
    // FocusedHot keeps the direction it arrived with: inverted when it came from Hot, plain when
    // it came from Focused.
    case CommandMode::FocusedHot:
    case CommandMode::None:
      break;
  }
  view_.PaintFace(face, invertGradient_);
}

}  // namespace tessal
