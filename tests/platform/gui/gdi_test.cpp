// GDI pixels: shape rules, raster operations, DIB layout and blits.
#include <cstring>
#include <random>

#include "gui_test_util.h"
#include "platform/gui/blit.h"
#include "platform/gui/gdi.h"
#include "platform/gui/gdi_internal.h"
#include "platform/gui/region.h"

using namespace kvtest;

namespace {

int dib_stride(int width, int bits) { return ((bits / 8) * width + 3) & ~3; }

class GdiTest : public gui_fixture {
protected:
  void SetUp() override {
    gui_fixture::SetUp();
    win = top(0, 0, 64, 48);
    paint::pump_messages();
    dc = GetDC(win);
    RECT all{0, 0, 64, 48};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  void TearDown() override {
    ReleaseDC(win, dc);
    gui_fixture::TearDown();
  }
  // The box of pixels that are not white, as left, top, right, bottom (exclusive).
  RECT ink_box() {
    RECT r{64, 48, -1, -1};
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }
  std::vector<COLORREF> snapshot() {
    std::vector<COLORREF> out;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) out.push_back(GetPixel(dc, x, y));
    return out;
  }
  void pattern() {
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) SetPixel(dc, x, y, RGB(x * 4, y * 5, (x ^ y) * 3));
  }
  HWND win = nullptr;
  HDC dc = nullptr;
};

TEST_F(GdiTest, LineToLeavesItsEndPoint) {
  MoveToEx(dc, 10, 10, nullptr);
  LineTo(dc, 20, 10);
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 19, 10), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 20, 10), RGB(255, 255, 255));
  RECT box = ink_box();
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.right, 20);
}

TEST_F(GdiTest, FourLinesInvertEachCornerOnce) {
  SetROP2(dc, R2_NOT);
  const POINT corners[] = {{5, 5}, {30, 5}, {30, 20}, {5, 20}, {5, 5}};
  MoveToEx(dc, corners[0].x, corners[0].y, nullptr);
  for (int i = 1; i < 5; ++i) LineTo(dc, corners[i].x, corners[i].y);
  for (const POINT& c : corners) EXPECT_EQ(GetPixel(dc, c.x, c.y), RGB(0, 0, 0)) << c.x << "," << c.y;
  for (int x = 5; x <= 30; ++x) {
    EXPECT_EQ(GetPixel(dc, x, 5), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, x, 20), RGB(0, 0, 0));
  }
}

TEST_F(GdiTest, ShapesCoverRightMinusOneAndBottomMinusOne) {
  struct row {
    const char* name;
    BOOL (*draw)(HDC, int, int, int, int);
  } rows[] = {{"Rectangle", Rectangle}, {"Ellipse", Ellipse}};
  for (const row& r : rows) {
    for (HGDIOBJ brush : {GetStockObject(NULL_BRUSH), GetStockObject(BLACK_BRUSH)}) {
      RECT all{0, 0, 64, 48};
      FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      SelectObject(dc, brush);
      r.draw(dc, 7, 9, 40, 30);
      RECT box = ink_box();
      EXPECT_EQ(box.left, 7) << r.name;
      EXPECT_EQ(box.top, 9) << r.name;
      EXPECT_EQ(box.right, 40) << r.name;
      EXPECT_EQ(box.bottom, 30) << r.name;
    }
  }
  RECT all{0, 0, 64, 48};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RECT fill{3, 4, 9, 11};
  FillRect(dc, &fill, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RECT box = ink_box();
  EXPECT_EQ(box.left, 3);
  EXPECT_EQ(box.top, 4);
  EXPECT_EQ(box.right, 9);
  EXPECT_EQ(box.bottom, 11);
}

TEST_F(GdiTest, MergePenNotDrawnTwiceRestoresThePixels) {
  pattern();
  auto before = snapshot();
  SetROP2(dc, R2_MERGEPENNOT);  // pen | ~dest: a black pen inverts
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  struct figure {
    const char* name;
    std::function<void()> draw;
  } figures[] = {
      {"ellipse", [&] { Ellipse(dc, 4, 3, 50, 40); }},
      {"rectangle", [&] { Rectangle(dc, 2, 2, 60, 44); }},
      {"lines",
       [&] {
         MoveToEx(dc, 1, 1, nullptr);
         LineTo(dc, 50, 30);
         LineTo(dc, 10, 40);
         LineTo(dc, 1, 1);
       }},
      {"round rect", [&] { RoundRect(dc, 5, 5, 30, 30, 2, 2); }},
  };
  for (const figure& f : figures) {
    f.draw();
    EXPECT_NE(snapshot(), before) << f.name;
    f.draw();
    EXPECT_EQ(snapshot(), before) << f.name;
  }
  HPEN thick = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, thick);
  Ellipse(dc, 4, 3, 50, 40);
  Ellipse(dc, 4, 3, 50, 40);
  EXPECT_EQ(snapshot(), before) << "a wide pen touches each pixel once too";
  SelectObject(dc, old);
  DeleteObject(thick);
}

