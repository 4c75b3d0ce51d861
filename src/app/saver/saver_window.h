#pragma once
// Tessal_S, the saver window: a borderless window above every other that covers the
// whole X screen with a photograph of the desktop, runs one water on each monitor over
// it and ends the program on a key press or any mouse button.

#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/event_pump.h"
#include "ui/form_timer.h"
#include "ui/frame_pacer.h"
#include "ui/key_preview.h"
#include "ui/picture_surface.h"
#include "core/wave/frame_stats.h"
#include "core/saver/saver_session.h"
#include "app/saver/saver_music.h"
#include "app/saver/saver_screen.h"
#include "core/wave/water_set.h"
#include "core/wave/wave_loop.h"

namespace tessal {

class TessalB;
class X11FocusReturn;
class X11WindowGone;

class TessalS final : public QWidget, public SaverTimers, private WaveHost, private SaverHost {
  Q_OBJECT
 public:
  using MusicFactory = std::function<std::unique_ptr<SaverMusic>(TessalB&, SaverTimers&)>;

  // `screen` and `pump` must outlive the window. The music wiring is made at once
  // (MakeSaverMusic in the program).
  TessalS(TessalB& b, SaverScreen& screen, EventPump& pump, const MusicFactory& music);
  ~TessalS() override;

  // The load: sizes, photograph, wave values, distance table, show, the start timer and
  // the topmost placement, in that order; the music starts once the photograph has
  // been painted on the screen.
  void Load();

  // Handlers: the session's rules.
  void KeyDown(int virtualKey) { session_.KeyDown(virtualKey); }
  void MouseDown() { session_.ButtonDown(); }
  // The only orderly end: music stop, the saver flags, then the unload.
  void EndSaver() { session_.EndSaver(); }
  // The Unload handler: ends the process at once.
  void Unload() { EndProcess(0); }

  // SaverTimers (Timer1, Timer2).
  void SetTimer1Enabled(bool on) override { Timer1.SetEnabled(on); }
  void SetTimer2Enabled(bool on) override { Timer2.SetEnabled(on); }
  bool Timer2Enabled() const override { return Timer2.Enabled(); }

  // Window values, readable for tests and the benchmark script.
  int32_t ScreenW() const { return ScreenW_; }
  int32_t ScreenH() const { return ScreenH_; }
  bool Running() const override { return session_.Running(); }
  // The primary monitor's wave (null before the load).
  const WaveAnimation* Wave() const;
  const WaterSet& Waters() const { return waters_; }
  const PictureSurface& MasterSurface() const { return *Master; }
  const PictureSurface& DisplaySurface() const { return *Display; }
  const FormTimer& Timer(int n) const { return n == 1 ? Timer1 : n == 2 ? Timer2 : Timer3; }
  FormTimer& Timer(int n) { return n == 1 ? Timer1 : n == 2 ? Timer2 : Timer3; }
  int TwipsPerPixelX() const { return twipsPerPixelX_; }
  int TwipsPerPixelY() const { return twipsPerPixelY_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // SaverHost: the focus given back, the statistics, then the process end.
  void EndProcess(int status) override;
  void WaveLoop();  // Timer3's tick
  void AfterColumn() override;
  void AfterFrame() override;
  // The pixel size of the covered rectangle: twips over twips per pixel.
  QSize PixelSizeOf(const QRect& geometry) const;
  // Waters for the monitors as they are now: those whose rectangle is unchanged go on,
  // a new one moves the built-in landscape, a removed one's area shows the photograph.
  void LayOutWaters(bool photographed);
  // The monitors changed while the saver runs.
  void Relayout();

  TessalB& b_;
  SaverScreen& screen_;
  EventPump& pump_;
  PictureSurface* Master;
  PictureSurface* Display;
  // Timer1 watches file music and restarts it, Timer2 watches the CD and keeps the
  // chosen track playing, Timer3 (once) starts the wave loop after the window shows.
  FormTimer Timer1{1000};
  FormTimer Timer2{200};
  FormTimer Timer3{1};
  KeyPreview keyPreview_;
  SaverSession session_;
  WaterSet waters_;
  std::unique_ptr<FramePacer> pacer_;
  std::unique_ptr<X11WindowGone> windowGone_;
  std::unique_ptr<X11FocusReturn> focusReturn_;
  QTimer grabTick_;
  int32_t ScreenW_ = 0;
  int32_t ScreenH_ = 0;
  int twipsPerPixelX_ = 15;
  int twipsPerPixelY_ = 15;
  FrameStats stats_ = FrameStats::FromEnvironment();
};

}  // namespace tessal
