#include "win32/settings_dialog.h"

#include <commdlg.h>
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

#include "core/dialog/dialog_logic.h"
#include "core/dialog/dialog_wave.h"
#include "core/pixels/palette_picture.h"
#include "win32/command_button.h"
#include "win32/focus_mark.h"
#include "win32/home_page.h"
#include "win32/picture_ids.h"
#include "win32/wide_text.h"
#include "win32/window_class.h"

namespace tessal::win32 {

namespace {

constexpr wchar_t kClass[] = L"Tessal_P";
constexpr double kTwips = 15;  // twips per pixel at 96 dots per inch
int Px(int twips) { return static_cast<int>(twips / kTwips); }

enum Id : int { kOk = 100, kCancel, kChoose, kRepeat, kSlider, kMaxLabel, kFileLabel, kHomePage, kPicture, kPanel,
                kMark0 = 110, kMarkLabel0 = 120,
                kShape = 130 };
constexpr UINT_PTR kPreviewTimer = 1;
// The marks in their order on the screen, top to bottom (音楽CD, 無し, MP3、WAV).
constexpr int kMarkOrder[3] = {1, 0, 2};

struct Dialog {
  Dialog(SettingsRecord& settings, std::string settingsPath, const SaveAction& saveAction)
      : s(settings), path(std::move(settingsPath)), save(saveAction) {}
  SettingsRecord& s;
  std::string path;
  const SaveAction& save;
  HWND hwnd = nullptr;
  HWND slider = nullptr, maxLabel = nullptr, repeat = nullptr, fileLabel = nullptr;
  HWND marks[3] = {};
  HWND markLabels[3] = {};  // the option group's stops, the selected one's a Tab stop
  HWND url = nullptr;
  std::string homePage;
  std::array<FacePicture, 6> faces;
  std::unique_ptr<CommandButton> ok, cancel, choose;
  HWND focus = nullptr;  // the control that had the keyboard when the dialog lost it
  HFONT font = nullptr;
  HFONT underlined = nullptr;
  // The panel's texture (as a brush, so the labels on it show the same tiles) and the
  // option marks.
  HWND panel = nullptr;
  HBITMAP texture = nullptr, optionOff = nullptr, optionOn = nullptr;
  HBRUSH textureBrush = nullptr;
  POINT cursor{};  // where the zoom starts and ends
  bool done = false;
  // The live picture: the still one (picture1), the moved one (pictbox) and its palette.
  HWND pictureBox = nullptr;
  DialogPreview preview;
  std::vector<uint8_t> picture1, pictbox;
  int stride = 0, pictureW = 0, pictureH = 0;
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
};

// The dialog's picture from the program's resources; false when it cannot be read (the
// box then stays white).
bool LoadPicture(Dialog& d) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(kDialogPictureId), MAKEINTRESOURCEW(10));  // RT_RCDATA
  HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
  const auto* bytes = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
  if (!bytes) return false;
  const auto picture = DecodeGif(std::span(bytes, SizeofResource(nullptr, found)));
  if (!picture) return false;
  d.stride = picture->stride;
  d.pictureW = picture->width;
  d.pictureH = picture->height;
  d.picture1 = picture->indices;
  d.pictbox = picture->indices;
  d.info.header.biSize = sizeof d.info.header;
  d.info.header.biWidth = picture->width;
  d.info.header.biHeight = -picture->height;
  d.info.header.biPlanes = 1;
  d.info.header.biBitCount = 8;
  d.info.header.biCompression = BI_RGB;
  d.info.header.biClrUsed = 256;
  for (size_t i = 0; i < picture->palette.size() && i < 256; ++i) {
    const uint32_t c = picture->palette[i];
    d.info.colours[i] = RGBQUAD{static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), 0};
  }
  return true;
}

// The standard three-dimensional border of the panel and the picture box, pixels; the
// panel's controls are placed in the area inside it.
constexpr int kBorder = 2;
constexpr int kPanelLeft = 360, kPanelTop = 360;  // twips

