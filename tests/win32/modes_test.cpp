// Tessal.scr's modes seen from another Windows program (run under Wine): the preview in a
// host window of ours, the single-instance rule, the saver's input rules and the command
// line's errors.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <cmath>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The program under test: TESSAL_SCR, a Unix path Wine reaches through drive Z:.
std::wstring ScrPath() {
  const char* p = std::getenv("TESSAL_SCR");
  std::string s = p ? p : "";
  if (!s.empty() && s[0] == '/') s = "Z:" + s;
  for (char& c : s)
    if (c == '/') c = '\\';
  return std::wstring(s.begin(), s.end());
}

// A started Tessal.scr, ended (if still running) with the object.
class Scr {
 public:
  explicit Scr(const std::wstring& args, const std::wstring& exe = ScrPath()) {
    std::wstring line = L"\"" + exe + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_) != 0;
  }
  ~Scr() {
    if (!started_) return;
    if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 9);
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
  }
  bool Started() const { return started_; }
  // The exit status once it ended within `ms`; -1 while it runs.
  long WaitExit(DWORD ms) {
    if (WaitForSingleObject(pi_.hProcess, ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return static_cast<long>(code);
  }

 private:
  bool started_ = false;
  PROCESS_INFORMATION pi_{};
};

// Runs this thread's messages for `ms` (a host window must answer its messages).
void Pump(int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  do {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (Clock::now() < end);
}

template <typename F>
bool PumpUntil(F done, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (Clock::now() >= end) return false;
    Pump(20);
  }
  return true;
}

HWND MakeHost(int clientW, int clientH) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TessalTestHost";
    RegisterClassW(&wc);
    registered = true;
  }
  RECT r{0, 0, clientW, clientH};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  HWND host = CreateWindowW(L"TessalTestHost", L"preview host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                            r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr),
                            nullptr);
  return host;
}

std::wstring Handle(HWND h) { return std::to_wstring(reinterpret_cast<uintptr_t>(h)); }

TEST(Preview, ItsChildTakesTheHostsClientSizeAndEndsWithTheHost) {
  HWND host = MakeHost(152, 112);
  ASSERT_NE(host, nullptr);
  Scr scr(L"/p " + Handle(host));
  ASSERT_TRUE(scr.Started());
  HWND child = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (child = FindWindowExW(host, nullptr, L"Tessal_R", nullptr)) != nullptr; },
                        20000))
      << "no preview window appeared in the host";
  // The child is made first and shown after: wait for it to show rather than race it.
  EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(child) != FALSE; }, 10000)) << "the preview never showed";
  RECT r{};
  GetClientRect(child, &r);
  EXPECT_EQ(r.right - r.left, 152);
  EXPECT_EQ(r.bottom - r.top, 112);
  Pump(300);
  EXPECT_EQ(scr.WaitExit(0), -1) << "the preview ended while its host lives";
  DestroyWindow(host);
  long status = -1;
  EXPECT_TRUE(PumpUntil([&] { return (status = scr.WaitExit(0)) != -1; }, 10000))
      << "the preview outlived its host";
  EXPECT_EQ(status, 0);
}

TEST(Preview, AHandleThatNamesNoWindowEndsWithAnError) {
  for (const wchar_t* args : {L"/p 0", L"/p 12345678", L"/p abc", L"/p 99999999999"}) {
    SCOPED_TRACE(testing::Message() << std::string(args, args + wcslen(args)));
    Scr scr(args);
    ASSERT_TRUE(scr.Started());
    EXPECT_EQ(scr.WaitExit(20000), 2);
  }
}

TEST(CommandLine, AnUnknownModeEndsWithStatus2) {
  Scr scr(L"/x");
  ASSERT_TRUE(scr.Started());
  EXPECT_EQ(scr.WaitExit(20000), 2);
}

HWND WaitForSaver(int ms) {
  HWND w = nullptr;
  PumpUntil([&] { return (w = FindWindowW(nullptr, L"Tessal_Main")) != nullptr; }, ms);
  return w;
}

