// Off X11 (the offscreen platform here) asking for shared-memory frames changes nothing:
// the image keeps its pixels and Refresh() still paints.

#include <gtest/gtest.h>

#include <QtWidgets/QApplication>

#include "ui/picture_surface.h"

namespace tessal {
namespace {

TEST(PictureSurfaceShared, WithoutX11TheToolkitPaintsAsBefore) {
  PictureSurface s;
  s.SetBackColor(0x102030);
  s.SetPixelSize(5, 4);
  s.Pixels().pixels[6] = 0xff445566u;
  s.PresentThroughSharedMemory();
  EXPECT_FALSE(s.SharedMemoryActive());
  EXPECT_EQ(s.Image().pixel(1, 1) & 0xFFFFFF, 0x445566u);
  s.SetPixelSize(7, 6);  // later images are ordinary ones too
  EXPECT_FALSE(s.SharedMemoryActive());
  EXPECT_EQ(s.Image().pixel(1, 1) & 0xFFFFFF, 0x445566u);
  EXPECT_EQ(s.Image().pixel(6, 5) & 0xFFFFFF, 0x102030u);
  int painted = 0;
  s.onPainted = [&] { ++painted; };
  s.show();
  QApplication::processEvents();
  const int before = painted;
  s.Refresh();
  EXPECT_EQ(painted, before + 1);
}

}  // namespace
}  // namespace tessal