// A control of the dialog at a place in twips; `inside` more pixels across and down
// (a control on the panel: kBorder).
HWND Child(Dialog& d, const wchar_t* cls, const std::string& text, DWORD style, int x, int y, int w, int h,
           int id, int inside = 0) {
  HWND c = CreateWindowExW(0, cls, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, Px(x) + inside,
                           Px(y) + inside, Px(w), Px(h),
                           d.hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                           nullptr);
  SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(d.font), FALSE);
  return c;
}

// A label as wide and high as its text in its font.
void FitToText(HWND label) {
  wchar_t text[128] = {};
  const int n = GetWindowTextW(label, text, 128);
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text, n, &size);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The background: row i in the colour GradientRows gives (the same rows as the other build).
void PaintGradient(HDC dc, int width, int height) {
  const std::vector<RowColour> rows = GradientRows(height);
  for (size_t i = 0; i < rows.size() && static_cast<int>(i) < height; ++i) {
    HBRUSH b = CreateSolidBrush(RGB(rows[i].r, rows[i].g, rows[i].b));
    RECT r{0, static_cast<LONG>(i), width, static_cast<LONG>(i) + 1};
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
}

// As an option group: the selected mark's caption is the group's one Tab stop (the top
// one when none is selected), and the keyboard moves along if it was in the group.
void PlaceMarkStop(Dialog& d, int kind) {
  if (kind < 0 || kind > 2) kind = kMarkOrder[0];
  const HWND focus = GetFocus();
  const bool hadFocus = std::find(std::begin(d.markLabels), std::end(d.markLabels), focus) != std::end(d.markLabels);
  for (int i = 0; i < 3; ++i) {
    const LONG_PTR style = GetWindowLongPtrW(d.markLabels[i], GWL_STYLE);
    SetWindowLongPtrW(d.markLabels[i], GWL_STYLE, i == kind ? style | WS_TABSTOP : style & ~WS_TABSTOP);
  }
  if (hadFocus) SetFocus(d.markLabels[kind]);
}

// Sunken: dark grey and black above and left, white and light grey below and right.
void SunkenBorder(HDC dc, const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  const auto line = [dc](COLORREF c, int x0, int y0, int x1, int y1) {
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    DeleteObject(pen);
  };
  // (LineTo leaves out the last point: each line runs one pixel on.)
  line(RGB(128, 128, 128), 0, 0, w - 1, 0);
  line(RGB(128, 128, 128), 0, 0, 0, h - 1);
  line(RGB(255, 255, 255), 0, h - 1, w, h - 1);
  line(RGB(255, 255, 255), w - 1, 0, w - 1, h);
  line(RGB(0, 0, 0), 1, 1, w - 2, 1);
  line(RGB(0, 0, 0), 1, 1, 1, h - 2);
  line(RGB(192, 192, 192), 1, h - 2, w - 1, h - 2);
  line(RGB(192, 192, 192), w - 2, 1, w - 2, h - 1);
}

// The panel's tiles start inside its border: a control on it lines its brush up with them.
void AlignWithPanel(const Dialog& d, HDC dc, HWND control) {
  RECT panel{}, c{};
  GetWindowRect(d.panel, &panel);
  GetWindowRect(control, &c);
  SetBrushOrgEx(dc, panel.left + kBorder - c.left, panel.top + kBorder - c.top, nullptr);
}

void SelectMusic(Dialog& d, int index) {
  d.s.BgmKind = static_cast<int16_t>(index);
  for (HWND m : d.marks) InvalidateRect(m, nullptr, TRUE);
  PlaceMarkStop(d, index);
}

void OpenHomePage(Dialog& d) {
  HCURSOR before = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  ShellExecuteW(d.hwnd, L"open", Wide(d.homePage).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  SetCursor(before);
}

// The background's rows behind a control that draws none of its own (the link), so a
// focus mark it loses goes.
void GradientBehind(HWND control) {
  RECT c{}, parent{};
  GetClientRect(GetParent(control), &parent);
  GetWindowRect(control, &c);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&c), 2);
  HDC dc = GetDC(control);
  SetViewportOrgEx(dc, 0, -c.top, nullptr);
  PaintGradient(dc, c.right - c.left, parent.bottom);
  ReleaseDC(control, dc);
}