// One saver at a time; motion does not end it, a key does; a button does too.
TEST(Saver, OneAtATimeMotionDoesNotEndItAKeyDoes) {
  Scr saver(L"/s");
  ASSERT_TRUE(saver.Started());
  HWND w = WaitForSaver(20000);
  ASSERT_NE(w, nullptr) << "no saver window";
  {
    Scr second(L"/s");
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.WaitExit(20000), 0) << "a second saver ran beside the first";
  }
  {
    Scr dialog(L"/c");
    EXPECT_EQ(dialog.WaitExit(20000), 0);
  }
  RECT r{};
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYVIRTUALSCREEN));
  EXPECT_TRUE(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_TOPMOST);
  // Over the saver the cursor is hidden.
  SetCursorPos(200, 200);
  CURSORINFO cursor{};
  cursor.cbSize = sizeof cursor;
  EXPECT_TRUE(PumpUntil([&] { return GetCursorInfo(&cursor) && !(cursor.flags & CURSOR_SHOWING); }, 3000))
      << "the cursor shows over the saver";
  BOOL running = FALSE;  // the first read of it in this process
  SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
  EXPECT_TRUE(running) << "the \"a saver runs\" flag is not set";
  for (int i = 0; i < 5; ++i) PostMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(10 + 100 * i, 10 + 50 * i));
  EXPECT_EQ(saver.WaitExit(1000), -1) << "motion ended the saver";
  PostMessageW(w, WM_KEYDOWN, VK_SPACE, 1);
  EXPECT_EQ(saver.WaitExit(5000), 0);
  // (Wine keeps a value a process has read: the flag's end is not seen from here.)
}

