#include "displaymode/display_mode.h"

#include <QtGui/QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "displaymode/mode_options.h"
#include "displaymode/mode_scene.h"
#include "displaymode/mode_timers.h"
#include "displaymode/signal_watch.h"
#include "x11/mode_canvas.h"
#include "ui/event_pump.h"
#include "ui/frame_pacer.h"
#include "ui/qt_platform.h"
#include "core/settings/ini_profile.h"
#include "posix/posix_file_store.h"
#include "x11/linux_process.h"
#include "x11/cursor.h"
#include "x11/saver_flags.h"
#include "x11/window_finder.h"
#include "app/saver/saver_music.h"
#include "core/saver/saver_session.h"
#include "core/settings/settings_file.h"

namespace tessal {

namespace {

void Fail(const std::string& message) {
  std::fprintf(stderr, "tessal-mode: %s\n", message.c_str());
}

// The daemon owns the window, the input and the saver flags: the session's end is the
// music stop alone, after the frame loop has left; the process ends by returning.
class LoopHost final : public SaverHost {
 public:
  void EndProcess(int) override {}
};

}  // namespace

int RunDisplayMode(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto options = ParseModeOptions(args, std::getenv("XSCREENSAVER_WINDOW"), error);
  if (!options) {
    Fail(error + " (tessal-mode -help lists the options)");
    return 2;
  }
  if (options->help) {
    std::fputs(ModeUsage().c_str(), stdout);
    return 0;
  }

  // Before any thread exists (Qt's, the audio's), so they all leave those signals to us.
  SignalWatch endSignals;

  auto canvas = X11Canvas::Open(options->target->root ? 0 : options->target->window, error);
  if (!canvas) {
    Fail(error);
    return 1;
  }
  // The photograph comes first, before anything of ours is drawn.
  std::optional<QImage> photo = canvas->Screenshot();
  if (!photo) photo = canvas->GrabScreen();
  if (!photo) photo = QImage();

  // Qt sees no arguments of ours; it gives the timers, the event pump and the refresh
  // rate, on the X display drawn on whatever QT_QPA_PLATFORM says.
  const std::string missing = QtPlatformProblem(QtPlatform::Xcb);
  if (!missing.empty()) {
    Fail(missing);
    return 1;
  }
  QtPlatformArguments qtArgs(argv[0], QtPlatform::Xcb);
  std::optional<QtPlatformStartGuard> guard(std::in_place, "tessal-mode", QtPlatform::Xcb);
  QGuiApplication app(qtArgs.Argc(), qtArgs.Argv());
  guard.reset();

  X11WindowFinder finder;
  X11SaverFlags flags;
  X11Cursor cursor;
  PosixFileStore files;
  IniProfile profile(files);
  LinuxProcess process(argc, argv);
  TessalB b(StartupPlatform{finder, flags, cursor, profile, process});
  b.LoadSettings();
  ApplyModeOptions(*options, b.Settings());
  // Music only in the daemon's full-screen run: a preview pane is looked at while the
  // user browses the daemon's list. A file that cannot play is said once; the waves run
  // without music.
  if (options->target->preview && !canvas->OnRoot()) {
    b.Settings().SetMusic(MusicKind::None);
  } else if (const std::string problem = MusicFileProblem(b.Settings()); !problem.empty()) {
    Fail(problem + "; the waves run without music");
    b.Settings().SetMusic(MusicKind::None);
  }
  const SettingsRecord& settings = b.Settings();
  const WaveSettings waveSettings =
      WaveSettingsFrom(settings.MaxSwell, settings.PhaseStep, settings.SwellHold);

  // A lock screen that blanked before we started leaves nothing to move: the waves
  // then move the built-in landscape.
  if (IsBlank(*photo)) photo = BuiltInPhoto(canvas->ScreenSize());
  auto scene = std::make_unique<ModeScene>(*photo, canvas->Size(), waveSettings, nullptr,
                                           canvas->FrameMemory(canvas->Size()),
                                           canvas->Monitors());

  LoopHost host;
  SaverSession session(host, SaverEnding{});
  ModeTimers timers;
  session.SetMusic(MakeSaverMusic(b, timers));
  timers.OnTicks([&] { session.Timer1Tick(); }, [&] { session.Timer2Tick(); });
  // The photograph was taken before anything of ours was drawn: the music starts now.
  session.Start();
  session.StartMusic();

  EventPump pump;
  FramePacer pacer(options->fps ? *options->fps
                                : FramePacer::RefreshRateOf(QGuiApplication::primaryScreen()));
  const auto keepGoing = [&] { return !endSignals.Pending(); };
  while (keepGoing()) {
    const CanvasEvents events = canvas->Drain();
    if (events.gone) break;
    if ((events.resized && *events.resized != scene->Size()) || events.monitorsChanged) {
      const QSize size = canvas->Size();
      auto next = std::make_unique<ModeScene>(*photo, size, waveSettings, scene.get(),
                                              canvas->FrameMemory(size), canvas->Monitors());
      scene = std::move(next);
    }
    scene->ComposeFrame();
    if (!canvas->Put(scene->Display())) break;
    pacer.WaitForNextFrame(pump, keepGoing);
  }

  session.EndSaver();
  return 0;
}

}  // namespace tessal
