/*
 * Draws a still picture in a child window laid over a host window that is named by number on the
 * command line. RunPreview turns the number into a handle, checks it, creates the child and then
 * pumps messages. Painting and the watch on the host both happen in Proc, whose WM_DESTROY posts
 * the quit message that lets RunPreview return 0.
 */
#include "win32/preview_window.h"

#include <cstdio>

#include "core/text/numbers.h"
#include "core/text/printable_text.h"
#include "win32/picture_ids.h"
#include "win32/still_picture.h"
#include "win32/window_class.h"

namespace tessal::win32 {

namespace {

constexpr wchar_t kClass[] = L"Tessal_R";
constexpr UINT_PTR kHostWatch = 1;
constexpr UINT kHostWatchMs = 250;

// The still the preview shows, stretched to the host's client (light grey without it).
StillPicture& Still() {
  // Loaded at the first paint and kept for the life of the process, so later paints reuse the same
  // pixels.
  static StillPicture still = LoadStillPicture(kPreviewPictureId);
  return still;
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      HBRUSH grey = CreateSolidBrush(RGB(0xC0, 0xC0, 0xC0));
      FillRect(dc, &r, grey);
      DeleteObject(grey);
      const StillPicture& still = Still();
      if (!still.Empty()) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = still.width;
        // A negative height tells GDI that the rows run from top to bottom.
        info.bmiHeader.biHeight = -still.height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetStretchBltMode(dc, HALFTONE);
        StretchDIBits(dc, 0, 0, r.right, r.bottom, 0, 0, still.width, still.height, still.pixels.data(), &info,
                      DIB_RGB_COLORS, SRCCOPY);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_TIMER:
      // A host in another process may go without taking its children along.
      if (w == kHostWatch && !IsWindow(GetParent(hwnd))) DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, w, l);
  }
}

}  // namespace

std::optional<int32_t> PreviewHost(std::string_view argumentText) {
  // With "/p 1234" the first three characters go and "1234" is left; a text of three characters or
  // fewer leaves nothing to read.
  const std::string_view rest = argumentText.size() > 3 ? argumentText.substr(3) : std::string_view();
  return ToLong(LeadingNumber(rest));
}

int RunPreview(std::string_view argumentText) {
  const std::optional<int32_t> handle = PreviewHost(argumentText);
  const std::string rest = PrintableText(argumentText.size() > 3 ? argumentText.substr(3) : std::string_view());
  if (!handle) {
    std::fprintf(stderr, "Tessal: preview: the window handle \"%s\" does not fit 32 bits\n", rest.c_str());
    return 2;
  }
  // Window handles fit 32 bits on 64-bit Windows too (they are shared with 32-bit programs).
  HWND host = reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(*handle)));
  // The handle was widened through uint32_t, so a negative number such as -1 becomes 0xFFFFFFFF
  // and is not sign-extended to 64 bits.
  if (*handle == 0 || !IsWindow(host)) {
    std::fprintf(stderr, "Tessal: preview: \"%s\" names no window\n", rest.c_str());
    return 2;
  }
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterWindowClass(kClass, Proc)) return 1;
  RECT client{};
  GetClientRect(host, &client);
  // Being disabled, the child takes no mouse or keyboard input. Its size is the host's client size
  // at this moment.
  HWND child = CreateWindowExW(0, kClass, L"Tessal_R", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0,
                               client.right - client.left, client.bottom - client.top, host, nullptr,
                               instance, nullptr);
  if (!child) {
    std::fprintf(stderr, "Tessal: preview: no window could be made in \"%s\"\n", rest.c_str());
    return 1;
  }
  SetTimer(child, kHostWatch, kHostWatchMs, nullptr);
  InvalidateRect(child, nullptr, FALSE);
  MSG m;
  // Stops on WM_QUIT (0) and also on an error (-1).
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return 0;
}

}  // namespace tessal::win32