TEST_F(GdiTest, RasterOperationsFollowTheirFormulas) {
  const std::uint32_t p = 0x00F0A05A, d = 0x003C5AF0;
  struct row {
    int mode;
    std::uint32_t want;
  } rows[] = {{R2_BLACK, 0},         {R2_NOTMERGEPEN, ~(p | d)}, {R2_MASKNOTPEN, ~p & d},   {R2_NOTCOPYPEN, ~p},
              {R2_MASKPENNOT, p & ~d}, {R2_NOT, ~d},             {R2_XORPEN, p ^ d},        {R2_NOTMASKPEN, ~(p & d)},
              {R2_MASKPEN, p & d},   {R2_NOTXORPEN, ~(p ^ d)},   {R2_NOP, d},               {R2_MERGENOTPEN, ~p | d},
              {R2_COPYPEN, p},       {R2_MERGEPENNOT, p | ~d},   {R2_MERGEPEN, p | d},      {R2_WHITE, 0xFFFFFF}};
  for (const row& r : rows) EXPECT_EQ(paint::gui::rop2(r.mode, p, d), r.want & 0xFFFFFF) << r.mode;
}

TEST_F(GdiTest, PolygonFillsWithTheBrushAndOutlinesWithThePen) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(dc, red);
  const POINT tri[] = {{10, 5}, {40, 5}, {25, 35}};
  Polygon(dc, tri, 3);
  EXPECT_EQ(GetPixel(dc, 25, 15), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 10, 5), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 25, 35), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 5, 30), RGB(255, 255, 255));
  DeleteObject(red);
}

// A DIB of w x h with a recognisable value per pixel, written through the
// documented addressing: bits + stride * (h - 1 - y) + x * bpp for bottom-up.
struct test_dib {
  HBITMAP bmp = nullptr;
  std::uint8_t* bits = nullptr;
  int w, h, bpp, stride;
  bool top_down;
  test_dib(int w_, int h_, int bpp_, bool top_down_) : w(w_), h(h_), bpp(bpp_), top_down(top_down_) {
    BITMAPINFO bmi{};
    bmi.bmiHeader = BITMAPINFOHEADER{40, w, top_down ? -h : h, 1, WORD(bpp), BI_RGB, 0, 0, 0, 0, 0};
    void* p = nullptr;
    bmp = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<std::uint8_t*>(p);
    stride = dib_stride(w, bpp);
  }
  ~test_dib() { DeleteObject(bmp); }
  std::uint8_t* at(int x, int y) { return bits + std::ptrdiff_t(stride) * (top_down ? y : h - 1 - y) + x * (bpp / 8); }
  static COLORREF value(int x, int y) { return RGB(x * 20 + 3, y * 30 + 7, (x + y) * 11); }
  void fill() {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        COLORREF c = value(x, y);
        std::uint8_t* p = at(x, y);
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
      }
  }
};

TEST_F(GdiTest, DibSectionLayoutAndRejectedHeaders) {
  test_dib d(5, 3, 24, false);
  ASSERT_NE(d.bmp, nullptr);
  EXPECT_EQ(d.stride, 16);  // (3 * 5 + 3) & ~3
  d.fill();
  HDC mem = CreateCompatibleDC(dc);
  SelectObject(mem, d.bmp);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(GetPixel(mem, x, y), test_dib::value(x, y));
  BITMAP bm;
  ASSERT_EQ(GetObjectA(d.bmp, sizeof bm, &bm), int(sizeof bm));
  EXPECT_EQ(bm.bmWidthBytes, 16);
  EXPECT_EQ(bm.bmBits, d.bits);
  DeleteDC(mem);

  struct bad {
    const char* why;
    LONG w, h;
    WORD bpp;
    DWORD compression;
  } rows[] = {{"16 bits", 4, 4, 16, BI_RGB},
              {"zero width", 0, 4, 24, BI_RGB},
              {"zero height", 4, 0, 24, BI_RGB},
              {"overflowing size", 0x7FFFFFF, 0x7FFFFFF, 32, BI_RGB}};
  for (const bad& b : rows) {
    BITMAPINFO bmi{};
    bmi.bmiHeader = BITMAPINFOHEADER{40, b.w, b.h, 1, b.bpp, b.compression, 0, 0, 0, 0, 0};
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0), nullptr) << b.why;
    EXPECT_EQ(p, nullptr) << b.why;
  }
}

