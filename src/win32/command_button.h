#pragma once
// CommandButton: the skinned push button on Win32. A standard "Button" window whose input
// and painting are taken over: the core's button logic decides the state and the face,
// this class paints it (gradient, the face picture's eight frame slices, the caption, the
// keyboard's focus mark) and feeds it the mouse (TrackMouseEvent, capture while pressed,
// the 100 ms hover tick), the focus and Space.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/button/button_face.h"
#include "core/button/button_logic.h"
#include "win32/windows_api.h"

namespace tessal::win32 {

// A face picture as 0x00RRGGBB pixels, rows top down.
struct FacePicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};
// The six faces from the program's resources, in the order of CommandFace; a picture
// that cannot be read stays empty (the face is then the gradient alone).
std::array<FacePicture, 6> LoadFacePictures();

class CommandButton final : private CommandView {
 public:
  // The button's window at `area` (pixels, in the parent's client), its caption in `font`.
  // A click reaches the parent as WM_COMMAND / BN_CLICKED from `id`.
  CommandButton(HWND parent, int id, const std::wstring& caption, const RECT& area, HFONT font,
                const std::array<FacePicture, 6>& faces);
  ~CommandButton() override;
  CommandButton(const CommandButton&) = delete;
  CommandButton& operator=(const CommandButton&) = delete;

  HWND Hwnd() const { return hwnd_; }
  // Idle, hover tick on (the container's InitButtons).
  void Initialize() { logic_.Initialize(); }
  void SetEnabled(bool on);
  // A click from the keyboard that is not on the button itself (Return as the default
  // button, an access key): one Click when enabled.
  void Press() { logic_.KeyClick(); }
  CommandFace ShownFace() const { return shown_; }

 private:
  void PaintFace(CommandFace face, bool invertGradient) override;
  void SetCaptionEnabled(bool enabled) override;
  void StartHoverTimer(int intervalMs) override;
  void RaiseClick() override;

  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void Paint();

  HWND hwnd_ = nullptr;
  HWND parent_ = nullptr;
  int id_ = 0;
  HFONT font_ = nullptr;
  WNDPROC base_ = nullptr;
  const std::array<FacePicture, 6>& faces_;
  CommandLogic logic_;
  FaceSlicer slicer_;
  std::vector<uint32_t> surface_;  // the face without the focus mark and the caption
  int width_ = 0, height_ = 0;
  CommandFace shown_ = CommandFace::Normal;
  bool captionEnabled_ = true;
  bool tracking_ = false;  // a TrackMouseEvent leave is pending
};

}  // namespace tessal::win32