// The mark captions and the home-page label as keyboard stops: the focus mark round
// them, the arrows round the option group, Space (and Return on the link) to press; and
// these and the marks' pictures answer a press of any mouse button.
LRESULT CALLBACK StopProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  auto* d = reinterpret_cast<Dialog*>(GetWindowLongPtrW(GetParent(hwnd), GWLP_USERDATA));
  const auto base = reinterpret_cast<WNDPROC>(GetPropW(hwnd, L"TessalBase"));
  if (!d || !base) return DefWindowProcW(hwnd, message, w, l);
  const int id = GetDlgCtrlID(hwnd);
  const bool link = id == kHomePage;
  // A mark's picture or its caption; the picture answers the mouse only.
  const int kind = id >= kMarkLabel0 ? id - kMarkLabel0 : id - kMark0;
  const bool plain = GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
  switch (message) {
    case WM_GETDLGCODE: {
      const auto* m = reinterpret_cast<const MSG*>(l);
      if (link) return m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN ? DLGC_WANTMESSAGE : DLGC_STATIC;
      return DLGC_WANTARROWS | DLGC_STATIC;
    }
    case WM_KEYDOWN: {
      if (!plain || (l & (1 << 30))) break;
      if (link && (w == VK_RETURN || w == VK_SPACE)) {
        OpenHomePage(*d);
        return 0;
      }
      if (link) break;
      int step = 0;
      if (w == VK_UP || w == VK_LEFT) step = -1;
      if (w == VK_DOWN || w == VK_RIGHT) step = 1;
      if (w == VK_SPACE) {
        SelectMusic(*d, kind);
        return 0;
      }
      if (step == 0) break;
      const int at = static_cast<int>(std::find(std::begin(kMarkOrder), std::end(kMarkOrder), kind) - std::begin(kMarkOrder));
      SelectMusic(*d, kMarkOrder[(at + 3 + step) % 3]);
      return 0;
    }
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
      if (link)
        OpenHomePage(*d);
      else
        SelectMusic(*d, kind);
      return 0;
    case WM_SETCURSOR:
      if (!link) break;
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      return TRUE;
    case WM_SETFOCUS: case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      break;
    case WM_PAINT: {
      if (link) GradientBehind(hwnd);
      const LRESULT r = CallWindowProcW(base, hwnd, message, w, l);
      if (GetFocus() == hwnd) {
        RECT c{};
        GetClientRect(hwnd, &c);
        HDC dc = GetDC(hwnd);
        DrawFocusMark(dc, 0, 0, c.right - 1, c.bottom - 1);
        ReleaseDC(hwnd, dc);
      }
      return r;
    }
    case WM_NCDESTROY:
      RemovePropW(hwnd, L"TessalBase");
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
      break;
    default:
      break;
  }
  return CallWindowProcW(base, hwnd, message, w, l);
}

void MakeStop(HWND control) {
  SetPropW(control, L"TessalBase",
           reinterpret_cast<HANDLE>(SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StopProc))));
}

// The access keys (Alt and a letter, no letter underlined, as the other build): true when
// the key was one.
bool AccessKey(Dialog& d, WPARAM key) {
  if (GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0) return false;
  const auto music = [&](int kind) {
    SelectMusic(d, kind);
    SetFocus(d.markLabels[kind]);
  };
  switch (key) {
    case 'S': d.ok->Press(); return true;
    case 'C': d.cancel->Press(); return true;
    case 'N': music(0); return true;
    case 'D': music(1); return true;
    case 'M': music(2); return true;
    case 'R': SetFocus(d.repeat); return true;
    case 'F': d.choose->Press(); return true;
    case 'W': SetFocus(d.slider); return true;
    case 'H': if (d.url) SetFocus(d.url); return true;
    default: return false;
  }
}

// Return (what no control took) is the focused button's, else 設定's; Escape ｷｬﾝｾﾙ's.
void DefaultKey(Dialog& d, bool cancel) {
  if (cancel) {
    d.cancel->Press();
    return;
  }
  const HWND focus = GetFocus();
  for (CommandButton* c : {d.ok.get(), d.cancel.get(), d.choose.get()})
    if (c->Hwnd() == focus) {
      c->Press();
      return;
    }
  d.ok->Press();
}

