// Frames through shared memory on a real X server: what reaches the window, when the
// memory may be written again, and windows the pixels cannot go to.

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "x11/shm_image.h"
#include "support/e2e.h"
#include "support/xcb_client.h"

namespace tessal {
namespace {

using e2e::kHostBackground;
using e2e::XClient;

void FillPattern(const PixelView& v, uint32_t seed) {
  for (int y = 0; y < v.height; ++y)
    for (int x = 0; x < v.width; ++x)
      v.pixels[y * v.stride + x] = ((seed + static_cast<uint32_t>(x * 7 + y * 131)) * 2654435761u) & 0xffffffu;
}

class ShmFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!e2e::HaveDisplay()) GTEST_SKIP() << "no X display";
    presenter_ = X11ShmPresenter::Open();
    if (!presenter_) GTEST_SKIP() << "no MIT-SHM on this display";
  }
  XClient x_;
  std::shared_ptr<X11ShmPresenter> presenter_;
};

// A rectangle of the image lands exactly where asked and nothing else changes; memory
// written as soon as Present returns is what the next frame shows (the server is done
// with the earlier one by then), also at an odd width.
TEST_F(ShmFrames, PutsTheRectangleExactlyAndTheMemoryIsFreeOnReturn) {
  constexpr int W = 201, H = 120, IW = 151, IH = 97;
  std::shared_ptr<X11ShmImage> image = presenter_->NewImage(IW, IH);
  ASSERT_TRUE(image);
  const PixelView v = image->View(IW, IH);
  ASSERT_NE(v.pixels, nullptr);
  EXPECT_EQ(v.stride, IW);

  struct Case { int sx, sy, w, h, dx, dy; };
  const Case cases[] = {{0, 0, IW, IH, 0, 0}, {10, 5, 100, 60, 33, 41}, {IW - 1, IH - 1, 1, 1, W - 1, H - 1}};
  uint32_t seed = 1;
  for (const Case& c : cases) {
    const uint32_t target = x_.MakeHost(0, 0, W, H);
    FillPattern(v, seed);
    ASSERT_TRUE(presenter_->Present(*image, IW, IH, target, c.sx, c.sy, c.w, c.h, c.dx, c.dy));
    EXPECT_FALSE(image->Busy());
    const std::vector<uint32_t> before(v.pixels, v.pixels + IW * IH);
    FillPattern(v, seed + 1000);  // the next frame, written at once
    const std::vector<uint32_t> shown = x_.Pixels(target, W, H);
    ASSERT_EQ(shown.size(), static_cast<size_t>(W * H));
    long wrong = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const bool inside = x >= c.dx && x < c.dx + c.w && y >= c.dy && y < c.dy + c.h;
        const uint32_t want =
            inside ? before[(y - c.dy + c.sy) * IW + (x - c.dx + c.sx)] & 0xffffffu : kHostBackground;
        if (shown[y * W + x] != want) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << c.sx << "," << c.sy << " " << c.w << "x" << c.h << " at " << c.dx
                        << "," << c.dy;
    ++seed;
    x_.Destroy(target);
  }
}

