/*
 * Carries out the session's key rule, music start and orderly end, and prepares the wave values.
 * Fallible calls go through Step, so an exception from one does not keep the next from running.
 */
#include "core/saver/saver_session.h"

#include "core/text/numbers.h"
#include "core/settings/settings_record.h"
#include "platform/system_parameters.h"

namespace tessal {

void SaverSession::KeyDown(int virtualKey) {
  // After the end (a host whose loop has still to leave) the music is stopped: no key
  // goes to it.
  if (ended_) return;
  // Stays false when KeyRule throws, so a failing player cannot keep a key from ending the saver.
  bool taken = false;
  Step([&] { taken = music_ && music_->KeyRule(virtualKey); });
  if (!taken) EndSaver();
}

void SaverSession::StartMusic() {
  if (!running_ || musicStarted_) return;
  // Set before the attempt: a start that fails is not tried again, yet still gets its MusicStop.
  musicStarted_ = true;
  Step([&] { if (music_) music_->MusicStart(); });
}

void SaverSession::EndSaver(int status) {
  if (ended_) return;
  ended_ = true;
  Step([&] { if (musicStarted_ && music_) music_->MusicStop(); });
  if (SystemParameters* system = ending_.system) {
    if (ending_.saverMode)
      Step([&] { system->SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0); });
    Step([&] { system->SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 1, nullptr, 0); });
  }
  running_ = false;
  host_.EndProcess(status);
}

// A hold of 60 becomes 30000; 66 would give 33000, past 32767, and stays 66.
int16_t HeldSwell(int16_t swellHold) { return Mul16(swellHold, 500).value_or(swellHold); }

void LoadWaveValues(WaveClock& clock, SettingsRecord& settings) {
  WaveValues& v = clock.Values();
  v.DistFactor = 1;
  v.AngleFactor = kAngleFactor;
  v.Phase = 0;
  v.SwellCount = 0;
  settings.SwellHold = HeldSwell(settings.SwellHold);
}

WaveSettings RunningWaveSettings(const SettingsRecord& s) {
  return WaveSettings{s.PhaseStep, s.SwellHold, s.MaxSwell};
}

}  // namespace tessal
