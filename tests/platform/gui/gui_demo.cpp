// A test window that shows what the GUI layer draws: shapes, pen modes, text
// and a blitted DIB. It paints, prints "ready", and closes itself after the
// given number of milliseconds (default 3000), so that a script can take a
// screenshot of it under a real X server (scripts/screenshot.sh).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/clock.h"
#include "platform/gui/blit.h"
#include "platform/gui/font.h"
#include "platform/gui/gdi.h"
#include "platform/gui/loop.h"
#include "platform/gui/window.h"

namespace {

// Opens a 400 by 300 popup, draws into it on WM_PAINT, and lets two timers drive the rest from the
// loop in main. Timer 2 samples a screen pixel after 500 ms; timer 1 destroys the window, and the
// resulting WM_DESTROY posts the quit message that ends the loop. The flag here outlives single
// paints, so "ready" is printed for the first one only, however often the window is redrawn.
bool g_painted = false;

void draw_gradient(HDC dc, int x, int y) {
  BITMAPINFO bmi{};
  bmi.bmiHeader = BITMAPINFOHEADER{40, 96, 64, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bmp) return;
  // DIB rows are padded to a multiple of 4 bytes. Here 3 * 96 = 288 is one already, so (288 + 3) &
  // ~3 stays 288.
  int stride = (3 * 96 + 3) & ~3;
  for (int row = 0; row < 64; ++row) {
    auto* p = static_cast<std::uint8_t*>(bits) + stride * (63 - row);  // bottom-up
    for (int col = 0; col < 96; ++col) {
      // Dividing by the last index, not the width, makes the ramp reach both ends: column 0 gives
      // 0, column 95 gives 255.
      p[col * 3 + 0] = std::uint8_t(col * 255 / 95);  // blue grows to the right
      p[col * 3 + 1] = std::uint8_t(row * 255 / 63);  // green grows downwards
      p[col * 3 + 2] = 64;
    }
  }
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(dc, x, y, 96, 64, mem, 0, 0, SRCCOPY);
  // The half-size copy starts 8 pixels right of the 96-pixel-wide original.
  StretchBlt(dc, x + 104, y, 48, 32, mem, 0, 0, 96, 64, SRCCOPY);
  // The bitmap has to leave the memory DC before it is deleted.
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(bmp);
}

void draw(HDC dc) {
  RECT all{0, 0, 400, 300};
  HBRUSH bg = CreateSolidBrush(RGB(240, 240, 232));
  FillRect(dc, &all, bg);
  DeleteObject(bg);

  HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 200));
  HBRUSH yellow = CreateSolidBrush(RGB(255, 220, 0));
  // Only these first two results are kept: they are the DC's original objects. Later selections
  // return objects this function already holds or stock ones.
  HGDIOBJ old_pen = SelectObject(dc, blue);
  HGDIOBJ old_brush = SelectObject(dc, yellow);
  Rectangle(dc, 10, 10, 90, 60);
  HBRUSH green = CreateSolidBrush(RGB(40, 180, 60));
  SelectObject(dc, green);
  Ellipse(dc, 100, 10, 190, 60);
  HPEN red = CreatePen(PS_SOLID, 3, RGB(220, 0, 0));
  SelectObject(dc, red);
  MoveToEx(dc, 200, 10, nullptr);
  LineTo(dc, 290, 60);
  LineTo(dc, 200, 60);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  // The 1-pixel blue pen also outlines the star below, which changes only the brush.
  SelectObject(dc, blue);
  RoundRect(dc, 300, 10, 390, 60, 2, 2);
  const POINT star[] = {{340, 70}, {352, 105}, {390, 105}, {360, 125}, {372, 160},
                        {340, 138}, {308, 160}, {320, 125}, {290, 105}, {328, 105}};
  SelectObject(dc, yellow);
  Polygon(dc, star, 10);

  // A rubber band in pen mode "pen | not dest" with a black pen: it inverts.
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  // Black is 0, so 0 | ~dest is plain inversion: the yellow (255, 220, 0) turns into (0, 35, 255).
  SetROP2(dc, R2_MERGEPENNOT);
  Rectangle(dc, 50, 30, 150, 80);
  Ellipse(dc, 160, 30, 260, 90);
  SetROP2(dc, R2_COPYPEN);

  SetBkMode(dc, TRANSPARENT);
  HFONT latin = CreateFontA(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, VARIABLE_PITCH, "Tahoma");
  HGDIOBJ old_font = SelectObject(dc, latin);
  SetTextColor(dc, RGB(0, 0, 0));
  TextOutA(dc, 10, 100, "Korvel GUI layer: shapes, text", -1);
  HFONT jp = CreateFontA(-18, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, VARIABLE_PITCH, "ＭＳ Ｐゴシック");
  SelectObject(dc, jp);
  SetTextColor(dc, RGB(160, 0, 120));
  TextOutA(dc, 10, 124, "日本語のテキスト", -1);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(200, 230, 255));
  SetTextColor(dc, RGB(0, 0, 120));
  TextOutA(dc, 10, 150, "opaque cell", -1);
  SelectObject(dc, old_font);
  DeleteObject(latin);
  DeleteObject(jp);

  draw_gradient(dc, 10, 190);
  // Restoring the originals leaves none of the objects deleted below selected in the DC.
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(blue);
  DeleteObject(red);
  DeleteObject(yellow);
  DeleteObject(green);
}

