#include "app/saver/saver_window.h"

#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "app/saver/landscape_pixels.h"
#include "core/text/numbers.h"
#include "ui/virtual_keys.h"
#include "platform/system_parameters.h"
#include "core/settings/settings_file.h"
#include "core/startup/mode_dispatch.h"
#include "core/startup/window_captions.h"
#include "x11/input_focus.h"
#include "x11/window_gone.h"

namespace tessal {

namespace {
constexpr QRgb kWhite = 0xFFFFFF;
constexpr int kMusicAtLatest = 500;  // ms after the show
constexpr int kGrabTickMs = 100;

// Twips per device pixel, whole as the platform reports it (15 at 96 dots per inch).
int TwipsPerPixel(double logicalDpi, double ratio) {
  const double dpi = logicalDpi * ratio;
  if (!(dpi > 0.0) || !std::isfinite(dpi)) return 15;
  const auto t = ToLong(1440.0 / dpi);
  return t && *t >= 1 ? static_cast<int>(*t) : 1;
}

}  // namespace

TessalS::TessalS(TessalB& b, SaverScreen& screen, EventPump& pump, const MusicFactory& music)
    : QWidget(nullptr, Qt::Window | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint |
                           Qt::WindowStaysOnTopHint),
      b_(b),
      screen_(screen),
      pump_(pump),
      Master(new PictureSurface(this)),
      Display(new PictureSurface(this)),
      keyPreview_(*this, [this](const QKeyEvent& e) {
        KeyDown(VirtualKeyFromQt(e.key(), e.modifiers()));
        return true;
      }),
      session_(*this, SaverEnding{&b.Platform().system,
                                  ModeLetter(b.Platform().process.ArgumentText()) == "S"}) {
  setWindowTitle(QString::fromUtf8(kSaverCaption));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Light grey as designed; the load makes it white.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  setPalette(pal);
  setAutoFillBackground(true);
  Master->hide();
  // Frames go to the window through shared memory: no copy into a backing store each time.
  Display->PresentThroughSharedMemory();
  Display->onMouseDown = [this](Qt::MouseButton) { MouseDown(); };
  Display->onPainted = [this] {
    if (!isVisible()) return;
    stats_.PhotographShown();
    // Right after this paint has gone out, not inside it.
    if (!session_.MusicStarted())
      QTimer::singleShot(0, this, [this] { session_.StartMusic(); });
  };
  Timer1.onTick = [this] { session_.Timer1Tick(); };
  Timer2.onTick = [this] { session_.Timer2Tick(); };
  Timer3.onTick = [this] { WaveLoop(); };
  grabTick_.setInterval(kGrabTickMs);
  QObject::connect(&grabTick_, &QTimer::timeout, this,
                   [this] { b_.Platform().system.KeepSaverGrab(); });
  if (music) session_.SetMusic(music(b_, *this));
}

TessalS::~TessalS() = default;

QSize TessalS::PixelSizeOf(const QRect& geometry) const {
  const double ratio = screen_.DevicePixelRatio() > 0 ? screen_.DevicePixelRatio() : 1.0;
  const double twipsW = std::round(geometry.width() * ratio) * twipsPerPixelX_;
  const double twipsH = std::round(geometry.height() * ratio) * twipsPerPixelY_;
  int32_t w = 0, h = 0;
  const auto tw = ToLong(twipsW), tx = ToLong(twipsPerPixelX_);
  if (tw && tx && *tx != 0) w = *tw / *tx;
  const auto th = ToLong(twipsH), ty = ToLong(twipsPerPixelY_);
  if (th && ty && *ty != 0) h = *th / *ty;
  return QSize(w, h);
}

void TessalS::Load() {
  const QRect geometry = screen_.Geometry();
  const double ratio = screen_.DevicePixelRatio() > 0 ? screen_.DevicePixelRatio() : 1.0;
  twipsPerPixelX_ = TwipsPerPixel(screen_.LogicalDpiX(), ratio);
  twipsPerPixelY_ = TwipsPerPixel(screen_.LogicalDpiY(), ratio);

  // The load runs resume-next (Step, core/saver/saver_session.h): a step that fails is skipped and
  // the rest still cover the screen. Sizes come first, since the surfaces, the
  // photograph and the waters are all made at the screen's pixel size; the window is
  // shown only once the photograph is on it, and the music starts last of all.
  //
  // The window takes the screen's size.
  Step([&] { resize(geometry.size()); });
  // ScreenW and ScreenH, the pixel size every later step uses: the size in twips
  // (1/1440 inch) over twips per pixel, integer division.
  Step([&] {
    const QSize size = PixelSizeOf(geometry);
    ScreenW_ = size.width();
    ScreenH_ = size.height();
  });
  // White back colour, so that whatever shows before the photograph is white.
  Step([&] {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(kWhite));
    setPalette(pal);
  });
  // Both surfaces ScreenW x ScreenH pixels, white: Master holds the photograph, Display
  // the waves drawn from it.
  Display->SetBackColor(kWhite);
  Master->SetBackColor(kWhite);
  Step([&] { Display->SetPixelSize(ScreenW_, ScreenH_); });
  Step([&] { Master->SetPixelSize(ScreenW_, ScreenH_); });
  // Top left of the screen; Display at the window's top left.
  Step([&] { move(geometry.topLeft()); });
  Step([&] { Display->move(0, 0); });
  // The photograph, taken now, while no window of ours is mapped; on failure Master
  // stays white.
  Step([&] {
    const QImage photo = screen_.Photograph(ScreenW_, ScreenH_);
    if (!photo.isNull()) Master->SetPicture(photo);
  });
  // Display starts from the photograph, so the first frame shown is the desktop.
  Step([&] {
    Display->SetPicture(Master->Image());
    Display->Refresh();
  });
  // The wave values (one clock for every monitor), the swell's hold in frames (the
  // setting times 500), and a water with its own distance table on each monitor: all
  // before the window shows, so the first tick has something to draw.
  Step([&] { LoadWaveValues(waters_.Clock(), b_.Settings()); });
  Step([&] { LayOutWaters(true); });
  session_.Start();
  // The music waits until the photograph is on the screen (the session's StartMusic): a
  // sound server or a CD drive that is slow to answer must never keep the screen
  // uncovered.
  // Shown, not modal; the geometry is set first (without a window manager a
  // full-screen request alone gives a small window).
  Step([&] {
    setGeometry(QRect(geometry.topLeft(), geometry.size()));
    setWindowState(Qt::WindowNoState);
    // With the saver flag set the keyboard grab brings the keys: the window is not
    // activated, and the input focus stays with the window that had it. Without it (the
    // saver tried out) the window takes the focus and gives it back as it goes.
    focusReturn_ = std::make_unique<X11FocusReturn>();
    show();
    if (!b_.Platform().system.SaverRunning()) {
      activateWindow();
      setFocus(Qt::OtherFocusReason);
    }
    b_.Platform().system.SaverWindowShown(static_cast<uint32_t>(winId()));
    // Destroyed from outside, the window ends the saver as a close request does.
    windowGone_ = std::make_unique<X11WindowGone>(static_cast<uint32_t>(winId()),
                                                  [this] { Unload(); });
  });
  // A grab another program holds is tried for again on every tick until it is ours.
  grabTick_.start();
  // The wave loop starts on the first tick of Timer3 (1 ms, once), after the show, so
  // that the loop's first frame lands on a mapped window.
  Timer3.SetEnabled(true);
  // Topmost: an override-redirect window raised above every other, last, so nothing
  // mapped during the load ends above it.
  Step([&] { raise(); });
  // Should no paint come (a window that stays covered), the music starts all the same.
  QTimer::singleShot(kMusicAtLatest, this, [this] { session_.StartMusic(); });
}

