// A helper of the Wine dialog test (tests/win32/e2e): enables (1) or disables (0) the
// settings dialog's 設定 button from outside, as another program may. Exit status 1 when
// there is no such dialog or button.
#include <windows.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "0") != 0 && std::strcmp(argv[1], "1") != 0)) return 2;
  HWND dialog = FindWindowW(nullptr, L"Tessal\u306e\u8a2d\u5b9a");          // Tessalの設定
  HWND save = dialog ? FindWindowExW(dialog, nullptr, L"Button", L"\u8a2d\u5b9a") : nullptr;  // 設定
  if (!save) return 1;
  EnableWindow(save, argv[1][0] == '1');
  return 0;
}
