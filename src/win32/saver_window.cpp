#include "win32/saver_window.h"

#include "core/wave/monitor_layout.h"
#include "win32/window_class.h"

namespace tessal::win32 {

namespace {
constexpr wchar_t kClass[] = L"Tessal_S";
constexpr wchar_t kCaption[] = L"Tessal_Main";
// Timer1 watches an MP3, Timer2 the audio CD.
constexpr UINT kTimer1Ms = 1000;
constexpr UINT kTimer2Ms = 200;
// How long the end gives the music's stop and close on their thread.
constexpr std::chrono::milliseconds kMusicEndWait{300};
}  // namespace

SaverWindow::SaverWindow(SystemParameters& system, SettingsRecord& settings, MusicThreadPlatform music,
                         bool saverMode)
    : system_(system), settings_(settings), saverMode_(saverMode) {
  auto wiring = MakeThreadedSaverMusic(settings_, *this, std::move(music));
  music_ = wiring.get();
  session_.SetMusic(std::move(wiring));
}

void SaverWindow::SetMusicTimer(int n, bool on) {
  if (n == 2) timer2_ = on;
  if (!hwnd_) return;
  if (on)
    SetTimer(hwnd_, static_cast<UINT_PTR>(n), n == 1 ? kTimer1Ms : kTimer2Ms, nullptr);
  else
    KillTimer(hwnd_, static_cast<UINT_PTR>(n));
}

SaverWindow::~SaverWindow() {
  if (hwnd_) DestroyWindow(hwnd_);
  if (owner_) DestroyWindow(owner_);
}

int SaverWindow::Run() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterWindowClass(kClass, Proc, CS_OWNDC, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))))
    return 1;

  // The photograph comes before any window of ours is on the screen.
  desktop_ = LearnDesktop();
  master_ = std::make_unique<DibPicture>(desktop_.width, desktop_.height);
  display_ = std::make_unique<DibPicture>(desktop_.width, desktop_.height);
  if (master_->Empty() || display_->Empty()) return 1;
  Photograph(desktop_, *master_);
  const DibPicture& master = *master_;
  BlockCopy(display_->Pixels(), 0, 0, desktop_.width, desktop_.height, master.Pixels(), 0, 0);

  LoadWaveValues(waters_.Clock(), settings_);
  std::vector<std::unique_ptr<Water>> waters;
  for (const PixelRect& area : CoverLayout(desktop_.monitors, desktop_.width, desktop_.height)) {
    auto water = Water::OfPhotograph(area, master.Pixels());
    water->BuildDistTable();
    waters.push_back(std::move(water));
  }
  waters_.SetWaters(std::move(waters));
  waters_.SetFrame(display_->Pixels());

  // No taskbar button through a hidden owner, not as a tool window: under Wine both skip
  // the taskbar, but an owned popup is a dialog, which window managers such as openbox
  // still give the keyboard; a tool window they pass over, and then no key ends the saver.
  owner_ = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  hwnd_ = CreateWindowExW(WS_EX_TOPMOST, kClass, kCaption, WS_POPUP, desktop_.x, desktop_.y, desktop_.width,
                          desktop_.height, owner_, nullptr, instance, this);
  if (!hwnd_) return 1;
  running_ = true;
  ShowWindow(hwnd_, SW_SHOW);
  SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(hwnd_);
  SetFocus(hwnd_);
  UpdateWindow(hwnd_);
  stats_.PhotographShown();
  // A key or a button while the window came up has already ended the session.
  if (running_) {
    session_.Start();
    session_.StartMusic();
  }
  Pump();

  if (running_) {
    waters_.Clock().Settings() = RunningWaveSettings(settings_);
    clock_ = std::make_unique<FrameClock>(RefreshRate());
    waters_.CountStats(stats_.On());
    waters_.Run(*this);
  }
  GiveScreenBack(kMusicEndWait);
  stats_.Write(&waters_.Stats());
  return status_;
}

void SaverWindow::AfterFrame() {
  clock_->WaitForNextFrame([this] { Pump(); }, [this] { return running_; });
  if (!running_) return;
  // The class's own DC: the same one every frame, asked for once.
  if (!dc_) dc_ = GetDC(hwnd_);
  Present(dc_);
  stats_.FramePresented();
  Pump();
}

void SaverWindow::AfterColumn() {
  if (gate_.Due(MessageGate::Clock::now())) Pump();
}

void SaverWindow::Pump() {
  gate_.Looked(MessageGate::Clock::now());
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      running_ = false;
      break;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

void SaverWindow::Present(HDC dc) {
  const DibPicture& display = *display_;
  const ConstPixelView p = display.Pixels();
  SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(p.width), static_cast<DWORD>(p.height), 0, 0, 0,
                    static_cast<UINT>(p.height), p.pixels, &display.Info(), DIB_RGB_COLORS);
}

void SaverWindow::GiveScreenBack(std::chrono::milliseconds musicWait) {
  if (!hwnd_) return;
  // One pixel small at once: hiding a full-screen window (or moving it off the screen)
  // waits for the window manager, two seconds when there is none.
  SetWindowPos(hwnd_, nullptr, desktop_.x, desktop_.y, 1, 1, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  MSG m;
  PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);  // the new size reaches the X server now
  // The music's stop and close get a moment on their thread. One held by a file system
  // that does not answer keeps the process, and under Wine its X window, until the call
  // returns: the window is hidden before the process ends.
  if (!music_->Settled(musicWait)) ShowWindow(hwnd_, SW_HIDE);
}

void SaverWindow::EndProcess(int status) {
  status_ = status;
  running_ = false;
}

LRESULT CALLBACK SaverWindow::Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<SaverWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<SaverWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self ? self->Handle(message, w, l) : DefWindowProcW(hwnd, message, w, l);
}

LRESULT SaverWindow::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      session_.KeyDown(static_cast<int>(w));
      return 0;
    case WM_TIMER:
      // Resume-next: a watcher that fails does not escape the window procedure.
      if (w == 1) Step([&] { session_.Timer1Tick(); });
      if (w == 2) Step([&] { session_.Timer2Tick(); });
      return 0;
    case WM_MOUSEMOVE:
      session_.PointerMoved();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      session_.ButtonDown();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      Present(dc);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_CLOSE:
      // A close request from outside ends the process at once, as on the other systems.
      GiveScreenBack(std::chrono::milliseconds(0));
      stats_.Write(&waters_.Stats());
      ExitProcess(0);
    default:
      return DefWindowProcW(hwnd_ ? hwnd_ : nullptr, message, w, l);
  }
}

}  // namespace tessal::win32