// The image's own rules on a connection shared with other work: refused puts send
// nothing, one put at a time, and events that arrive while waiting stay the caller's.
TEST_F(ShmFrames, OnePutAtATimeAndOtherEventsAreHandedOn) {
  xcb_connection_t* c = x_.C();
  ASSERT_TRUE(X11ShmImage::Supported(c));
  const uint32_t window = x_.MakeHost(0, 0, 64, 32);
  const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
  const uint32_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, window, 0, nullptr);
  X11ShmImage image(c);
  EXPECT_FALSE(image.Put(window, gc, 24, 8, 8, 0, 0, 8, 8, 0, 0));  // no segment yet
  ASSERT_TRUE(image.Allocate(16 * 16 * 4));
  EXPECT_EQ(image.View(16, 17).pixels, nullptr);  // more than the segment holds
  struct Case { int iw, ih, sx, sy, w, h; };
  const Case refused[] = {{16, 17, 0, 0, 16, 16}, {16, 16, 1, 0, 16, 16}, {16, 16, 0, 0, 0, 4},
                          {16, 16, -1, 0, 4, 4},  {0, 16, 0, 0, 1, 1}};
  for (const Case& r : refused) {
    EXPECT_FALSE(image.Put(window, gc, 24, r.iw, r.ih, r.sx, r.sy, r.w, r.h, 0, 0))
        << r.iw << "x" << r.ih << " " << r.sx << "," << r.sy << " " << r.w << "x" << r.h;
    EXPECT_FALSE(image.Busy());
  }
  FillPattern(image.View(16, 16), 7);
  // A resize queued before the put: its ConfigureNotify arrives while we wait.
  const uint32_t size[] = {70, 40};
  xcb_configure_window(c, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
  ASSERT_TRUE(image.Put(window, gc, 24, 16, 16, 0, 0, 16, 16, 0, 0));
  EXPECT_TRUE(image.Busy());
  EXPECT_FALSE(image.Put(window, gc, 24, 16, 16, 0, 0, 16, 16, 0, 0));  // still busy
  std::vector<uint8_t> handed;
  EXPECT_TRUE(image.Wait([&](XcbEvent ev) { handed.push_back(ev->response_type & 0x7f); }));
  EXPECT_FALSE(image.Busy());
  EXPECT_NE(std::find(handed.begin(), handed.end(), XCB_CONFIGURE_NOTIFY), handed.end());
  const std::vector<uint32_t> shown = x_.Pixels(window, 16, 16);
  ASSERT_EQ(shown.size(), 256u);
  EXPECT_EQ(shown[17], image.View(16, 16).pixels[17] & 0xffffffu);
  xcb_free_gc(c, gc);
  x_.Destroy(window);
}

// Windows the pixels cannot go to are refused at once, never waited on for ever, and a
// good window works again after them.
TEST_F(ShmFrames, RefusesWindowsThatCannotShowTheFrame) {
  std::shared_ptr<X11ShmImage> image = presenter_->NewImage(8, 8);
  ASSERT_TRUE(image);
  FillPattern(image->View(8, 8), 3);
  const uint32_t gone = x_.MakeHost(0, 0, 8, 8);
  x_.Destroy(gone);
  const uint32_t inputOnly = x_.MakeInputOnly(0, 0, 8, 8);
  const uint32_t good = x_.MakeHost(0, 0, 8, 8);
  ASSERT_TRUE(presenter_->Present(*image, 8, 8, good, 0, 0, 8, 8, 0, 0));
  for (const uint32_t bad : {gone, inputOnly, uint32_t{0}}) {
    EXPECT_FALSE(presenter_->Present(*image, 8, 8, bad, 0, 0, 8, 8, 0, 0)) << bad;
    EXPECT_FALSE(image->Busy());
  }
  // A window destroyed after it was used once: the put itself is refused.
  const uint32_t used = x_.MakeHost(0, 0, 8, 8);
  ASSERT_TRUE(presenter_->Present(*image, 8, 8, used, 0, 0, 8, 8, 0, 0));
  x_.Destroy(used);
  EXPECT_FALSE(presenter_->Present(*image, 8, 8, used, 0, 0, 8, 8, 0, 0));
  FillPattern(image->View(8, 8), 4);
  EXPECT_TRUE(presenter_->Present(*image, 8, 8, good, 0, 0, 8, 8, 0, 0));
  const std::vector<uint32_t> shown = x_.Pixels(good, 8, 8);
  ASSERT_EQ(shown.size(), 64u);
  EXPECT_EQ(shown[63], image->View(8, 8).pixels[63] & 0xffffffu);
  x_.Destroy(inputOnly);
  x_.Destroy(good);
}

}  // namespace
}  // namespace tessal
