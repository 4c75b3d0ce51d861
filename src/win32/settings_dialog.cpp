#include "win32/settings_dialog.h"

#include <commdlg.h>
#include <shellapi.h>

#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "core/button/button_face.h"
#include "core/dialog/dialog_logic.h"
#include "core/dialog/dialog_wave.h"
#include "core/pixels/palette_picture.h"
#include "win32/picture_ids.h"
#include "win32/wide_text.h"
#include "win32/window_class.h"

namespace tessal::win32 {

namespace {

constexpr wchar_t kClass[] = L"Tessal_P";
constexpr double kTwips = 15;  // twips per pixel at 96 dots per inch
int Px(int twips) { return static_cast<int>(twips / kTwips); }

enum Id : int { kOk = 100, kCancel, kChoose, kRepeat, kSlider, kMaxLabel, kFileLabel, kHomePage, kPicture, kPanel,
                kMark0 = 110 };
constexpr UINT_PTR kPreviewTimer = 1;

#ifndef TESSAL_HOME_PAGE
#define TESSAL_HOME_PAGE ""
#endif
// The home-page label's address (set when the program is built; none: no label).
constexpr char kHomePageAddress[] = TESSAL_HOME_PAGE;

struct Dialog {
  Dialog(SettingsRecord& settings, std::string settingsPath, const SaveAction& saveAction)
      : s(settings), path(std::move(settingsPath)), save(saveAction) {}
  SettingsRecord& s;
  std::string path;
  const SaveAction& save;
  HWND hwnd = nullptr;
  HWND slider = nullptr, maxLabel = nullptr, repeat = nullptr, fileLabel = nullptr;
  HWND marks[3] = {};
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

HWND Child(Dialog& d, const wchar_t* cls, const std::string& text, DWORD style, int x, int y, int w, int h,
           int id) {
  HWND c = CreateWindowExW(0, cls, Wide(text).c_str(), WS_CHILD | WS_VISIBLE | style, Px(x), Px(y), Px(w), Px(h),
                           d.hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                           nullptr);
  SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(d.font), FALSE);
  return c;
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

// A Command button: the face gradient (white to lavender, inverted while pressed), a
// frame, the caption in the middle.
void DrawCommand(const DRAWITEMSTRUCT& item) {
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const RECT& r = item.rcItem;
  const int h = r.bottom - r.top;
  if (const std::optional<FaceGradient> g = FaceGradientColours(pressed)) {
    for (int y = 0; y < h; ++y) {
      const Rgb8 c = GradientRow(g->top, g->bottom, y, h - 1);
      HBRUSH b = CreateSolidBrush(RGB(c.red, c.green, c.blue));
      RECT row{r.left, r.top + y, r.right, r.top + y + 1};
      FillRect(item.hDC, &row, b);
      DeleteObject(b);
    }
  }
  FrameRect(item.hDC, &r, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  wchar_t text[64] = {};
  GetWindowTextW(item.hwndItem, text, 64);
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, (item.itemState & ODS_DISABLED) ? RGB(0x80, 0x80, 0x80) : RGB(0, 0, 0));
  RECT t = r;
  if (pressed) OffsetRect(&t, 1, 1);
  DrawTextW(item.hDC, text, -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void SelectMusic(Dialog& d, int index) {
  d.s.BgmKind = static_cast<int16_t>(index);
  for (HWND m : d.marks) InvalidateRect(m, nullptr, TRUE);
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
      if (d->textureBrush && GetParent(control) == hwnd && GetDlgCtrlID(control) != kHomePage &&
          GetDlgCtrlID(control) != kFileLabel) {
        // A label on the panel: its text over the panel's tiles, lined up with them.
        RECT panel{}, label{};
        GetWindowRect(d->panel, &panel);
        GetWindowRect(control, &label);
        SetBrushOrgEx(reinterpret_cast<HDC>(w), panel.left - label.left, panel.top - label.top, nullptr);
        SetBkMode(reinterpret_cast<HDC>(w), TRANSPARENT);
        return reinterpret_cast<LRESULT>(d->textureBrush);
      }
      if (GetDlgCtrlID(control) == kHomePage) {
        // Light yellow, underlined, on the gradient.
        SetTextColor(reinterpret_cast<HDC>(w), RGB(0xFF, 0xFF, 0xC0));
        SetBkMode(reinterpret_cast<HDC>(w), TRANSPARENT);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
      }
      // Labels on the panel: black on light grey.
      SetBkColor(reinterpret_cast<HDC>(w), RGB(0xC0, 0xC0, 0xC0));
      return reinterpret_cast<LRESULT>(GetStockObject(LTGRAY_BRUSH));
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(l);
      if (item.CtlID == kPicture) {
        FillRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        if (!d->pictbox.empty())
          SetDIBitsToDevice(item.hDC, 0, 0, static_cast<DWORD>(d->pictureW), static_cast<DWORD>(d->pictureH), 0, 0,
                            0, static_cast<UINT>(d->pictureH), d->pictbox.data(),
                            reinterpret_cast<const BITMAPINFO*>(&d->info), DIB_RGB_COLORS);
        return TRUE;
      }
      if (item.CtlID == kPanel) {
        FillRect(item.hDC, &item.rcItem,
                 d->textureBrush ? d->textureBrush : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
        return TRUE;
      }
      if (item.CtlID >= kMark0 && item.CtlID < kMark0 + 3) {
        // The option marks: the "on" picture for the chosen music, on the panel's tiles.
        RECT panel{}, mark{};
        GetWindowRect(d->panel, &panel);
        GetWindowRect(item.hwndItem, &mark);
        SetBrushOrgEx(item.hDC, panel.left - mark.left, panel.top - mark.top, nullptr);
        FillRect(item.hDC, &item.rcItem,
                 d->textureBrush ? d->textureBrush : static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
        const bool on = d->s.BgmKind == static_cast<int>(item.CtlID - kMark0);
        HDC memory = CreateCompatibleDC(item.hDC);
        HGDIOBJ old = SelectObject(memory, on ? d->optionOn : d->optionOff);
        BitBlt(item.hDC, 0, 0, 12, 12, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
      } else {
        DrawCommand(item);
      }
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
      if (id == kHomePage && HIWORD(w) == STN_CLICKED)
        ShellExecuteW(d->hwnd, L"open", Wide(kHomePageAddress).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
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
  // 9 points of the dialog's Japanese face; Windows replaces a face it does not have.
  d.font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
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
  d.panel = Child(d, L"Static", "", SS_OWNERDRAW | WS_BORDER, 360, 360, 5055, 2175, kPanel);
  Child(d, L"Static", "BGM", SS_CENTER, 540, 540, 1515, 255, 0);
  const int markTop[3] = {780, 540, 1020};
  const char* markText[3] = {"無し", "音楽CD", "MP3、WAV"};
  for (int i = 0; i < 3; ++i) {
    d.marks[i] = Child(d, L"Static", "", SS_OWNERDRAW | SS_NOTIFY, 360 + 540, 360 + markTop[i], 195, 195, kMark0 + i);
    Child(d, L"Static", markText[i], SS_LEFTNOWORDWRAP, 360 + 780, 360 + markTop[i], 900, 255, 0);
  }
  d.repeat = Child(d, L"ComboBox", "", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 360 + 1740, 360 + 480, 615, 3000,
                   kRepeat);
  for (const std::string& item : v.repeatList) SendMessageW(d.repeat, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
  SetWindowTextW(d.repeat, Wide(v.repeatText).c_str());
  Child(d, L"Static", "曲目をﾘﾋﾟｰﾄ", SS_LEFTNOWORDWRAP, 360 + 2400, 360 + 540, 1200, 255, 0);
  Child(d, L"Button", "...", BS_OWNERDRAW | WS_TABSTOP, 360 + 1740, 360 + 960, 555, 315, kChoose);
  d.fileLabel = Child(d, L"Static", v.fileLabel, SS_PATHELLIPSIS | WS_BORDER, 360 + 1080, 360 + 1380, 3735, 495,
                      kFileLabel);
  Child(d, L"Static", "最大のうねり", SS_CENTER, 360 + 3300, 360 + 180, 1515, 255, 0);
  d.slider = Child(d, L"ScrollBar", "", SBS_HORZ | WS_TABSTOP, 360 + 3900, 360 + 540, 915, 255, kSlider);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_POS | SIF_PAGE, kSwellMin, kSwellMax, 0, v.slider, 0};
  SetScrollInfo(d.slider, SB_CTL, &si, TRUE);
  d.maxLabel = Child(d, L"Static", v.maxLabel, SS_CENTER, 360 + 3900, 360 + 840, 915, 195, kMaxLabel);
  // The picture box under the panel, its water moving from the start.
  d.pictureBox = Child(d, L"Static", "", SS_OWNERDRAW | WS_BORDER, 360, 2700, 5085, 2205, kPicture);
  if (LoadPicture(d)) {
    RECT inner{};
    GetClientRect(d.pictureBox, &inner);
    d.preview.SetWaveFreq(DialogPreview::WaveFreqFromRandom(static_cast<double>(GetTickCount() % 1000) / 1000.0));
    if (d.preview.BuildTables(inner.right, inner.bottom)) SetTimer(d.hwnd, kPreviewTimer, 16, nullptr);
  }
  HWND ok = Child(d, L"Button", "設定", BS_OWNERDRAW | WS_TABSTOP, 4260, 5040, 1215, 375, kOk);
  Child(d, L"Button", "ｷｬﾝｾﾙ", BS_OWNERDRAW | WS_TABSTOP, 3000, 5040, 1215, 375, kCancel);
  if (!save) EnableWindow(ok, FALSE);
  if (kHomePageAddress[0]) {
    HWND url = Child(d, L"Static", kHomePageAddress, SS_NOTIFY, 360, 5520, 3735, 255, kHomePage);
    LOGFONTW lf{};
    GetObjectW(d.font, sizeof lf, &lf);
    lf.lfUnderline = TRUE;
    d.underlined = CreateFontIndirectW(&lf);
    SendMessageW(url, WM_SETFONT, reinterpret_cast<WPARAM>(d.underlined), FALSE);
  }

  // The zoom from the pointer to the dialog.
  GetCursorPos(&d.cursor);
  RECT from{d.cursor.x, d.cursor.y, d.cursor.x + 1, d.cursor.y + 1};
  RECT to{};
  GetWindowRect(d.hwnd, &to);
  DrawAnimatedRects(d.hwnd, IDANI_CAPTION, &from, &to);
  ShowWindow(d.hwnd, SW_SHOW);
  UpdateWindow(d.hwnd);

  MSG m;
  while (!d.done && GetMessageW(&m, nullptr, 0, 0) > 0) {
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