LRESULT demo_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      draw(dc);
      EndPaint(h, &ps);
      if (!g_painted) {
        g_painted = true;
        std::puts("ready");
        // Output to a pipe is block buffered, so without the flush a waiting script would not see
        // the line in time.
        std::fflush(stdout);
      }
      return 0;
    }
    case WM_ERASEBKGND:
      // Nonzero reports the background as erased; draw fills the whole client area itself.
      return 1;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(h, msg, w, l);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int ms = argc > 1 ? std::atoi(argv[1]) : 3000;
  gui_init(argc, argv);
  WNDCLASSA wc{};
  wc.lpfnWndProc = demo_proc;
  wc.lpszClassName = "KvDemo";
  RegisterClassA(&wc);
  // A popup at the screen origin has no frame, so client and screen coordinates agree; the pixel
  // read at (20, 20) below relies on this.
  HWND w = CreateWindowExA(0, "KvDemo", "kv7 GUI layer demo", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                           nullptr, nullptr, nullptr);
  if (!w) return 1;
  SetTimer(w, 1, UINT(ms), nullptr);
  // With a run time under 500 ms the window is normally gone before this sample is taken.
  SetTimer(w, 2, 500, nullptr);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0)) {
    // Both timers are handled here and not dispatched, so demo_proc does not see them.
    if (m.message == WM_TIMER && m.hwnd == w && m.wParam == 1) {
      DestroyWindow(w);
    } else if (m.message == WM_TIMER && m.hwnd == w && m.wParam == 2) {
      // Reads a screen pixel inside the yellow rectangle the way the canvas's
      // colour pick does: a 1 x 1 blit from the screen DC, then GetPixel.
      KillTimer(w, 2);
      HDC screen = GetWindowDC(nullptr);
      HDC mem = CreateCompatibleDC(screen);
      HBITMAP one = CreateCompatibleBitmap(screen, 1, 1);
      HGDIOBJ old = SelectObject(mem, one);
      // Point (20, 20) lies in the yellow rectangle but outside the inverted band, which starts at
      // (50, 30).
      if (BitBlt(mem, 0, 0, 1, 1, screen, 20, 20, SRCCOPY)) {
        COLORREF c = GetPixel(mem, 0, 0);
        std::printf("screen pixel %d %d %d\n", GetRValue(c), GetGValue(c), GetBValue(c));
      } else {
        std::puts("screen pixel: none");
      }
      std::fflush(stdout);
      SelectObject(mem, old);
      DeleteObject(one);
      DeleteDC(mem);
      ReleaseDC(nullptr, screen);
    } else {
      DispatchMessageA(&m);
    }
  }
  gui_shutdown();
  return 0;
}
