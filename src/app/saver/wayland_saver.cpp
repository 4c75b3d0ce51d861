#include "app/saver/wayland_saver.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QSocketNotifier>

#include <cstdio>
#include <vector>

#include "app/saver/landscape_pixels.h"
#include "core/settings/settings_file.h"
#include "core/startup/mode_dispatch.h"
#include "wayland/screen_copy.h"

namespace tessal {

WaylandSaver::WaylandSaver(TessalB& b, std::unique_ptr<WaylandConnection> connection,
                           bool hidePointer, const MusicFactory& music)
    : b_(b), connection_(std::move(connection)), hidePointer_(hidePointer),
      session_(*this, SaverEnding{&b.Platform().system,
                                  ModeLetter(b.Platform().process.ArgumentText()) == "S"}) {
  for (WaylandSeat& seat : connection_->Seats()) SeatChanged(seat);
  connection_->onSeatCapabilities = [this](WaylandSeat& seat) { SeatChanged(seat); };
  connection_->onSeatRemoved = [this](WaylandSeat& seat) { RemoveSeat(seat); };
  // Long enough for a compositor to say where the focus went after a surface maps.
  keyboardWait_.setSingleShot(true);
  keyboardWait_.setInterval(1500);
  connect(&keyboardWait_, &QTimer::timeout, this, [this] { KeyboardHeldTooLong(); });
  Timer1.onTick = [this] { session_.Timer1Tick(); };
  Timer2.onTick = [this] { session_.Timer2Tick(); };
  if (music) session_.SetMusic(music(b_, *this));
}

WaylandSaver::~WaylandSaver() = default;

void WaylandSaver::Load() {
  // The photographs, all at once, before anything of ours is on a screen. An output
  // still describing itself gets its water when it is done, like one added later.
  std::vector<WaylandOutput*> outputs;
  for (WaylandOutput& o : connection_->Outputs())
    if (o.done) outputs.push_back(&o);
  std::vector<std::optional<PixelImage>> photos;
  Step([&] {
    photos = PhotographOutputs(*connection_, {outputs.begin(), outputs.end()});
  });
  photos.resize(outputs.size());

  // The wave values of the load (one clock for every output), the doubled-up hold, and
  // those the loop sets as it starts.
  Step([&] { LoadWaveValues(clock_.clock, b_.Settings()); });
  clock_.clock.Settings() = RunningWaveSettings(b_.Settings());
  clock_.clock.Start();
  session_.Start();

  // One covering surface per output; each builds its table and shows its photograph
  // at its first configure, which the round trip brings.
  for (size_t i = 0; i < outputs.size(); ++i) AddWater(*outputs[i], std::move(photos[i]));
  connection_->onOutputReady = [this](WaylandOutput& o) { AddWater(o, std::nullopt); };
  connection_->onOutputRemoved = [this](WaylandOutput& o) { RemoveWater(&o); };
  if (!connection_->Roundtrip()) ConnectionLost();

  // The music starts once a photograph is on the screen (a sound server or a CD drive
  // slow to answer must never keep the screen uncovered), or now with nothing to cover.
  if (waters_.empty()) session_.StartMusic();

  notifier_ = new QSocketNotifier(connection_->Fd(), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    if (!connection_->ReadAndDispatch() || !connection_->Flush()) ConnectionLost();
  });
  // Whatever handlers queued (timers, music) goes out before the loop sleeps.
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
          [this] {
            if (!connection_->DispatchPending() || !connection_->Flush()) ConnectionLost();
          });
  connection_->Flush();
}

void WaylandSaver::AddWater(WaylandOutput& output, std::optional<PixelImage> photo) {
  auto water = std::make_unique<OutputWater>(*connection_, output, std::move(photo),
                                             LandscapePixels, clock_);
  water->onPhotographShown = [this] {
    stats_.PhotographShown();
    photographShown_ = true;
    CheckKeyboard();
  };
  water->onFramePresented = [this] { stats_.FramePresented(); };
  const WaylandOutput* key = &output;
  // Later, not inside the surface's own event.
  water->onClosed = [this, key] {
    QMetaObject::invokeMethod(this, [this, key] { RemoveWater(key); }, Qt::QueuedConnection);
  };
  for (const WaylandSeat& seat : connection_->Seats()) water->InhibitShortcuts(seat.seat);
  waters_.push_back(std::move(water));
}

void WaylandSaver::SeatChanged(WaylandSeat& seat) {
  for (auto& [known, input] : inputs_) {
    if (known != &seat) continue;
    input->SetCapabilities(seat.capabilities);
    return;
  }
  auto input = std::make_unique<WaylandInput>(seat.seat, hidePointer_);
  input->onKeyDown = [this](int vk) { KeyDown(vk); };
  input->onButtonDown = [this] { MouseDown(); };
  input->onKeyboardFocus = [this] { CheckKeyboard(); };
  input->SetCapabilities(seat.capabilities);
  inputs_.emplace_back(&seat, std::move(input));
  // A seat that comes while the saver runs: its shortcuts are held back too.
  for (auto& water : waters_) water->InhibitShortcuts(seat.seat);
}

void WaylandSaver::RemoveSeat(const WaylandSeat& seat) {
  for (auto& water : waters_) water->ForgetSeat(seat.seat);
  inputs_.remove_if([&](const auto& entry) { return entry.first == &seat; });
}

void WaylandSaver::RemoveWater(const WaylandOutput* output) {
  waters_.remove_if([&](const auto& w) { return &w->Output() == output; });
}

void WaylandSaver::EndProcess(int status) {
  stats_.Write();
  b_.Platform().process.EndNow(status);
}

bool WaylandSaver::KeyboardHeldElsewhere() const {
  bool keyboard = false;
  for (const auto& [seat, input] : inputs_) {
    if (!input->HasKeyboard()) continue;
    if (input->KeyboardFocused()) return false;
    keyboard = true;
  }
  return keyboard;
}

void WaylandSaver::CheckKeyboard() {
  if (!KeyboardHeldElsewhere()) {
    keyboardWait_.stop();
    for (const auto& [seat, input] : inputs_) hadKeyboard_ = hadKeyboard_ || input->KeyboardFocused();
    // Without a keyboard anywhere there is nothing to wait for.
    if (photographShown_) session_.StartMusic();
    return;
  }
  if (photographShown_ && !keyboardWait_.isActive()) keyboardWait_.start();
}

void WaylandSaver::KeyboardHeldTooLong() {
  if (!KeyboardHeldElsewhere()) return;
  if (!hadKeyboard_) {
    // Started over a lock screen: what it photographed is the lock, and no key could end it.
    std::fputs("tessal: another program holds the keyboard (a lock screen?); the saver does not "
               "start\n",
               stderr);
    session_.EndSaver(1);
    return;
  }
  // A lock screen came over the saver: what shows after unlocking is the desktop.
  EndSaver();
}

void WaylandSaver::ConnectionLost() {
  std::fputs("tessal: the Wayland compositor closed the connection\n", stderr);
  stats_.Write();
  b_.Platform().process.EndNow(1);
}

void LoadWaylandSaver(TessalB& b, std::unique_ptr<WaylandConnection> connection, bool hidePointer) {
  // The one-instance lock was taken at the start (DispatchMode) and is held for the
  // life of the process.
  // Lives as long as the process, which ends through EndNow.
  auto* saver = new WaylandSaver(b, std::move(connection), hidePointer, MakeSaverMusic);
  saver->Load();
}

}  // namespace tessal
