// What frame the window manager will draw, asked before the window is mapped: only a
// window manager that runs (its check window names itself) and offers the request is
// asked, and one that does not answer in time gives nothing.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <chrono>
#include <vector>

#include "support/e2e.h"
#include "support/own_display.h"
#include "support/xcb_client.h"
#include "x11/frame_extents.h"

namespace tessal {
namespace {

using namespace std::chrono_literals;

void SetProperty(e2e::XClient& x, xcb_window_t w, const char* name, xcb_atom_t type,
                 const std::vector<uint32_t>& values) {
  xcb_change_property(x.C(), XCB_PROP_MODE_REPLACE, w, x.Atom(name), type, 32,
                      static_cast<uint32_t>(values.size()), values.data());
  x.Sync();
}

TEST(FrameExtents, AskedOnlyOfAWindowManagerThatRunsAndOffersIt) {
  if (!e2e::HaveDisplay()) GTEST_SKIP() << "no X display";
  // An X server of the test's own: the root's properties are the test's to set.
  const e2e::OwnDisplay display(QStringLiteral("640x480"));
  ASSERT_TRUE(display.Ok());
  enum class Wm { None, Gone, WithoutRequest, Answers, Silent };
  const struct {
    Wm wm;
    bool answered;
  } cases[] = {{Wm::None, false}, {Wm::Gone, false}, {Wm::WithoutRequest, false},
               {Wm::Answers, true}, {Wm::Silent, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.wm));
    e2e::XClient x;
    ASSERT_TRUE(x.Connected());
    const xcb_window_t root = x.Root();
    xcb_delete_property(x.C(), root, x.Atom("_NET_SUPPORTING_WM_CHECK"));
    xcb_delete_property(x.C(), root, x.Atom("_NET_SUPPORTED"));
    if (c.wm != Wm::None) {
      const xcb_window_t check = x.CreateWindow();
      SetProperty(x, check, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {check});
      SetProperty(x, root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, {check});
      std::vector<uint32_t> supported{x.Atom("_NET_FRAME_EXTENTS")};
      if (c.wm != Wm::WithoutRequest) supported.push_back(x.Atom("_NET_REQUEST_FRAME_EXTENTS"));
      SetProperty(x, root, "_NET_SUPPORTED", XCB_ATOM_ATOM, supported);
      if (c.wm == Wm::Gone) x.Destroy(check);  // its property stays on the root
    }
    const xcb_window_t window = x.CreateWindow();
    // What the window manager answers: here set before the request, as it would be set
    // right after it.
    if (c.wm != Wm::Silent) SetProperty(x, window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {1, 2, 20, 3});
    const auto start = std::chrono::steady_clock::now();
    const auto got = RequestFrameExtents(x.C(), window, 100ms);
    if (c.answered) {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, (FrameExtents{1, 2, 20, 3}));
    } else {
      EXPECT_FALSE(got.has_value());
    }
    if (c.wm == Wm::Silent) {
      EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    }
    // Read alone, the property says what it says, window manager or not.
    EXPECT_EQ(ReadFrameExtents(x.C(), window).has_value(), c.wm != Wm::Silent);
  }
}

}  // namespace
}  // namespace tessal
