/*
 * Replaces the window procedure of a standard Win32 button and draws and drives the control
 * itself. Messages enter Proc, and Handle turns them into calls on logic_. The logic answers
 * through the CommandView overrides: PaintFace composes a face into surface_, and RaiseClick posts
 * the click to the parent. Paint copies surface_ to the screen and adds the focus mark and the
 * caption, so those two can change without composing the face again. The face pictures are held by
 * reference and must outlive the button.
 */
#include "win32/command_button.h"

#include <algorithm>

#include "core/text/numbers.h"
#include "win32/focus_mark.h"
#include "win32/picture_ids.h"

namespace tessal::win32 {

namespace {

constexpr double kTwips = 15;  // the forms' 96 dots per inch
constexpr UINT_PTR kHoverTimer = 1;
constexpr int kFocusInset = 3;  // the focus mark inside the faces' frame

// A pixel is 15 twips, so 150 twips give 10 pixels; the division is in doubles so that
// RoundHalfEven still sees the fraction.
int PixelsFromTwips(double twips) { return static_cast<int>(RoundHalfEven(twips / kTwips)); }

FacePicture LoadFace(int id) {
  FacePicture out;
  auto* bitmap = static_cast<HBITMAP>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  if (!bitmap) return out;
  BITMAP b{};
  GetObjectW(bitmap, sizeof b, &b);
  BITMAPINFO info{};
  // The negative height asks for rows top down, and 32 bits a pixel leaves no padding between
  // rows, so the vector can take them whatever depth the bitmap has.
  info.bmiHeader = {sizeof info.bmiHeader, b.bmWidth, -b.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  std::vector<uint32_t> pixels(static_cast<size_t>(b.bmWidth) * static_cast<size_t>(b.bmHeight));
  HDC screen = GetDC(nullptr);
  const int rows = pixels.empty() ? 0
                                  : GetDIBits(screen, bitmap, 0, static_cast<UINT>(b.bmHeight), pixels.data(),
                                              &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(bitmap);
  // GetDIBits returns the number of rows it copied, so a short or failed read returns the empty
  // picture.
  if (rows != b.bmHeight) return out;
  // BI_RGB leaves the top byte unused; clearing it keeps the 0x00RRGGBB form.
  for (uint32_t& p : pixels) p &= 0xFFFFFFu;
  out.width = b.bmWidth;
  out.height = b.bmHeight;
  out.pixels = std::move(pixels);
  return out;
}

// Nearest-pixel stretch of a picture rectangle onto the surface, clipped to both.
void StretchCopy(std::vector<uint32_t>& dest, int destW, int destH, const PixelRect& d, const FacePicture& src,
                 const PixelRect& s) {
  if (d.width <= 0 || d.height <= 0 || s.width <= 0 || s.height <= 0) return;
  for (int dy = 0; dy < d.height; ++dy) {
    const int y = d.y + dy;
    // The source row under the centre of the destination row: 3 source rows over 6 destination
    // rows give 0, 0, 1, 1, 2, 2. The result stays below s.height, and 64 bits keep the product
    // from overflowing.
    const int sy = s.y + static_cast<int>((2 * int64_t{dy} + 1) * s.height / (2 * int64_t{d.height}));
    if (y < 0 || y >= destH || sy < 0 || sy >= src.height) continue;
    for (int dx = 0; dx < d.width; ++dx) {
      const int x = d.x + dx;
      const int sx = s.x + static_cast<int>((2 * int64_t{dx} + 1) * s.width / (2 * int64_t{d.width}));
      if (x < 0 || x >= destW || sx < 0 || sx >= src.width) continue;
      dest[static_cast<size_t>(y) * static_cast<size_t>(destW) + static_cast<size_t>(x)] =
          src.pixels[static_cast<size_t>(sy) * static_cast<size_t>(src.width) + static_cast<size_t>(sx)];
    }
  }
}

}  // namespace

std::array<FacePicture, 6> LoadFacePictures() {
  // In the order of CommandFace.
  constexpr int ids[6] = {kFaceNormalBitmapId,  kFaceHighlightBitmapId, kFacePressedBitmapId,
                          kFaceDisableBitmapId, kFaceSelectedBitmapId,  kFaceHighlightSelectBitmapId};
  std::array<FacePicture, 6> faces;
  for (size_t i = 0; i < faces.size(); ++i) faces[i] = LoadFace(ids[i]);
  return faces;
}

CommandButton::CommandButton(HWND parent, int id, const std::wstring& caption, const RECT& area, HFONT font,
                             const std::array<FacePicture, 6>& faces)
    : parent_(parent), id_(id), font_(font), faces_(faces), logic_(*this) {
  width_ = area.right - area.left;
  height_ = area.bottom - area.top;
  hwnd_ = CreateWindowExW(0, L"Button", caption.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                          area.left, area.top, width_, height_, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (!hwnd_) return;
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // The pointer goes in before the procedure is swapped: Proc finds the object through it, and
  // without it would pass messages to DefWindowProcW.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  base_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  // As the design's properties leave it: enabled, initialised, the resting face.
  logic_.SetEnabledFlag(true);
  logic_.SetFirstRun(1);
  logic_.ApplyEnabledLook();
}

// DestroyWindow sends WM_NCDESTROY through Handle before it returns. If the parent has already
// taken the window down, that message has cleared hwnd_ and nothing is destroyed twice.
CommandButton::~CommandButton() {
  if (hwnd_) DestroyWindow(hwnd_);
}

// The flag is set before EnableWindow, whose WM_ENABLE then finds it already matching and does not
// apply the look a second time.
void CommandButton::SetEnabled(bool on) {
  logic_.SetEnabledFlag(on);
  logic_.ApplyEnabledLook();
  EnableWindow(hwnd_, on);
}

void CommandButton::PaintFace(CommandFace face, bool invertGradient) {
  shown_ = face;
  if (width_ <= 0 || height_ <= 0) return;
  // Grey is the ground that remains when the theme of colours yields no gradient.
  surface_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0xC0C0C0u);
  if (const std::optional<FaceGradient> g = FaceGradientColours(invertGradient)) {
    for (int y = 0; y < height_; ++y) {
      const Rgb8 c = GradientRow(g->top, g->bottom, y, height_ - 1);
      // Packs the row's colour as 0x00RRGGBB: red 0x12, green 0x34 and blue 0x56 give 0x123456.
      const uint32_t v = (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
      std::fill_n(surface_.begin() + static_cast<ptrdiff_t>(y) * width_, width_, v);
    }
  }
  const FacePicture& picture = faces_[static_cast<size_t>(face)];
  if (!picture.pixels.empty())
    for (const FaceSlice& s : slicer_.Slices(width_ * kTwips, height_ * kTwips, kTwips))
      StretchCopy(surface_, width_, height_, s.dest, picture, s.source);
  // UpdateWindow sends WM_PAINT at once, so Handle is entered again from inside the logic's call
  // and the new face shows before this returns.
  if (hwnd_) {
    InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateWindow(hwnd_);
  }
}

void CommandButton::SetCaptionEnabled(bool enabled) {
  captionEnabled_ = enabled;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void CommandButton::StartHoverTimer(int intervalMs) {
  // Setting a timer with the same window and id replaces the old one, so repeated starts do not
  // pile up.
  if (hwnd_) SetTimer(hwnd_, kHoverTimer, static_cast<UINT>(intervalMs), nullptr);
}

// Posted: the dialog's answer may destroy this window, which is still in its handler.
void CommandButton::RaiseClick() {
  PostMessageW(parent_, WM_COMMAND, MAKEWPARAM(id_, BN_CLICKED), reinterpret_cast<LPARAM>(hwnd_));
}

void CommandButton::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  // No face is composed yet. EndPaint must still match BeginPaint, which has already cleared the
  // update region.
  if (surface_.empty()) {
    EndPaint(hwnd_, &ps);
    return;
  }
  // Drawn off the screen and put there at once, so no half-painted face shows.
  HDC memory = CreateCompatibleDC(dc);
  // Made from the window's DC, because a new memory DC holds a monochrome bitmap and would give a
  // monochrome copy.
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width_, height_);
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, width_, -height_, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  SetDIBitsToDevice(memory, 0, 0, static_cast<DWORD>(width_), static_cast<DWORD>(height_), 0, 0, 0,
                    static_cast<UINT>(height_), surface_.data(), &info, DIB_RGB_COLORS);
  // The focused faces' own band is faint on the light face: the keyboard's place is
  // marked inside the picture's frame, under the caption.
  if (GetFocus() == hwnd_ && logic_.EnabledFlag())
    DrawFocusMark(memory, kFocusInset, kFocusInset, width_ - kFocusInset - 2, height_ - kFocusInset - 2);
  // The caption: one label's height, 10 twips above the middle, centred, wrapped at words.
  wchar_t text[128] = {};
  // The text is read from the window at each paint, so a changed window text shows; what exceeds
  // 127 characters is cut.
  GetWindowTextW(hwnd_, text, 128);
  const int top = PixelsFromTwips(CaptionTopTwips(height_ * kTwips));
  RECT label{0, top, width_, top + PixelsFromTwips(kCaptionHeightTwips)};
  HGDIOBJ oldFont = SelectObject(memory, font_);
  SetBkMode(memory, TRANSPARENT);
  SetTextColor(memory, captionEnabled_ ? RGB(0, 0, 0) : RGB(0x80, 0x80, 0x80));
  DrawTextW(memory, text, -1, &label, DT_CENTER | DT_TOP | DT_WORDBREAK);
  SelectObject(memory, oldFont);
  BitBlt(dc, 0, 0, width_, height_, memory, 0, 0, SRCCOPY);
  // The bitmap must be out of the DC before it can be deleted.
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
  EndPaint(hwnd_, &ps);
}

// After WM_NCDESTROY the stored pointer is 0, so a late message goes to the default procedure and
// not to the object.
LRESULT CALLBACK CommandButton::Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  auto* self = reinterpret_cast<CommandButton*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, w, l);
  return self->Handle(message, w, l);
}

// A case that returns keeps the message from the standard button, whose own pressing and drawing
// would compete with logic_; a case that breaks passes it on to base_.
LRESULT CommandButton::Handle(UINT message, WPARAM w, LPARAM l) {
  const auto plain = [] { return GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0; };
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEMOVE:
      // Windows sends one WM_MOUSELEAVE for each request, so it is asked again only after the last
      // one came. A failed request leaves the flag false, and the next move tries again.
      if (!tracking_) {
        TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, hwnd_, 0};
        tracking_ = TrackMouseEvent(&t) != 0;
      }
      logic_.MouseMove();
      return 0;
    case WM_MOUSELEAVE:
      tracking_ = false;
      logic_.PointerLeft();
      return 0;
    case WM_LBUTTONDOWN:
    // In a quick pair of clicks the second press arrives as a double-click message, so it has to
    // count as a press too.
    case WM_LBUTTONDBLCLK:
      // The release comes here even off the button; the left button takes the focus.
      SetCapture(hwnd_);
      // SetFocus sends WM_SETFOCUS before it returns, so the logic hears FocusGained before
      // MouseDown.
      if (logic_.EnabledFlag() && GetFocus() != hwnd_) SetFocus(hwnd_);
      logic_.MouseDown(kLeftButton);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
      logic_.MouseDown(message == WM_MBUTTONDOWN || message == WM_MBUTTONDBLCLK ? kMiddleButton : kRightButton);
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd_) ReleaseCapture();
      logic_.MouseUp(kLeftButton);
      return 0;
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      logic_.MouseUp(message == WM_MBUTTONUP ? kMiddleButton : kRightButton);
      return 0;
    case WM_TIMER:
      if (w == kHoverTimer) {
        POINT p{};
        // WindowFromPoint names the topmost window, so the pointer counts as away when another
        // window covers the button.
        if (GetCursorPos(&p)) logic_.Tick(WindowFromPoint(p) == hwnd_);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      logic_.FocusGained();
      return 0;
    case WM_KILLFOCUS:
      logic_.FocusLost();
      // The face may not change (a mode that stays), the mark goes all the same.
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    case WM_KEYDOWN:
      if (w == VK_SPACE && plain()) {
        // Bit 30 is set when the key was already down, so holding the key counts as one press.
        if (!(l & (1 << 30))) logic_.SpaceDown();
        return 0;
      }
      if (w == VK_RETURN && plain()) {
        if (!(l & (1 << 30))) logic_.KeyClick();
        return 0;
      }
      break;
    case WM_KEYUP:
      // The modifiers are not checked here: Shift pressed while Space is held must not hide the
      // release from the logic.
      if (w == VK_SPACE) {
        logic_.SpaceUp();
        return 0;
      }
      break;
    case WM_CHAR:
      if (w == L' ') return 0;
      break;
    case WM_ENABLE:
      // Enabled or not from outside too (EnableWindow): the look follows.
      if ((w != 0) != logic_.EnabledFlag()) {
        logic_.SetEnabledFlag(w != 0);
        logic_.ApplyEnabledLook();
      }
      break;
    case WM_GETDLGCODE:
      // Return and Escape stay the dialog's (its default and cancel buttons).
      return DLGC_BUTTON;
    case BM_CLICK:
      logic_.KeyClick();
      return 0;
    // Swallowed because the standard button may draw itself on these outside WM_PAINT, and a
    // dialog moving its default button sends BM_SETSTYLE, which would replace the owner-draw
    // style.
    case BM_SETSTATE:
    case BM_SETCHECK:
    case BM_SETSTYLE:
      return 0;
    case WM_NCDESTROY: {
      // Both are copied because hwnd_ is cleared before the final call, after which no method
      // touches the dead window.
      const WNDPROC base = base_;
      HWND hwnd = hwnd_;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      return CallWindowProcW(base, hwnd, message, w, l);
    }
    default:
      break;
  }
  return CallWindowProcW(base_, hwnd_, message, w, l);
}

}  // namespace tessal::win32
