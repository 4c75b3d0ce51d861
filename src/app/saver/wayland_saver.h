#pragma once
// The saver on a Wayland compositor: every output photographed through screen copy and
// covered by its own overlay surface with its own rings; a key or a button ends it as
// Tessal_S does, the arrows skip CD tracks, the music and its watchers are the same.

#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <cstdint>
#include <list>
#include <memory>

#include "ui/form_timer.h"
#include "core/wave/frame_stats.h"
#include "app/saver/saver_music.h"
#include "core/saver/saver_session.h"
#include "wayland/output_water.h"
#include "wayland/wayland_connection.h"
#include "wayland/wayland_input.h"

class QSocketNotifier;

namespace tessal {

class TessalB;

class WaylandSaver final : public QObject, public SaverTimers, private SaverHost {
  Q_OBJECT
 public:
  using MusicFactory = std::function<std::unique_ptr<SaverMusic>(TessalB&, SaverTimers&)>;

  // `hidePointer`: no pointer image over the saver (the /s mode).
  WaylandSaver(TessalB& b, std::unique_ptr<WaylandConnection> connection, bool hidePointer,
               const MusicFactory& music);
  ~WaylandSaver() override;

  // The load: photographs, the covering surfaces, the wave values and tables, the music
  // start; the waves then run from the compositor's frame callbacks in the event loop.
  void Load();

  // Handlers: the session's rules.
  void KeyDown(int virtualKey) { session_.KeyDown(virtualKey); }
  void MouseDown() { session_.ButtonDown(); }
  void EndSaver() { session_.EndSaver(); }

  void SetTimer1Enabled(bool on) override { Timer1.SetEnabled(on); }
  void SetTimer2Enabled(bool on) override { Timer2.SetEnabled(on); }
  bool Timer2Enabled() const override { return Timer2.Enabled(); }

 private:
  // SaverHost: the statistics, then the process end.
  void EndProcess(int status) override;
  void AddWater(WaylandOutput& output, std::optional<PixelImage> photo);
  // A seat's keyboard and pointer, taken up (or put down) as its capabilities change.
  void SeatChanged(WaylandSeat& seat);
  void RemoveSeat(const WaylandSeat& seat);
  void RemoveWater(const WaylandOutput* output);
  // The compositor has gone: nothing is left to draw on.
  void ConnectionLost();
  // A seat has a keyboard and none has its focus on a surface of ours: a lock screen (or
  // another program) holds the keyboard.
  bool KeyboardHeldElsewhere() const;
  // The photograph is up, or the keyboard's focus changed: the music starts once the
  // keyboard is the saver's; a keyboard held elsewhere for a while ends it.
  void CheckKeyboard();
  void KeyboardHeldTooLong();

  TessalB& b_;
  std::unique_ptr<WaylandConnection> connection_;
  // One for each seat: a key on any of them counts.
  std::list<std::pair<const WaylandSeat*, std::unique_ptr<WaylandInput>>> inputs_;
  bool hidePointer_;
  std::list<std::unique_ptr<OutputWater>> waters_;
  OutputClock clock_;
  FormTimer Timer1{1000};
  FormTimer Timer2{200};
  SaverSession session_;
  QSocketNotifier* notifier_ = nullptr;
  bool photographShown_ = false;
  bool hadKeyboard_ = false;  // its focus was on a surface of ours at some time
  QTimer keyboardWait_;
  FrameStats stats_ = FrameStats::FromEnvironment();
};

// Loads the saver on this connection (the single-instance lock first); it runs in the
// application's event loop from then on.
void LoadWaylandSaver(TessalB& b, std::unique_ptr<WaylandConnection> connection, bool hidePointer);

}  // namespace tessal
