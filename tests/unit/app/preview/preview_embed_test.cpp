// The preview's handle reading, the embedding steps in their order (with doubles of the
// host windows and of the form), and the window Tessal_R itself on the offscreen platform.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtGui/QPainter>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/preview/preview_window.h"
#include "core/settings/settings_file.h"
#include "doubles/fake_cursor.h"
#include "doubles/fake_process.h"
#include "doubles/fake_profile.h"
#include "doubles/fake_system_parameters.h"
#include "doubles/fake_window_finder.h"
#include "doubles/log.h"

namespace tessal {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using test::Ended;
using test::Log;

// The window id that FakeForm hands out, so "77" in the log stands for the form itself and can be
// told apart from host ids such as 1234.
constexpr uint32_t kSelf = 77;

// Records every call of both doubles in one log, so the order across them shows.
class FakeHosts : public HostWindows {
 public:
  explicit FakeHosts(Log& log) : log_(log) {}
  // Answers with `rect` whatever window is asked for. Setting `rect` to nullopt is how a test
  // makes the handle one that names no window.
  std::optional<WindowRect> GetWindowRect(uint32_t window) override {
    log_.push_back("GetWindowRect " + std::to_string(window));
    return rect;
  }
  // Not logged, so the expected logs say nothing of when it is asked. An empty string means the
  // host is acceptable; other text ends the embedding.
  std::string HostProblem(uint32_t) override { return problem; }
  // The style starts as WS_POPUP (0x80000000) plus one low bit. The ordered test expects C0000100
  // to be written back, which is this value with 0x40000000 (WS_CHILD) added, so it shows that the
  // bits already there are kept.
  uint32_t GetWindowLongA(uint32_t window, int32_t index) override {
    log_.push_back("GetWindowLongA " + std::to_string(window) + " " + std::to_string(index));
    return WS_POPUP | 0x00000100u;
  }
  void SetWindowLongA(uint32_t window, int32_t index, uint32_t value) override {
    char hex[16];
    // Eight upper-case digits with leading zeros, so the expected text has one fixed form; with
    // the end mark they need 9 of the 16 bytes.
    std::snprintf(hex, sizeof hex, "%08X", value);
    log_.push_back("SetWindowLongA " + std::to_string(window) + " " + std::to_string(index) + " " +
                   hex);
  }
  void SetParent(uint32_t child, uint32_t host) override {
    log_.push_back("SetParent " + std::to_string(child) + " " + std::to_string(host));
  }
  // Keeps the callbacks so a test can play the host later by calling `gone` or `resized` itself.
  // The result tells the embedding whether the host was still there to be watched.
  bool Watch(uint32_t host, std::function<void()> g,
             std::function<void(int32_t, int32_t)> r) override {
    log_.push_back("Watch " + std::to_string(host));
    gone = std::move(g);
    resized = std::move(r);
    return watchable;
  }

  // Left, top, right, bottom: 162 - 10 = 152 wide and 132 - 20 = 112 high, the size of the test
  // picture.
  std::optional<WindowRect> rect = WindowRect{10, 20, 162, 132};
  std::string problem;
  bool watchable = true;
  std::function<void()> gone;
  std::function<void(int32_t, int32_t)> resized;

 private:
  Log& log_;
};

class FakeForm : public PreviewForm {
 public:
  explicit FakeForm(Log& log) : log_(log) {}
  // The two scale getters and Hwnd leave no log entry, so the tests do not fix how often or when
  // they are read.
  double TwipsPerPixelX() const override { return tppX; }
  double TwipsPerPixelY() const override { return tppY; }
  void Load() override { log_.push_back("Load"); }
  uint32_t Hwnd() const override { return kSelf; }
  void Move(int16_t l, int16_t t, int16_t w, int16_t h) override {
    log_.push_back("Move " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(w) +
                   " " + std::to_string(h));
  }
  // The sizes are kept as numbers instead of log text, so tests can compare them with a float
  // tolerance. The starting -1 shows when no call came.
  void SizeImage(float w, float h) override {
    imageW = w;
    imageH = h;
    log_.push_back("SizeImage");
  }
  void Show() override { log_.push_back("Show"); }

