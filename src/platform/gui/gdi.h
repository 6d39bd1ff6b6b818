// Device contexts, pens, brushes, fonts, regions and the shapes drawn with them.
//
// DCs, DIB sections, bitmaps and blits are the core's (platform/core/gdi.h);
// this adds window DCs (GetDC, BeginPaint: a window's surface, flushed to the
// screen after each change, at any time, not only while painting), the screen
// DC (GetDC(0): a blit source for a screen pixel) and the drawing state of
// every DC.
//
// Shapes follow the GDI rules that XOR-style erasing depends on: LineTo does
// not draw its end point; Rectangle, Ellipse, RoundRect and FillRect cover left
// to right - 1 and top to bottom - 1; no pixel is touched twice inside one
// primitive. Lines and outlines are not antialiased, so drawing a figure twice
// with R2_NOT or R2_MERGEPENNOT and a black pen restores the pixels.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/gui/gui_types.h"

// Raster operations of the pen (SetROP2).
enum : int {
  R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5, R2_NOT = 6,
  R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11, R2_MERGENOTPEN = 12,
  R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16,
};
enum : int { PS_SOLID = 0, PS_NULL = 5 };
enum : UINT { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1 };
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int { WHITE_BRUSH = 0, BLACK_BRUSH = 4, NULL_BRUSH = 5, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8 };

struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  std::uintptr_t lbHatch;
};

struct HPEN__ : HGDIOBJ__ {
  gdi_kind kind() const override { return gdi_kind::pen; }
  int style = PS_SOLID;
  int width = 1;
  COLORREF colour = 0;
};

struct HBRUSH__ : HGDIOBJ__ {
  gdi_kind kind() const override { return gdi_kind::brush; }
  bool null = false;
  COLORREF colour = 0;
};

constexpr int LF_FACESIZE = 32;
struct LOGFONTA {
  LONG lfHeight;  // < 0: character (em) height; > 0: cell height; 0: default
  LONG lfWidth;   // != 0: average character width
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];  // UTF-8, cut at a character boundary
};

struct HFONT__ : HGDIOBJ__ {
  HFONT__();
  ~HFONT__() override;
  gdi_kind kind() const override { return gdi_kind::font; }
  LOGFONTA lf{};
  struct cache;
  std::unique_ptr<cache> resolved;  // the installed font, found on first use
};

struct HRGN__ : HGDIOBJ__ {
  HRGN__();
  ~HRGN__() override;
  gdi_kind kind() const override { return gdi_kind::region; }
  struct data;
  std::unique_ptr<data> area;
};

// DCs. Memory DCs: CreateCompatibleDC, SelectObject, DeleteDC of the core.
HDC GetDC(HWND h);        // 0: the screen
HDC GetWindowDC(HWND h);  // the same as GetDC here (windows have no frame of their own)
int ReleaseDC(HWND h, HDC dc);
HGDIOBJ GetCurrentObject(HDC dc, UINT kind);
enum : UINT { OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_FONT = 6, OBJ_BITMAP = 7 };
// Stock objects are never deleted (DeleteObject answers false for them).
HGDIOBJ GetStockObject(int which);
enum : int { SYSTEM_FONT = 13, DEFAULT_GUI_FONT = 17 };

// A 32-bit top-down bitmap, cleared to black.
HBITMAP CreateCompatibleBitmap(HDC dc, int w, int h);
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  void* bmBits;
};
// Fills a BITMAP for a bitmap (size at least sizeof(BITMAP)); 0 otherwise.
int GetObjectA(HGDIOBJ obj, int size, void* out);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);  // -1: the last saved

// Pens and brushes; DeleteObject (the core's) frees them, and must not be
// called while they are selected.
HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);

// DC state.
int SetROP2(HDC dc, int mode);
int GetROP2(HDC dc);
int SetBkMode(HDC dc, int mode);
COLORREF SetBkColor(HDC dc, COLORREF c);
COLORREF SetTextColor(HDC dc, COLORREF c);
// Logical (0, 0) lands on device point (x, y): graphic children draw in their
// parent's surface this way.
BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
BOOL GetViewportOrgEx(HDC dc, POINT* p);
// Clip limits in logical coordinates.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int GetClipBox(HDC dc, RECT* r);

// Shapes.
BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
BOOL LineTo(HDC dc, int x, int y);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int cw, int ch);
// At most 100 points are drawn; filled by the brush (alternate rule), outlined
// by the pen.
BOOL Polygon(HDC dc, const POINT* pts, int count);
// Fills with the brush ignoring the pen and the raster operation.
int FillRect(HDC dc, const RECT* r, HBRUSH brush);
COLORREF GetPixel(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF c);

// Rectangle helpers.
BOOL SetRect(RECT* r, int left, int top, int right, int bottom);
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b);
BOOL PtInRect(const RECT* r, POINT p);
BOOL IsRectEmpty(const RECT* r);

// Blocks of moveable global memory (the BITMAPINFO block, the clipboard).
enum : UINT { GMEM_FIXED = 0, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040, GHND = 0x0042 };
using HGLOBAL = void*;
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
void* GlobalLock(HGLOBAL h);
BOOL GlobalUnlock(HGLOBAL h);
std::size_t GlobalSize(HGLOBAL h);
HGLOBAL GlobalFree(HGLOBAL h);  // null on success
