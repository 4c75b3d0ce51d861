#include "win32/preview_window.h"

#include <cstdio>

#include "core/numbers.h"
#include "core/printable_text.h"

namespace tessal::win32 {

namespace {

constexpr wchar_t kClass[] = L"Tessal_R";
constexpr UINT_PTR kHostWatch = 1;
constexpr UINT kHostWatchMs = 250;

struct Preview {
  HWND host = nullptr;
};

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      // The still picture of the saver: its water over a white desktop.
      FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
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
  if (*handle == 0 || !IsWindow(host)) {
    std::fprintf(stderr, "Tessal: preview: \"%s\" names no window\n", rest.c_str());
    return 2;
  }
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClass;
  if (!RegisterClassExW(&wc)) return 1;
  RECT client{};
  GetClientRect(host, &client);
  HWND child = CreateWindowExW(0, kClass, L"Tessal_R", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0,
                               client.right - client.left, client.bottom - client.top, host, nullptr,
                               instance, nullptr);
  if (!child) {
    std::fprintf(stderr, "Tessal: preview: no window could be made in \"%s\"\n", rest.c_str());
    return 1;
  }
  SetTimer(child, kHostWatch, kHostWatchMs, nullptr);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return 0;
}

}  // namespace tessal::win32