void ChooseMusicFile(Dialog& d) {
  wchar_t file[256] = {};
  // "BGMﾌｧｲﾙ (MP3 WAV)", its patterns, and the list's end.
  std::wstring filter = Wide("BGMﾌｧｲﾙ (MP3 WAV)");
  filter += L'\0';
  filter += L"*.MP3;*.WAV";
  filter += L'\0';
  const std::wstring title = Wide("ﾌｧｲﾙを開く");
  OPENFILENAMEW o{};
  o.lStructSize = sizeof o;
  o.hwndOwner = d.hwnd;
  o.lpstrFilter = filter.c_str();
  o.lpstrFile = file;
  o.nMaxFile = 255;
  o.lpstrTitle = title.c_str();
  o.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameW(&o)) return;
  d.s.BgmFile = Utf8(file);
  SetWindowTextW(d.fileLabel, file);
}

bool Save(Dialog& d) {
  if (!d.save) return false;
  wchar_t text[64] = {};
  GetWindowTextW(d.repeat, text, 64);
  const int slider = static_cast<int>(SendMessageW(d.slider, SBM_GETPOS, 0, 0));
  const int error = d.save(slider, Utf8(text));
  if (error == 0) return true;
  // Said on both channels; the dialog stays open with the choices.
  std::fputs(SaveFailureLine(d.path, error).c_str(), stderr);
  MessageBoxW(d.hwnd, Wide(SaveFailureMessage(error)).c_str(), L"Tessal", MB_OK | MB_ICONWARNING);
  return false;
}

