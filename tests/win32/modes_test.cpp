// Tessal.scr's modes seen from another Windows program (run under Wine): the preview in a
// host window of ours, the single-instance rule, the saver's input rules and the command
// line's errors.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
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
  explicit Scr(const std::wstring& args) {
    std::wstring line = L"\"" + ScrPath() + L"\" " + args;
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
  RECT r{};
  GetClientRect(child, &r);
  EXPECT_EQ(r.right - r.left, 152);
  EXPECT_EQ(r.bottom - r.top, 112);
  EXPECT_TRUE(IsWindowVisible(child));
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
  for (int i = 0; i < 5; ++i) PostMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(10 + 100 * i, 10 + 50 * i));
  EXPECT_EQ(saver.WaitExit(1000), -1) << "motion ended the saver";
  PostMessageW(w, WM_KEYDOWN, VK_SPACE, 1);
  EXPECT_EQ(saver.WaitExit(5000), 0);
}

TEST(Saver, AButtonEndsIt) {
  Scr saver(L"/s");
  HWND w = WaitForSaver(20000);
  ASSERT_NE(w, nullptr);
  PostMessageW(w, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(saver.WaitExit(5000), 0);
}

TEST(Saver, ACloseRequestEndsItAtOnce) {
  Scr saver(L"");
  HWND w = WaitForSaver(20000);
  ASSERT_NE(w, nullptr);
  PostMessageW(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(saver.WaitExit(5000), 0);
}

}  // namespace