void TessalS::EndProcess(int status) {
  if (focusReturn_) focusReturn_->GiveBack(static_cast<uint32_t>(winId()));
  stats_.Write(&waters_.Stats());
  b_.Platform().process.EndNow(status);
}

void TessalS::mousePressEvent(QMouseEvent* event) {
  event->accept();
  MouseDown();
}

void TessalS::closeEvent(QCloseEvent* event) {
  // A close request from outside: the process ends at once, without the music stop
  // or the saver flags.
  event->accept();
  Unload();
}

const WaveAnimation* TessalS::Wave() const {
  return waters_.Waters().empty() ? nullptr : &waters_.Waters().front()->Wave();
}

void TessalS::LayOutWaters(bool photographed) {
  const std::vector<PixelRect> layout = CoverLayout(screen_.Monitors(), ScreenW_, ScreenH_);
  std::vector<std::unique_ptr<Water>> old = waters_.TakeWaters();
  const PixelView display = Display->Pixels();
  const ConstPixelView master = std::as_const(*Master).Pixels();
  std::vector<std::unique_ptr<Water>> next;
  for (const PixelRect& area : layout) {
    const auto kept = std::find_if(old.begin(), old.end(),
                                   [&](const auto& w) { return w && w->Area() == area; });
    if (kept != old.end()) {
      if (!(*kept)->OwnsPicture()) (*kept)->SetPicture(SubView(master, area));
      next.push_back(std::move(*kept));
      continue;
    }
    std::unique_ptr<Water> water;
    if (photographed) {
      water = Water::OfPhotograph(area, master);
    } else {
      // A monitor that came while the screen is covered cannot be photographed.
      water = std::make_unique<Water>(area, LandscapePixels(area.width, area.height));
      water->ShowPicture(display);
    }
    water->BuildDistTable();
    next.push_back(std::move(water));
  }
  // A removed monitor's area is outside every water now: the photograph shows there.
  for (const auto& w : old)
    if (w) {
      const PixelRect& a = w->Area();
      BlockCopy(display, a.x, a.y, a.width, a.height, master, a.x, a.y);
    }
  waters_.SetWaters(std::move(next));
  waters_.SetFrame(display);
}