  double tppX = 15.0;
  double tppY = 15.0;
  float imageW = -1;
  float imageH = -1;

 private:
  Log& log_;
};

class PreviewEmbed : public ::testing::Test {
 protected:
  // Runs the embedding; the exit status when it ended the process.
  std::optional<int> Embed(std::string_view args) {
    // The process double reports an end by throwing Ended, so nothing after the end runs, as in a
    // real exit. nullopt means that EmbedPreview returned and the preview goes on.
    try {
      EmbedPreview(b, hosts, form, args);
    } catch (const Ended& e) {
      return e.status;
    }
    return std::nullopt;
  }
  // The same for a call of a watch callback.
  template <class F>
  std::optional<int> Ends(F&& f) {
    try {
      f();
    } catch (const Ended& e) {
      return e.status;
    }
    return std::nullopt;
  }

  // One log for every double: a settings read, a saver flag or a cursor call would show.
  Log log;
  // Members are built in the order they are declared: `log` has to come before the doubles that
  // take it, and the doubles before `b`, which is built from them.
  test::FakeWindows finder{log};
  test::FakeSystem system{log};
  test::FakeCursor cursor{log};
  test::FakeProfile profile{log};
  test::FakeProcess process{log};
  TessalB b{StartupPlatform{finder, system, cursor, profile, process}};
  FakeHosts hosts{log};
  FakeForm form{log};
};

TEST(PreviewHandle, ReadFromTheFourthCharacter) {
  struct Case {
    const char* args;
    std::optional<int32_t> handle;
  };
  // Text without a number reads as 0, which is a handle like any other here and is turned down
  // later as no window. nullopt is kept for numbers outside 32 bits: 2147483647 still fits,
  // 2147483648 does not.
  const Case cases[] = {
      {"/p 1234", 1234},
      {"/p:1234", 1234},
      {"-P 1234", 1234},
      {"/p1234", 234},  // the third character is skipped whatever it is
      {"/p", 0},
      {"/p ", 0},
      {"/p abc", 0},
      {"/p    42 99", 42},
      {"/p 42abc", 42},
      {"/p 12.5", 12},  // half to even
      {"/p 13.5", 14},
      {"/p 7.6", 8},
      {"/p -7", -7},
      {"/p 2147483647", 2147483647},
      {"/p -2147483648", INT32_MIN},
      {"/p 2147483648", std::nullopt},
      {"/p 99999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PreviewHostHandle(c.args), c.handle) << c.args;
}

TEST_F(PreviewEmbed, StepsRunInOrderAndTouchNothingElse) {
  EXPECT_EQ(Embed("/p 1234"), std::nullopt);
  // ElementsAre matches the whole log, so one extra or missing call fails too. The form is loaded,
  // restyled and put into its host before Show, and the watch comes last. Move is in twips: 152 *
  // 15 = 2280 and 112 * 15 = 1680.
  EXPECT_THAT(log, ElementsAre("GetWindowRect 1234", "Load", "GetWindowLongA 77 -16",
                               "SetWindowLongA 77 -16 C0000100", "SetParent 77 1234",
                               "Move 0 0 2280 1680", "SizeImage", "Show", "Watch 1234"));
  EXPECT_FLOAT_EQ(form.imageW, 152.0f);
  EXPECT_FLOAT_EQ(form.imageH, 112.0f);
}

TEST_F(PreviewEmbed, SizeArithmetic) {
  struct Case {
    WindowRect rect;
    double tppX, tppY;
    const char* move;
    float imageW, imageH;
  };
  // Move takes 16-bit twips, so 2184 pixels at 15 is the largest size that fits: 32760, under
  // 32767. The picture's size is worked back from the rounded twips, not taken from the pixels: 3
  // * 12.5 = 37.5 becomes 38, and 38 / 12.5 = 3.04.
  const Case cases[] = {
      // Only the size counts, not the position.
      {{-500, 300, -200, 500}, 15, 15, "Move 0 0 4500 3000", 300, 200},
      {{0, 0, 2184, 2184}, 15, 15, "Move 0 0 32760 32760", 2184, 2184},
      {{0, 0, 300, 200}, 12, 10, "Move 0 0 3600 2000", 300, 200},
      // 12.5 twips per pixel: 12.5 rounds to 12, 37.5 to 38 (ties to even).
      {{0, 0, 1, 3}, 12.5, 12.5, "Move 0 0 12 38", 0.96f, 3.04f},
      {{0, 0, 0, 0}, 15, 15, "Move 0 0 0 0", 0, 0},
  };
  for (const Case& c : cases) {
    log.clear();
    hosts.rect = c.rect;
    form.tppX = c.tppX;
    form.tppY = c.tppY;
    ASSERT_EQ(Embed("/p 5"), std::nullopt);
    // A full run leaves nine entries, and the Move is the sixth. The check has to stop the test
    // here, since log[5] would be out of range after a shorter run.
    ASSERT_EQ(log.size(), 9u);
    EXPECT_EQ(log[5], c.move);
    EXPECT_FLOAT_EQ(form.imageW, c.imageW);
    EXPECT_FLOAT_EQ(form.imageH, c.imageH);
  }
}

TEST_F(PreviewEmbed, FailuresEndWithAMessageBeforeAnythingIsShown) {
  struct Case {
    const char* args;
    std::optional<WindowRect> rect;
    int status;
    Log log;
    const char* message;
    const char* problem = "";
  };
  // Status 2 stands for a handle that cannot be used, 1 for a host that is too large: 2185 * 15 =
  // 32775 passes 32767. A handle outside 32 bits ends before any window is asked. -5 reaches the
  // window call as 2^32 - 5 = 4294967291, while the message keeps the signed number. The root
  // window case is 1920 x 1080, which would fit, so its size is not what ends it.
  const Case cases[] = {
      {"/p 99999999999", WindowRect{}, 2, {"end 2"}, "does not fit 32 bits"},
      {"/p 0", std::nullopt, 2, {"GetWindowRect 0", "end 2"}, "0 is not a window"},
      {"/p abc", std::nullopt, 2, {"GetWindowRect 0", "end 2"}, "0 is not a window"},
      {"/p -5", std::nullopt, 2, {"GetWindowRect 4294967291", "end 2"}, "-5 is not a window"},
      {"/p 9", WindowRect{0, 0, 2185, 10}, 1, {"GetWindowRect 9", "end 1"}, "too large"},
      {"/p 9", WindowRect{0, 0, 10, 2185}, 1, {"GetWindowRect 9", "end 1"}, "too large"},
      {"/p 9", WindowRect{0, 0, 1920, 1080}, 2, {"GetWindowRect 9", "end 2"},
       "9 is a root window", "is a root window"},
  };
  for (const Case& c : cases) {
    log.clear();
    hosts.rect = c.rect;
    hosts.problem = c.problem;
    ::testing::internal::CaptureStderr();
    const std::optional<int> status = Embed(c.args);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status) << c.args;
    EXPECT_EQ(log, c.log) << c.args;
    EXPECT_THAT(err, HasSubstr(c.message)) << c.args;
    // One line break means that the user gets a single line, with no second message after it.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

TEST_F(PreviewEmbed, HostDecidesTheEnd) {
  ASSERT_EQ(Embed("/p 1234"), std::nullopt);
  // Both callbacks must have been handed to Watch, as calling an empty std::function would throw
  // bad_function_call instead of Ended.
  ASSERT_TRUE(hosts.gone && hosts.resized);

  log.clear();
  // A resize repeats just the Move and SizeImage steps with the new size (300 * 15 = 4500); the
  // form is not loaded, restyled or shown again.
  EXPECT_EQ(Ends([&] { hosts.resized(300, 200); }), std::nullopt);
  EXPECT_THAT(log, ElementsAre("Move 0 0 4500 3000", "SizeImage"));
  EXPECT_FLOAT_EQ(form.imageW, 300.0f);
  EXPECT_FLOAT_EQ(form.imageH, 200.0f);

  ::testing::internal::CaptureStderr();
  // The size limit holds after the start as well: 3000 * 15 = 45000 twips does not fit 16 bits, so
  // the process ends with 1.
  EXPECT_EQ(Ends([&] { hosts.resized(3000, 10); }), 1);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("too large"));

  // A host that goes away is the normal end of a preview, hence status 0.
  EXPECT_EQ(Ends([&] { hosts.gone(); }), 0);
}

TEST_F(PreviewEmbed, HostThatVanishesBeforeTheWatchEndsTheProcess) {
  // Watch comes after Show, so the host can disappear in between. A refused watch ends with 0,
  // just as the `gone` callback does.
  hosts.watchable = false;
  EXPECT_EQ(Embed("/p 1234"), 0);
}

// A 152 x 112 JPEG of bluish colours: no pixel of it, scaled or not, is light grey.
QImage TestPicture() {
  // Red stays below 100 and green below 120, far from the 192 that each channel of the grey
  // background has, so JPEG losses and smoothing cannot bring a pixel to that grey.
  QImage img(152, 112, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      img.setPixel(x, y, qRgb((x * 3) % 100, (y * 2) % 120, 160 + (x + y) % 90));
  // The round trip through JPEG gives the picture as a decoder delivers it, with its losses.
  // Comparisons must therefore use the returned image, not `img`.
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "JPEG", 90);
  return QImage::fromData(bytes, "JPEG");
}

TEST(TessalR, Window) {
  TessalR r(TestPicture());
  EXPECT_EQ(r.windowTitle(), "Preview Window");
  EXPECT_TRUE(r.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(r.windowFlags() & Qt::Tool);  // no taskbar entry
  EXPECT_FALSE(r.windowFlags() & Qt::WindowTitleHint);
  EXPECT_EQ(r.palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
  EXPECT_FALSE(r.isVisible());
}

TEST(TessalR, PictureFillsTheWindowAtAnySize) {
  const QImage picture = TestPicture();
  ASSERT_EQ(picture.size(), QSize(152, 112));
  // The picture's own size, a larger one, and one that is narrower but taller, so the proportions
  // are not kept.
  for (const QSize size : {QSize(152, 112), QSize(300, 200), QSize(60, 150)}) {
    TessalR r(picture);
    r.Load();
    const double tx = r.TwipsPerPixelX(), ty = r.TwipsPerPixelY();
    // Move wants twips, so the pixel size is multiplied by the form's own scale; SizeImage takes
    // pixels.
    r.Move(0, 0, static_cast<int16_t>(size.width() * tx), static_cast<int16_t>(size.height() * ty));
    r.SizeImage(static_cast<float>(size.width()), static_cast<float>(size.height()));
    ASSERT_EQ(r.size(), size);
    const QImage shown = r.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), size);
    // At its own size the picture must come through pixel for pixel, without going through
    // Stretch.
    const QImage expected = size == picture.size() ? picture.convertToFormat(QImage::Format_RGB32)
                                                   : TessalR::Stretch(picture, size);
    EXPECT_EQ(shown, expected) << size.width() << "x" << size.height();
    // A grey pixel would be the window's background showing through, at an edge for example. The
    // mask drops the top byte, which holds no colour.
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        ASSERT_NE(shown.pixel(x, y) & 0xFFFFFF, 0xC0C0C0u) << x << "," << y;
  }
}

TEST(TessalR, WithoutItsPictureIsLightGrey) {
  // Braces are needed here: with round brackets the line would declare a function.
  TessalR r{QImage()};
  r.Load();
  r.resize(40, 30);
  r.SizeImage(40, 30);
  const QImage shown = r.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFF, 0xC0C0C0u);
  // (39, 29) is the last pixel of 40 x 30, so opposite corners are checked.
  EXPECT_EQ(shown.pixel(39, 29) & 0xFFFFFF, 0xC0C0C0u);
}

}  // namespace
}  // namespace tessal