TEST_F(GdiTest, BitBltBetweenDibsAndTheWindowSurface) {
  for (int bpp : {24, 32})
    for (bool top_down : {false, true}) {
      SCOPED_TRACE(bpp * 10 + top_down);
      test_dib src(8, 6, bpp, top_down);
      src.fill();
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, src.bmp);
      ASSERT_TRUE(BitBlt(dc, 3, 4, 8, 6, mem, 0, 0, SRCCOPY));
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(GetPixel(dc, 3 + x, 4 + y), test_dib::value(x, y));
      // And back from the surface into another DIB, with a source offset.
      test_dib back(4, 3, bpp, !top_down);
      SelectObject(mem, back.bmp);
      ASSERT_TRUE(BitBlt(mem, 0, 0, 4, 3, dc, 5, 6, SRCCOPY));
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
          std::uint8_t* p = back.at(x, y);
          EXPECT_EQ(RGB(p[2], p[1], p[0]), test_dib::value(x + 2, y + 2));
        }
      SelectObject(mem, old);
      DeleteDC(mem);
    }
}

TEST_F(GdiTest, BitBltClipsToSourceAndDestination) {
  test_dib src(8, 8, 24, false);
  src.fill();
  HDC mem = CreateCompatibleDC(dc);
  SelectObject(mem, src.bmp);
  ASSERT_TRUE(BitBlt(dc, 60, 44, 20, 20, mem, 4, 4, SRCCOPY));  // partly outside both
  EXPECT_EQ(GetPixel(dc, 63, 47), test_dib::value(7, 7));
  EXPECT_EQ(GetPixel(dc, 59, 43), RGB(255, 255, 255));
  ASSERT_TRUE(BitBlt(dc, -2, -3, 5, 5, mem, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(dc, 0, 0), test_dib::value(2, 3));
  DeleteDC(mem);
}

// Nearest neighbour: every destination pixel is one of the source pixels it
// covers; the sampling phase is not pinned.
TEST_F(GdiTest, StretchPicksNearestSourcePixels) {
  test_dib src(4, 4, 24, false);
  src.fill();
  HDC mem = CreateCompatibleDC(dc);
  SelectObject(mem, src.bmp);
  ASSERT_TRUE(StretchBlt(dc, 0, 0, 8, 8, mem, 0, 0, 4, 4, SRCCOPY));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(GetPixel(dc, x, y), test_dib::value(x / 2, y / 2));
  // Down by two: each pixel comes from its 2 x 2 block.
  test_dib big(8, 8, 32, true);
  big.fill();
  SelectObject(mem, big.bmp);
  ASSERT_TRUE(StretchBlt(dc, 20, 0, 4, 4, mem, 0, 0, 8, 8, SRCCOPY));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      COLORREF c = GetPixel(dc, 20 + x, y);
      bool from_block = false;
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) from_block |= c == test_dib::value(2 * x + i, 2 * y + j);
      EXPECT_TRUE(from_block) << x << "," << y;
    }
  DeleteDC(mem);
  // From raw bits, whole image: the same picture whichever way the rows run.
  BITMAPINFO bmi{};
  bmi.bmiHeader = BITMAPINFOHEADER{40, 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  EXPECT_EQ(StretchDIBits(dc, 40, 20, 8, 8, 0, 0, 4, 4, src.bits, &bmi, DIB_RGB_COLORS, SRCCOPY), 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(GetPixel(dc, 40 + x, 20 + y), test_dib::value(x / 2, y / 2));
}

TEST_F(GdiTest, ViewportOriginAndClipPlaceGraphicChildren) {
  SetViewportOrgEx(dc, 20, 10, nullptr);
  IntersectClipRect(dc, 0, 0, 8, 8);
  RECT r{-5, -5, 30, 30};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SelectClipRgn(dc, nullptr);
  RECT box = ink_box();
  EXPECT_EQ(box.left, 20);
  EXPECT_EQ(box.top, 10);
  EXPECT_EQ(box.right, 28);
  EXPECT_EQ(box.bottom, 18);
}

TEST_F(GdiTest, GlobalMemoryBlocks) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 44);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GlobalSize(g), 44u);
  auto* p = static_cast<std::uint8_t*>(GlobalLock(g));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 44; ++i) EXPECT_EQ(p[i], 0);
  GlobalUnlock(g);
  EXPECT_EQ(GlobalFree(g), nullptr);
  EXPECT_EQ(GlobalSize(g), 0u);
}

}  // namespace