// The modal loop ends on the quit message: a close asked for by a message sent from
// another thread is handled inside GetMessageW, which would wait on.
void Close(Dialog& d) {
  d.done = true;
  // The zoom back to where the pointer was when the dialog opened.
  RECT from{}, to{d.cursor.x, d.cursor.y, d.cursor.x + 1, d.cursor.y + 1};
  GetWindowRect(d.hwnd, &from);
  ShowWindow(d.hwnd, SW_HIDE);
  DrawAnimatedRects(d.hwnd, IDANI_CAPTION, &from, &to);
  DestroyWindow(d.hwnd);
  PostQuitMessage(0);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE)
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
  auto* d = reinterpret_cast<Dialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!d) return DefWindowProcW(hwnd, message, w, l);
  switch (message) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd, &r);
      PaintGradient(reinterpret_cast<HDC>(w), r.right, r.bottom);
      return 1;
    }
    case WM_CTLCOLORSTATIC: {
      const HWND control = reinterpret_cast<HWND>(l);
      if (d->textureBrush && GetParent(control) == hwnd && control != d->url) {
        // A label on the panel: its text over the panel's tiles, lined up with them.
        AlignWithPanel(*d, reinterpret_cast<HDC>(w), control);
        SetBkMode(reinterpret_cast<HDC>(w), TRANSPARENT);
        return reinterpret_cast<LRESULT>(d->textureBrush);
      }
      if (control == d->url) {
        // Light yellow, underlined, on the gradient.
        SetTextColor(reinterpret_cast<HDC>(w), RGB(0xFF, 0xFF, 0xC0));
        SetBkMode(reinterpret_cast<HDC>(w), TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
      }
      // Without the texture: black on light grey.
      SetBkColor(reinterpret_cast<HDC>(w), RGB(0xC0, 0xC0, 0xC0));
      return reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(l);
      if (item.CtlID == kPicture) {
        FillRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SunkenBorder(item.hDC, item.rcItem);
        if (!d->pictbox.empty())
          SetDIBitsToDevice(item.hDC, kBorder, kBorder, static_cast<DWORD>(d->pictureW), static_cast<DWORD>(d->pictureH), 0, 0,
                            0, static_cast<UINT>(d->pictureH), d->pictbox.data(),
                            reinterpret_cast<const BITMAPINFO*>(&d->info), DIB_RGB_COLORS);
        return TRUE;
      }
      if (item.CtlID == kPanel) {
        SetBrushOrgEx(item.hDC, kBorder, kBorder, nullptr);
        FillRect(item.hDC, &item.rcItem,
                 d->textureBrush ? d->textureBrush : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
        SunkenBorder(item.hDC, item.rcItem);
        return TRUE;
      }
      if (item.CtlID == kShape) {
        // The frame round a heading; the inside is left to the panel and the heading.
        FrameRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return TRUE;
      }
      if (item.CtlID >= kMark0 && item.CtlID < kMark0 + 3) {
        // The option marks: the "on" picture for the chosen music, on the panel's tiles.
        AlignWithPanel(*d, item.hDC, item.hwndItem);
        FillRect(item.hDC, &item.rcItem,
                 d->textureBrush ? d->textureBrush : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
        const bool on = d->s.BgmKind == static_cast<int>(item.CtlID - kMark0);
        HDC memory = CreateCompatibleDC(item.hDC);
        HGDIOBJ old = SelectObject(memory, on ? d->optionOn : d->optionOff);
        BitBlt(item.hDC, 0, 0, 12, 12, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
      }
      // The push buttons paint themselves (CommandButton).
      return TRUE;
    }
    case WM_HSCROLL: {
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_ALL;
      GetScrollInfo(d->slider, SB_CTL, &si);
      int pos = si.nPos;
      switch (LOWORD(w)) {
        case SB_LINELEFT: case SB_PAGELEFT: pos -= 1; break;
        case SB_LINERIGHT: case SB_PAGERIGHT: pos += 1; break;
        case SB_THUMBTRACK: case SB_THUMBPOSITION: pos = si.nTrackPos; break;
        case SB_LEFT: pos = kSwellMin; break;
        case SB_RIGHT: pos = kSwellMax; break;
        default: break;
      }
      pos = std::max(kSwellMin, std::min(kSwellMax, pos));
      SetScrollPos(d->slider, SB_CTL, pos, TRUE);
      SetWindowTextW(d->maxLabel, std::to_wstring(pos).c_str());
      return 0;
    }
    case WM_COMMAND: {
      const int id = LOWORD(w);
      if (id == kOk && Save(*d)) Close(*d);
      if (id == kCancel) Close(*d);
      if (id == kChoose) ChooseMusicFile(*d);
      if (id == IDOK || id == IDCANCEL) DefaultKey(*d, id == IDCANCEL);
      if (id >= kMark0 && id < kMark0 + 3 && HIWORD(w) == STN_CLICKED) SelectMusic(*d, id - kMark0);
      return 0;
    }
    case WM_TIMER:
      // One frame of the picture's water a tick.
      if (w == kPreviewTimer && !d->pictbox.empty() &&
          d->preview.DoTessal(d->pictbox.data(), d->picture1.data(), d->stride, d->pictureH)) {
        InvalidateRect(d->pictureBox, nullptr, FALSE);
        UpdateWindow(d->pictureBox);
      }
      return 0;
    case WM_ACTIVATE:
      // The keyboard goes back where it was (after the file chooser, a message box).
      if (LOWORD(w) == WA_INACTIVE) {
        if (HWND f = GetFocus(); f && IsChild(hwnd, f)) d->focus = f;
        return 0;
      }
      if (d->focus && IsWindow(d->focus)) {
        SetFocus(d->focus);
        return 0;
      }
      return DefWindowProcW(hwnd, message, w, l);
    case WM_CLOSE:
      Close(*d);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, w, l);
  }
}

}  // namespace

