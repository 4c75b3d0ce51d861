/*
 * Measures the virtual screen and copies its pixels into memory. LearnDesktop fixes the origin
 * first, since AddMonitor subtracts it from each monitor's rectangle. Photograph copies that area
 * into a DibPicture, whose memory GDI writes and the program reads directly.
 */
#include "win32/desktop.h"

#include <algorithm>

namespace tessal::win32 {

namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  auto* area = reinterpret_cast<DesktopArea*>(data);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // TRUE goes on to the next monitor; one that cannot be read is left out.
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  const RECT& r = info.rcMonitor;
  // With the virtual screen starting at x = -1920, a monitor at -1920 is stored at 0 and the
  // primary one at 1920.
  area->monitors.push_back({{r.left - area->x, r.top - area->y, r.right - r.left, r.bottom - r.top},
                            (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  return TRUE;
}

}  // namespace

DesktopArea LearnDesktop() {
  DesktopArea a;
  a.x = GetSystemMetrics(SM_XVIRTUALSCREEN);
  a.y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  a.width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  a.height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (a.width <= 0 || a.height <= 0) {
    a.x = a.y = 0;
    a.width = GetSystemMetrics(SM_CXSCREEN);
    a.height = GetSystemMetrics(SM_CYSCREEN);
  }
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&a));
  return a;
}

DibPicture::DibPicture(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  info_.bmiHeader.biSize = sizeof info_.bmiHeader;
  info_.bmiHeader.biWidth = width;
  info_.bmiHeader.biHeight = -height;  // top-down, as the core's rows run
  info_.bmiHeader.biPlanes = 1;
  info_.bmiHeader.biBitCount = 32;
  info_.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(nullptr, &info_, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Members stay zero on failure, so Empty() is true; bits_ is set only once both the bitmap and
  // its memory exist.
  if (!bitmap_ || !bits) {
    if (bitmap_) DeleteObject(bitmap_);
    bitmap_ = nullptr;
    return;
  }
  bits_ = static_cast<uint32_t*>(bits);
  width_ = width;
  height_ = height;
  std::fill_n(bits_, static_cast<size_t>(width) * static_cast<size_t>(height), 0xFFFFFFFFu);
}

DibPicture::~DibPicture() {
  if (bitmap_) DeleteObject(bitmap_);
}

bool Photograph(const DesktopArea& area, DibPicture& picture) {
  if (picture.Empty()) return false;
  HDC screen = GetDC(nullptr);
  if (!screen) return false;
  HDC memory = CreateCompatibleDC(screen);
  bool ok = false;
  if (memory) {
    HGDIOBJ old = SelectObject(memory, picture.Bitmap());
    ok = BitBlt(memory, 0, 0, area.width, area.height, screen, area.x, area.y, SRCCOPY) != 0;
    // GDI may batch drawing calls, so the copy has to be finished before the pixels are read
    // through the pointer.
    GdiFlush();
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  ReleaseDC(nullptr, screen);
  if (!ok) {
    PixelView v = picture.Pixels();
    std::fill_n(v.pixels, static_cast<size_t>(v.width) * static_cast<size_t>(v.height), 0xFFFFFFFFu);
  }
  return ok;
}

}  // namespace tessal::win32