TEST(Saver, AButtonEndsIt) {
  Scr saver(L"/s");
  HWND w = WaitForSaver(20000);
  ASSERT_NE(w, nullptr);
  PostMessageW(w, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(saver.WaitExit(5000), 0);
}

// Without /s the cursor stays (only the saver mode hides it); a close request ends it.
TEST(Saver, ACloseRequestEndsItAtOnce) {
  Scr saver(L"");
  HWND w = WaitForSaver(20000);
  ASSERT_NE(w, nullptr);
  SetCursorPos(300, 300);
  Pump(300);
  CURSORINFO cursor{};
  cursor.cbSize = sizeof cursor;
  EXPECT_TRUE(GetCursorInfo(&cursor) && (cursor.flags & CURSOR_SHOWING));
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(saver.WaitExit(5000), 0);
}

// A folder of the test's own holding a copy of Tessal.scr, so the settings file beside
// it is this test's alone.
class ScrCopy {
 public:
  ScrCopy() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    dir_ = std::wstring(temp) + L"tessal_test_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           std::to_wstring(counter_++);
    CreateDirectoryW(dir_.c_str(), nullptr);
    CopyFileW(ScrPath().c_str(), Exe().c_str(), FALSE);
  }
  ~ScrCopy() {
    SetFileAttributesW(Ini().c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(Ini().c_str());
    DeleteFileW(Exe().c_str());
    RemoveDirectoryW(dir_.c_str());
  }
  std::wstring Exe() const { return dir_ + L"\\Tessal.scr"; }
  std::wstring Ini() const { return dir_ + L"\\Tessal.ini"; }
  // The settings file's bytes; nullopt when there is none.
  std::optional<std::string> ReadIni() const {
    HANDLE f = CreateFileW(Ini().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes(4096, '\0');
    DWORD n = 0;
    ReadFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(f);
    bytes.resize(n);
    return bytes;
  }
  void WriteIni(const std::string& bytes, bool readOnly) const {
    HANDLE f = CreateFileW(Ini().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(f);
    if (readOnly) SetFileAttributesW(Ini().c_str(), FILE_ATTRIBUTE_READONLY);
  }

 private:
  std::wstring dir_;
  static inline int counter_ = 0;
};

const wchar_t kDialogCaption[] = L"Tessal\u306e\u8a2d\u5b9a";  // Tessalの設定

// The dialog once shown (its controls are made before it is).
HWND WaitForDialog(int ms) {
  HWND w = nullptr;
  PumpUntil([&] { return (w = FindWindowW(nullptr, kDialogCaption)) != nullptr && IsWindowVisible(w); }, ms);
  return w;
}

HWND Button(HWND dialog, const wchar_t* caption) { return FindWindowExW(dialog, nullptr, L"Button", caption); }
const wchar_t kSave[] = L"\u8a2d\u5b9a";                   // 設定
const wchar_t kCancel[] = L"\uff77\uff6c\uff9d\uff7e\uff99";  // ｷｬﾝｾﾙ

// The dialog: its caption, its client of the background picture's size, centred across
// with a third of the free height above, and the background's rows in the gradient
// b = |220 sin(row / (height / 3.142))| (red b, green b, blue b + 30).
TEST(Settings, OpensPlacedWithItsGradient) {
  ScrCopy copy;
  Scr dialog(L"/c", copy.Exe());
  HWND w = WaitForDialog(20000);
  ASSERT_NE(w, nullptr) << "no settings dialog";
  Pump(500);
  RECT client{}, frame{};
  GetClientRect(w, &client);
  GetWindowRect(w, &frame);
  EXPECT_EQ(client.right, 388);
  EXPECT_EQ(client.bottom, 400);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  EXPECT_NEAR(frame.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, 1);
  EXPECT_NEAR(frame.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 3, 1);
  POINT origin{0, 0};
  ClientToScreen(w, &origin);
  HDC screen = GetDC(nullptr);
  int wrong = 0;
  for (int row = 0; row < 400; ++row) {
    const int b = static_cast<int>(std::lround(std::fabs(220 * std::sin(row / (400 / 3.142)))));
    const COLORREF c = GetPixel(screen, origin.x + 3, origin.y + row);
    if (GetRValue(c) != b || GetGValue(c) != b || GetBValue(c) != b + 30) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << "rows off the gradient";
  // The picture under the panel moves in waves without a click.
  const auto shot = [&] {
    std::vector<COLORREF> px;
    for (int y = 190; y < 320; y += 3)
      for (int x = 30; x < 350; x += 3) px.push_back(GetPixel(screen, origin.x + x, origin.y + y));
    return px;
  };
  const std::vector<COLORREF> first = shot();
  Pump(300);
  const std::vector<COLORREF> later = shot();
  EXPECT_NE(first, later) << "the dialog's picture stands still";
  EXPECT_LT(std::count(first.begin(), first.end(), RGB(255, 255, 255)), static_cast<long>(first.size() / 2))
      << "the picture box is blank";
  ReleaseDC(nullptr, screen);
  EXPECT_NE(Button(w, kSave), nullptr);
  EXPECT_NE(Button(w, kCancel), nullptr);
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(dialog.WaitExit(10000), 0);
}

TEST(Settings, CancelAndTheCloseBoxWriteNothing) {
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Cancel");
    ScrCopy copy;
    Scr dialog(L"/c", copy.Exe());
    HWND w = WaitForDialog(20000);
    ASSERT_NE(w, nullptr);
    if (closeBox)
      PostMessageW(w, WM_CLOSE, 0, 0);
    else
      SendMessageW(Button(w, kCancel), BM_CLICK, 0, 0);
    EXPECT_EQ(dialog.WaitExit(10000), 0);
    EXPECT_FALSE(copy.ReadIni().has_value()) << "a file was written";
  }
}

// Music from an audio CD without a drive: the saver runs on, silent, and a key ends it.
TEST(Saver, ACdWithoutADriveLeavesItRunning) {
  ScrCopy copy;
  copy.WriteIni("[Section]\r\nBGM\x8b\xe6\x95\xaa= 1\r\n", false);  // BGM区分= 1
  Scr saver(L"/s", copy.Exe());
  HWND w = WaitForSaver(20000);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(saver.WaitExit(1500), -1) << "the saver ended without a drive";
  // The arrows are the CD's (next and previous track), any other key ends the saver.
  PostMessageW(w, WM_KEYDOWN, VK_RIGHT, 1);
  PostMessageW(w, WM_KEYDOWN, VK_LEFT, 1);
  EXPECT_EQ(saver.WaitExit(1000), -1) << "an arrow ended the saver";
  PostMessageW(w, WM_KEYDOWN, VK_SPACE, 1);
  EXPECT_EQ(saver.WaitExit(5000), 0);
}

// Save writes the settings file beside the .scr in code page 932, the same bytes the
// Linux build writes for the same choices, and the dialog closes.
TEST(Settings, SaveWritesTheSettingsFileBesideTheScr) {
  ScrCopy copy;
  Scr dialog(L"/c", copy.Exe());
  HWND w = WaitForDialog(20000);
  ASSERT_NE(w, nullptr);
  SendMessageW(Button(w, kSave), BM_CLICK, 0, 0);
  EXPECT_EQ(dialog.WaitExit(10000), 0);
  // [Section], 最大のうねり, BGM区分, BGMﾘﾋﾟｰﾄ, BGMﾌｧｲﾙ in code page 932.
  const std::string expected =
      "[Section]\r\n\x8d\xc5\x91\xe5\x82\xcc\x82\xa4\x82\xcb\x82\xe8= 30\r\nBGM\x8b\xe6\x95\xaa= 0\r\n"
      "BGM\xd8\xcb\xdf\xb0\xc4= 0\r\nBGM\xcc\xa7\xb2\xd9=\r\n";
  EXPECT_EQ(copy.ReadIni().value_or("(none)"), expected);
}

// The user's choices: the slider five steps on, the audio CD mark, a repeat of 12.
TEST(Settings, SaveWritesTheUsersChoices) {
  ScrCopy copy;
  Scr dialog(L"/c", copy.Exe());
  HWND w = WaitForDialog(20000);
  ASSERT_NE(w, nullptr);
  HWND slider = FindWindowExW(w, nullptr, L"ScrollBar", nullptr);
  ASSERT_NE(slider, nullptr);
  for (int i = 0; i < 5; ++i) SendMessageW(w, WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(slider));
  EXPECT_EQ(SendMessageW(slider, SBM_GETPOS, 0, 0), 35);
  // The marks in their order of making: none, audio CD, MP3/WAV.
  std::vector<HWND> marks;
  for (HWND c = FindWindowExW(w, nullptr, L"Static", nullptr); c; c = FindWindowExW(w, c, L"Static", nullptr))
    if ((GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_OWNERDRAW && (GetWindowLongW(c, GWL_STYLE) & SS_NOTIFY))
      marks.push_back(c);
  ASSERT_EQ(marks.size(), 3u);
  SendMessageW(w, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(marks[1]), STN_CLICKED), reinterpret_cast<LPARAM>(marks[1]));
  HWND repeat = FindWindowExW(w, nullptr, L"ComboBox", nullptr);
  ASSERT_NE(repeat, nullptr);
  SetWindowTextW(repeat, L"12");
  SendMessageW(Button(w, kSave), BM_CLICK, 0, 0);
  EXPECT_EQ(dialog.WaitExit(10000), 0);
  const std::string expected =
      "[Section]\r\n\x8d\xc5\x91\xe5\x82\xcc\x82\xa4\x82\xcb\x82\xe8= 35\r\nBGM\x8b\xe6\x95\xaa= 1\r\n"
      "BGM\xd8\xcb\xdf\xb0\xc4= 12\r\nBGM\xcc\xa7\xb2\xd9=\r\n";
  EXPECT_EQ(copy.ReadIni().value_or("(none)"), expected);
}

// A settings file that is there is replaced whole: its other sections stay, the values
// are the new ones.
TEST(Settings, SaveReplacesAnExistingFileKeepingItsOtherSections) {
  ScrCopy copy;
  copy.WriteIni("[Other]\r\nkey=kept\r\n[Section]\r\nBGM\x8b\xe6\x95\xaa= 2\r\n", false);
  Scr dialog(L"/c", copy.Exe());
  HWND w = WaitForDialog(20000);
  ASSERT_NE(w, nullptr);
  SendMessageW(Button(w, kSave), BM_CLICK, 0, 0);
  EXPECT_EQ(dialog.WaitExit(10000), 0);
  const std::string after = copy.ReadIni().value_or("");
  EXPECT_EQ(after.rfind("[Other]\r\nkey=kept\r\n", 0), 0u) << after;
  // The MP3 choice without a file falls back to none, as LoadSettings does.
  EXPECT_NE(after.find("BGM\x8b\xe6\x95\xaa= 0\r\n"), std::string::npos) << after;
  EXPECT_NE(after.find("= 30\r\n"), std::string::npos) << after;
}

// A read-only settings file is not written: the dialog says so and stays, and the file
// keeps its bytes.
TEST(Settings, ASaveIntoAReadOnlyFileSaysSoAndTheDialogStays) {
  ScrCopy copy;
  const std::string before = "[Section]\r\nBGM\x8b\xe6\x95\xaa= 1\r\n";
  copy.WriteIni(before, true);
  Scr dialog(L"/c", copy.Exe());
  HWND w = WaitForDialog(20000);
  ASSERT_NE(w, nullptr);
  PostMessageW(Button(w, kSave), BM_CLICK, 0, 0);
  HWND box = nullptr;
  EXPECT_TRUE(PumpUntil([&] { return (box = FindWindowW(L"#32770", L"Tessal")) != nullptr; }, 10000))
      << "no message about the failed save";
  EXPECT_EQ(dialog.WaitExit(500), -1) << "the dialog closed after a failed save";
  EXPECT_EQ(copy.ReadIni().value_or("(none)"), before);
  if (box) PostMessageW(box, WM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return FindWindowW(L"#32770", L"Tessal") == nullptr; }, 5000));
  EXPECT_NE(FindWindowW(nullptr, kDialogCaption), nullptr);
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(dialog.WaitExit(10000), 0);
}

}  // namespace
