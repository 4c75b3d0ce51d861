#pragma once
// Tessal_S on Win32: a topmost popup over the whole virtual screen showing the desktop's
// photograph, one water on each monitor; a key or a mouse button ends it, motion does not. The frames go to the window with SetDIBitsToDevice.

#include "win32/windows_api.h"

#include <memory>

#include "core/music/saver_music_wiring.h"
#include "core/wave/frame_stats.h"
#include "core/saver/saver_session.h"
#include "core/wave/water_set.h"
#include "core/wave/wave_loop.h"
#include "core/settings/settings_record.h"
#include "platform/system_parameters.h"
#include "win32/desktop.h"
#include "win32/frame_clock.h"

namespace tessal::win32 {

class SaverWindow final : private WaveHost, private SaverHost, private SaverTimers {
 public:
  // `saverMode`: started with /s, so the end clears the "a saver runs" flag the start set.
  // The settings (as LoadSettings left them) must outlive the window; the music plays on
  // a thread of its own, with what `music` makes there.
  SaverWindow(SystemParameters& system, SettingsRecord& settings, MusicThreadPlatform music, bool saverMode);
  ~SaverWindow() override;
  SaverWindow(const SaverWindow&) = delete;
  SaverWindow& operator=(const SaverWindow&) = delete;

  // Photograph, window, waters, then the rings until the end; the exit status.
  int Run();

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  bool Running() const override { return running_; }
  void AfterColumn() override;
  void AfterFrame() override;
  void Pump();
  void Present(HDC dc);
  // The session's end: the loop leaves and Run() returns, so the process ends at once.
  void EndProcess(int status) override;
  // The window out of the way at the end, which the music thread may outlive.
  void GiveScreenBack(std::chrono::milliseconds musicWait);
  // The music's Timer1 and Timer2, the window's own timers.
  void SetTimer1Enabled(bool on) override { SetMusicTimer(1, on); }
  void SetTimer2Enabled(bool on) override { SetMusicTimer(2, on); }
  bool Timer2Enabled() const override { return timer2_; }
  void SetMusicTimer(int n, bool on);

  SystemParameters& system_;
  SettingsRecord& settings_;
  bool timer2_ = false;
  SaverMusicWiring* music_ = nullptr;  // the session's
  bool saverMode_;
  DesktopArea desktop_;
  std::unique_ptr<DibPicture> master_, display_;
  WaterSet waters_;
  std::unique_ptr<FrameClock> clock_;
  MessageGate gate_{std::chrono::milliseconds(1)};
  FrameStats stats_ = FrameStats::FromEnvironment();
  HWND owner_ = nullptr;  // hidden; keeps the window off the taskbar
  HWND hwnd_ = nullptr;
  HDC dc_ = nullptr;
  bool running_ = false;
  int status_ = 0;
  // Last: its music refers to the timers above.
  SaverSession session_{*this, SaverEnding{&system_, saverMode_}};
};

}  // namespace tessal::win32
