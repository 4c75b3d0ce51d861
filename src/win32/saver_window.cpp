#include "win32/saver_window.h"

#include <exception>

#include "core/monitor_layout.h"
#include "core/numbers.h"

namespace tessal::win32 {

namespace {
constexpr wchar_t kClass[] = L"Tessal_S";
constexpr wchar_t kCaption[] = L"Tessal_Main";
// Timer1 watches an MP3, Timer2 the audio CD.
constexpr UINT kTimer1Ms = 1000;
constexpr UINT kTimer2Ms = 200;

// One step of a resume-next handler: a step that fails is skipped.
template <typename F>
void Step(F&& f) {
  try {
    f();
  } catch (const std::exception&) {
  }
}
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
      saverMode_(saverMode) {}

SaverWindow::~SaverWindow() {
  if (hwnd_) DestroyWindow(hwnd_);
}

int SaverWindow::Run() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  // Hidden after /s by the start-up's ShowCursor(FALSE); shown as an arrow otherwise.
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClass;
  if (!RegisterClassExW(&wc)) return 1;

  // The photograph comes before any window of ours is on the screen.
  desktop_ = LearnDesktop();
  master_ = std::make_unique<DibPicture>(desktop_.width, desktop_.height);
  display_ = std::make_unique<DibPicture>(desktop_.width, desktop_.height);
  if (master_->Empty() || display_->Empty()) return 1;
  Photograph(desktop_, *master_);
  const DibPicture& master = *master_;
  BlockCopy(display_->Pixels(), 0, 0, desktop_.width, desktop_.height, master.Pixels(), 0, 0);

  WaveValues& v = waters_.Clock().Values();
  v.DistFactor = 1;
  v.AngleFactor = kAngleFactor;
  v.Phase = 0;
  v.SwellCount = 0;
  // The hold counts frames: the setting's steps are 500 frames each.
  if (const auto hold = Mul16(settings_.SwellHold, 500)) settings_.SwellHold = *hold;
  std::vector<std::unique_ptr<Water>> waters;
  for (const PixelRect& area : CoverLayout(desktop_.monitors, desktop_.width, desktop_.height)) {
    auto water = Water::OfPhotograph(area, master.Pixels());
    water->BuildDistTable();
    waters.push_back(std::move(water));
  }
  waters_.SetWaters(std::move(waters));
  waters_.SetFrame(display_->Pixels());

  hwnd_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClass, kCaption, WS_POPUP, desktop_.x,
                          desktop_.y, desktop_.width, desktop_.height, nullptr, nullptr, instance, this);
  if (!hwnd_) return 1;
  running_ = true;
  ShowWindow(hwnd_, SW_SHOW);
  SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(hwnd_);
  SetFocus(hwnd_);
  UpdateWindow(hwnd_);
  stats_.PhotographShown();
  // The music once the photograph is on the screen: a slow device never keeps it uncovered.
  Step([&] { music_.MusicStart(); });
  Pump();

  if (running_) {
    waters_.Clock().Settings() = WaveSettings{settings_.PhaseStep, settings_.SwellHold, settings_.MaxSwell};
    clock_ = std::make_unique<FrameClock>(RefreshRate());
    waters_.CountStats(stats_.On());
    waters_.Run(*this);
  }
  stats_.Write(&waters_.Stats());
  return 0;
}

void SaverWindow::AfterFrame() {
  clock_->WaitForNextFrame([this] { Pump(); }, [this] { return running_; });
  if (!running_) return;
  Present(GetDC(hwnd_));
  stats_.FramePresented();
  Pump();
}

void SaverWindow::Pump() {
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

void SaverWindow::KeyDown(int virtualKey) {
  bool taken = false;
  Step([&] { taken = music_.KeyRule(virtualKey); });
  if (!taken) EndSaver();
}

void SaverWindow::EndSaver() {
  if (!running_) return;
  running_ = false;
  Step([&] { music_.MusicStop(); });
  // Resume-next: a flag Windows refuses does not keep the saver on the screen.
  if (saverMode_) system_.SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0);
  system_.SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, 0);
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
      KeyDown(static_cast<int>(w));
      return 0;
    case WM_TIMER:
      if (w == 1) Step([&] { music_.Timer1Tick(); });
      if (w == 2) Step([&] { music_.Timer2Tick(); });
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      EndSaver();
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
