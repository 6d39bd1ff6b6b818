/*
 * Draws raw DIB bits by describing them with a bitmap object on the stack, selecting that into a
 * temporary memory DC and letting StretchBlt do the transfer.
 */
#include "platform/gui/blit.h"

#include <cstdlib>

int StretchDIBits(HDC dst, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* bmi, UINT usage, DWORD rop) {
  if (!dst || !bits || !bmi || usage != DIB_RGB_COLORS || rop != SRCCOPY) return 0;
  const BITMAPINFOHEADER& bh = bmi->bmiHeader;
  if (bh.biWidth <= 0 || bh.biHeight == 0 || (bh.biBitCount != 24 && bh.biBitCount != 32)) return 0;
  if (bh.biCompression != BI_RGB && bh.biCompression != BI_BITFIELDS) return 0;
  HBITMAP__ view;
  view.bits = static_cast<std::uint8_t*>(const_cast<void*>(bits));
  view.width = bh.biWidth;
  view.height = bh.biHeight < 0 ? -bh.biHeight : bh.biHeight;
  view.top_down = bh.biHeight < 0;
  view.bytes_per_pixel = bh.biBitCount / 8;
  // DIB rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes, so the stride is 16.
  view.stride = (view.bytes_per_pixel * view.width + 3) & ~3;
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, &view);
  // A bottom-up DIB counts source rows from its bottom.
  int top = view.top_down ? sy : view.height - sy - sh;
  bool ok = StretchBlt(dst, x, y, w, h, mem, sx, top, sw, sh, SRCCOPY);
  // The view lives on this stack frame, so the DC must let go of it first.
  SelectObject(mem, old);
  DeleteDC(mem);
  view.bits = nullptr;  // the caller's: not freed with the view
  return ok ? std::abs(h) : 0;
}
