#pragma once
// CommandLogic: the push button (Tessal.Command)'s states and transitions, apart from the widget
// that shows them.

#include <cstdint>

namespace tessal {

// 0 until Initialize has run; none of the transitions matches it.
enum class CommandMode : uint8_t { None = 0, Idle = 1, Hot = 2, Focused = 3, FocusedHot = 4 };

// The six face pictures.
enum class CommandFace : uint8_t { Normal, HighLight, Pressed, Disable, Selected, HighLightSelect };

// Mouse buttons as the handlers receive them.
inline constexpr int kLeftButton = 1;
inline constexpr int kRightButton = 2;
inline constexpr int kMiddleButton = 4;

inline constexpr int kHoverIntervalMs = 100;

// What the state machine drives: the face painter, the caption's enabled look, the
// hover timer and the click event.
class CommandView {
 public:
  virtual ~CommandView() = default;
  virtual void PaintFace(CommandFace face, bool invertGradient) = 0;
  virtual void SetCaptionEnabled(bool enabled) = 0;
  virtual void StartHoverTimer(int intervalMs) = 0;
  // Must be the last thing a handler does: the receiver may close the window.
  virtual void RaiseClick() = 0;
};

class CommandLogic {
 public:
  explicit CommandLogic(CommandView& view) : view_(view) {}

  void Initialize();
  void MouseDown(int button);
  void MouseMove();
  void MouseUp(int button);
  void FocusGained();
  void FocusLost();
  // The keyboard, on the focused button: Space shows the pressed face while it is held
  // and clicks on its release; Return (or a press by code: the default button, an access
  // key) clicks at once. The mouse's path through the states is not touched.
  void SpaceDown();
  void SpaceUp();
  void KeyClick();
  // A hover tick: `overControl` tells whether the window under the pointer is the
  // control's own. Outside, the pointer has left; inside while Idle, a mouse move.
  void Tick(bool overControl);
  void PointerLeft();
  void Resize() { ApplyEnabledLook(); }
  void ApplyEnabledLook();
  // Sets the gradient direction from the mode, then paints.
  void PaintFace(CommandFace face);

  CommandMode Mode() const { return mode_; }
  bool MouseHeld() const { return mouseHeld_; }
  bool SpaceHeld() const { return spaceHeld_; }
  bool InvertGradient() const { return invertGradient_; }
  bool EnabledFlag() const { return enabledFlag_; }
  void SetEnabledFlag(bool on) { enabledFlag_ = on; }
  uint8_t FirstRun() const { return firstRun_; }
  void SetFirstRun(uint8_t value) { firstRun_ = value; }

 private:
  CommandView& view_;
  CommandMode mode_ = CommandMode::None;
  bool mouseHeld_ = false;
  bool spaceHeld_ = false;
  bool invertGradient_ = false;
  bool enabledFlag_ = false;
  uint8_t firstRun_ = 0;
};

}  // namespace tessal