void RunSettingsDialog(SettingsRecord& settings, const std::string& settingsPath, const SaveAction& save) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!RegisterWindowClass(kClass, Proc)) return;

  Dialog d{settings, settingsPath, save};
  // 9.75 points (13 pixels) of the dialog's Japanese face; Windows replaces a face it
  // does not have.
  d.font = CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, Wide("ＭＳ Ｐゴシック").c_str());

  // Size and place: the client is the background picture, the frame Windows' own; centred
  // across, one third of the free height above.
  const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  RECT frame{0, 0, kDialogClientWidth, kDialogClientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  const int frameW = (frame.right - frame.left) - kDialogClientWidth;
  const int frameH = (frame.bottom - frame.top) - kDialogClientHeight;
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  const FormPlacement p = PlaceForm(kDialogClientWidth, kDialogClientHeight, kTwips, kTwips, screenW * kTwips,
                                    screenH * kTwips, frameW, frameH);
  const int left = static_cast<int>(std::floor(p.left / kTwips));
  const int top = static_cast<int>(std::floor(p.top / kTwips));
  const std::wstring caption = Wide("Tessalの設定");
  d.hwnd = CreateWindowExW(0, kClass, caption.c_str(), style, left, top, frame.right - frame.left,
                           frame.bottom - frame.top, nullptr, nullptr, instance, &d);
  if (!d.hwnd) return;

  const DialogValues v = LoadValues(settings);
  // The panel, its texture tiled from its top left, and its labels.
  const auto bitmap = [&](int id) {
    return static_cast<HBITMAP>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
  };
  d.texture = bitmap(kTextureBitmapId);
  d.optionOff = bitmap(kOptionOffBitmapId);
  d.optionOn = bitmap(kOptionOnBitmapId);
  if (d.texture) d.textureBrush = CreatePatternBrush(d.texture);
  d.panel = Child(d, L"Static", "", SS_OWNERDRAW, kPanelLeft, kPanelTop, 5055, 2175, kPanel);
  // A control on the panel, placed in twips from the panel's inner corner.
  const auto onPanel = [&](const wchar_t* cls, const std::string& text, DWORD controlStyle, int x, int y, int w,
                           int h, int id) {
    return Child(d, cls, text, controlStyle, kPanelLeft + x, kPanelTop + y, w, h, id, kBorder);
  };
  // The headings in their frames. A heading keeps one pixel off its frame's sides and
  // bottom, which it would paint over (its text stays centred where it was).
  // A control kept inside a frame: `above` and `below` pixels less at those edges, one at
  // the sides.
  const auto inset = [&](HWND h, int above, int below) {
    RECT r{};
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, d.hwnd, reinterpret_cast<POINT*>(&r), 2);
    SetWindowPos(h, nullptr, r.left + 1, r.top + above, r.right - r.left - 2, r.bottom - r.top - above - below,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    return h;
  };
  const auto heading = [&](const char* text, int x) {
    onPanel(L"Static", "", SS_OWNERDRAW, x, 120, 1515, 315, kShape);
    inset(onPanel(L"Static", text, SS_CENTER, x, 180, 1515, 255, 0), 0, 1);
  };
  heading("BGM", 180);
  const int markTop[3] = {780, 540, 1020};
  const char* markText[3] = {"無し", "音楽CD", "MP3、WAV"};
  for (int i = 0; i < 3; ++i) {
    d.marks[i] = onPanel(L"Static", "", SS_OWNERDRAW | SS_NOTIFY, 540, markTop[i], 195, 195, kMark0 + i);
    d.markLabels[i] = onPanel(L"Static", markText[i], SS_LEFTNOWORDWRAP | SS_NOTIFY, 780, markTop[i], 900, 255,
                              kMarkLabel0 + i);
    FitToText(d.markLabels[i]);
    MakeStop(d.markLabels[i]);
    MakeStop(d.marks[i]);
  }
  d.repeat = onPanel(L"ComboBox", "", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 1740, 480, 615, 3000,
                   kRepeat);
  for (const std::string& item : v.repeatList) SendMessageW(d.repeat, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
  SetWindowTextW(d.repeat, Wide(v.repeatText).c_str());
  FitToText(onPanel(L"Static", "曲目をﾘﾋﾟｰﾄ", SS_LEFTNOWORDWRAP, 2400, 540, 1200, 255, 0));
  d.faces = LoadFacePictures();
  const auto command = [&](const char* text, int x, int y, int w, int h, int id, int inside = 0) {
    const RECT area{Px(x) + inside, Px(y) + inside, Px(x) + inside + Px(w), Px(y) + inside + Px(h)};
    return std::make_unique<CommandButton>(d.hwnd, id, Wide(text), area, d.font, d.faces);
  };
  d.choose = command("...", kPanelLeft + 1740, kPanelTop + 960, 555, 315, kChoose, kBorder);
  // The file's name in a one-pixel frame.
  onPanel(L"Static", "", SS_OWNERDRAW, 1080, 1380, 3735, 495, kShape);
  d.fileLabel = inset(onPanel(L"Static", v.fileLabel, SS_PATHELLIPSIS, 1080, 1380, 3735, 495, kFileLabel), 1, 1);
  heading("最大のうねり", 3300);
  d.slider = onPanel(L"ScrollBar", "", SBS_HORZ | WS_TABSTOP, 3900, 540, 915, 255, kSlider);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS | SIF_PAGE, kSwellMin, kSwellMax, 0, v.slider, 0};
  SetScrollInfo(d.slider, SB_CTL, &si, TRUE);
  d.maxLabel = onPanel(L"Static", v.maxLabel, SS_CENTER, 3900, 840, 915, 195, kMaxLabel);
  // The picture box under the panel, its water moving from the start.
  d.pictureBox = Child(d, L"Static", "", SS_OWNERDRAW, 360, 2700, 5085, 2205, kPicture);
  if (LoadPicture(d)) {
    RECT inner{};
    GetClientRect(d.pictureBox, &inner);
    d.preview.SetWaveFreq(DialogPreview::WaveFreqFromRandom(static_cast<double>(GetTickCount() % 1000) / 1000.0));
    if (d.preview.BuildTables(inner.right - 2 * kBorder, inner.bottom - 2 * kBorder)) SetTimer(d.hwnd, kPreviewTimer, 16, nullptr);
  }
  d.ok = command("設定", 4260, 5040, 1215, 375, kOk);
  d.cancel = command("ｷｬﾝｾﾙ", 3000, 5040, 1215, 375, kCancel);
  if (!save) d.ok->SetEnabled(false);
  d.homePage = HomePageAddress();
  if (!d.homePage.empty()) {
    // Underlined, as wide as its text.
    LOGFONTW lf{};
    GetObjectW(d.font, sizeof lf, &lf);
    lf.lfUnderline = TRUE;
    d.underlined = CreateFontIndirectW(&lf);
    d.url = Child(d, L"Static", d.homePage, WS_TABSTOP | SS_NOTIFY | SS_LEFTNOWORDWRAP, 360, 5520, 3735, 255, kHomePage);
    SendMessageW(d.url, WM_SETFONT, reinterpret_cast<WPARAM>(d.underlined), FALSE);
    FitToText(d.url);
    MakeStop(d.url);
  }
  // The keyboard's way round: the buttons first (the focus starts on 設定), then the
  // panel top to bottom, left to right, then the link. Tab follows the windows' order.
  SetWindowPos(d.cancel->Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(d.ok->Hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  PlaceMarkStop(d, v.selectedMark);
  for (CommandButton* c : {d.ok.get(), d.cancel.get(), d.choose.get()}) c->Initialize();

  // The zoom from the pointer to the dialog.
  GetCursorPos(&d.cursor);
  RECT from{d.cursor.x, d.cursor.y, d.cursor.x + 1, d.cursor.y + 1};
  RECT to{};
  GetWindowRect(d.hwnd, &to);
  DrawAnimatedRects(d.hwnd, IDANI_CAPTION, &from, &to);
  ShowWindow(d.hwnd, SW_SHOW);
  SetFocus(save ? d.ok->Hwnd() : d.cancel->Hwnd());
  UpdateWindow(d.hwnd);

  MSG m;
  while (!d.done && GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (m.message == WM_SYSKEYDOWN && (m.hwnd == d.hwnd || IsChild(d.hwnd, m.hwnd)) && AccessKey(d, m.wParam))
      continue;
    if (IsDialogMessageW(d.hwnd, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  DeleteObject(d.font);
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(d.underlined), static_cast<HGDIOBJ>(d.textureBrush),
                    static_cast<HGDIOBJ>(d.texture), static_cast<HGDIOBJ>(d.optionOff), static_cast<HGDIOBJ>(d.optionOn)})
    if (o) DeleteObject(o);
}

}  // namespace tessal::win32
