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

// The session's view of the window's music.
class MusicAdapter final : public tessal::SaverMusic {
 public:
  explicit MusicAdapter(win32::SaverMusic& music) : music_(music) {}
  void MusicStart() override { music_.MusicStart(); }
  bool KeyRule(int virtualKey) override { return music_.KeyRule(virtualKey); }
  void Timer1Tick() override { music_.Timer1Tick(); }
  void Timer2Tick() override { music_.Timer2Tick(); }
  void MusicStop() override { music_.MusicStop(); }

 private:
  win32::SaverMusic& music_;
};
}  // namespace

SaverWindow::SaverWindow(SystemParameters& system, SettingsRecord& settings, MediaControl& media,
                         bool saverMode)
    : system_(system),
      settings_(settings),
      music_(settings, media,
             [this](int n, bool on) {
               if (!hwnd_) return;
               if (on)
                 SetTimer(hwnd_, static_cast<UINT_PTR>(n), n == 1 ? kTimer1Ms : kTimer2Ms, nullptr);
               else
                 KillTimer(hwnd_, static_cast<UINT_PTR>(n));
             }),
      saverMode_(saverMode) {
  session_.SetMusic(std::make_unique<MusicAdapter>(music_));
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
      stats_.Write(&waters_.Stats());
      ExitProcess(0);
    default:
      return DefWindowProcW(hwnd_ ? hwnd_ : nullptr, message, w, l);
  }
}

}  // namespace tessal::win32