void TessalS::Relayout() {
  const QRect geometry = screen_.Geometry();
  const QSize size = PixelSizeOf(geometry);
  if (!size.isEmpty() && size != QSize(ScreenW_, ScreenH_)) {
    // The X screen itself grew or shrank: the window, Display and Master follow (what
    // fits of them is kept).
    ScreenW_ = size.width();
    ScreenH_ = size.height();
    setGeometry(geometry);
    Display->SetPixelSize(ScreenW_, ScreenH_);
    Master->SetPixelSize(ScreenW_, ScreenH_);
  }
  LayOutWaters(false);
}

void TessalS::WaveLoop() {
  Timer3.SetEnabled(false);
  if (waters_.Waters().empty()) return;
  const SettingsRecord& s = b_.Settings();
  waters_.Clock().Settings() = RunningWaveSettings(s);
  pacer_ = std::make_unique<FramePacer>(screen_.RefreshRate());
  waters_.CountStats(stats_.On());
  waters_.SetFrame(Display->Pixels());
  waters_.Run(*this);
}

void TessalS::AfterColumn() { pump_.DoEvents(); }

void TessalS::AfterFrame() {
  // The composed frame waits for its refresh slot (events are handled meanwhile), goes
  // on the screen whole, and then every pending event is handled.
  if (pacer_) pacer_->WaitForNextFrame(pump_, [this] { return Running(); });
  if (!Running()) return;
  Display->Refresh();
  stats_.FramePresented();
  pump_.DoEvents();
  // Between frames nothing is being drawn: the place to follow a new monitor layout.
  if (Running() && screen_.MonitorsChanged()) Step([&] { Relayout(); });
}

}  // namespace tessal
