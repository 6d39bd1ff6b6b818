// GDI pixels: shape rules, raster operations, DIB layout and blits.
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <utility>

#include "gui_test_util.h"
#include "platform/gui/blit.h"
#include "platform/gui/gdi.h"
#include "platform/gui/gdi_internal.h"
#include "platform/gui/region.h"

using namespace kvtest;

namespace {

// Draws on a 64 x 48 window and on DIB sections, then reads the pixels back to pin down which ones
// each GDI call touches. The fixture hands each test a white surface, so ink means any pixel that
// is not white, and ink_box and ink_of both rest on that. DIB tests write pixels straight into
// memory through test_dib and compare them with what the DC reports. Line tests compare with a
// plain reference walk, and cut figures with the same figure drawn whole on a larger window.
int dib_stride(int width, int bits) { return ((bits / 8) * width + 3) & ~3; }

class GdiTest : public gui_fixture {
protected:
  // The base fixture is set up before the window is made, and messages are pumped before the DC is
  // taken. The white fill is the blank state that the ink helpers measure against.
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
    // Starts inside out, so the first inked pixel sets all four sides. A blank surface returns
    // {64, 48, -1, -1}, which no drawn figure can produce.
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
    // The largest values are 63 * 4 = 252, 47 * 5 = 235 and 63 * 3 = 189, so no channel wraps. The
    // varied colours make operations that depend on the destination visible.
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
  // Inverting makes double drawing visible: a white pixel hit twice turns white again. Each line
  // leaves out its end point and the next one starts there, so the four corners are inverted once.
  // The fifth point repeats the first to close the figure.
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
    // With the null brush only the outline is drawn, with the black one the inside too; the extent
    // must be the same. For 7, 9, 40, 30 the last inked column is 39 and the last row 29, which
    // ink_box reports as 40 and 30.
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
  // FillRect leaves out its right and bottom edges as well: columns 3 to 8 and rows 4 to 10 are
  // filled.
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
  // The null brush keeps the interior out of the operation, so only the outline is inverted.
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
    // Guards the next check: a figure that drew nothing would also leave the pixels equal to the
    // snapshot. As each figure restores the pattern, one snapshot serves them all.
    EXPECT_NE(snapshot(), before) << f.name;
    f.draw();
    EXPECT_EQ(snapshot(), before) << f.name;
  }
  HPEN thick = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, thick);
  Ellipse(dc, 4, 3, 50, 40);
  Ellipse(dc, 4, 3, 50, 40);
  EXPECT_EQ(snapshot(), before) << "a wide pen touches each pixel once too";
  // The old pen is put back first, because a pen must not be deleted while a DC has it selected.
  SelectObject(dc, old);
  DeleteObject(thick);
}

TEST_F(GdiTest, RasterOperationsFollowTheirFormulas) {
  // The top colour bytes, F0 and 3C, already pair every combination of pen and destination bit, so
  // a wrong formula cannot pass by luck. For R2_XORPEN the result is 0xCCFAAA.
  const std::uint32_t p = 0x00F0A05A, d = 0x003C5AF0;
  struct row {
    int mode;
    std::uint32_t want;
  } rows[] = {{R2_BLACK, 0},         {R2_NOTMERGEPEN, ~(p | d)}, {R2_MASKNOTPEN, ~p & d},   {R2_NOTCOPYPEN, ~p},
              {R2_MASKPENNOT, p & ~d}, {R2_NOT, ~d},             {R2_XORPEN, p ^ d},        {R2_NOTMASKPEN, ~(p & d)},
              {R2_MASKPEN, p & d},   {R2_NOTXORPEN, ~(p ^ d)},   {R2_NOP, d},               {R2_MERGENOTPEN, ~p | d},
              {R2_COPYPEN, p},       {R2_MERGEPENNOT, p | ~d},   {R2_MERGEPEN, p | d},      {R2_WHITE, 0xFFFFFF}};
  // The complements in the table also set the top byte, which is no part of a colour, so the
  // expected value is masked to 24 bits.
  for (const row& r : rows) EXPECT_EQ(paint::gui::rop2(r.mode, p, d), r.want & 0xFFFFFF) << r.mode;
}

TEST_F(GdiTest, PolygonFillsWithTheBrushAndOutlinesWithThePen) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(dc, red);
  // Three points are enough: Polygon joins the last back to the first.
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
    // A negative height asks for rows stored from the top down, a positive one for rows from the
    // bottom up.
    bmi.bmiHeader = BITMAPINFOHEADER{40, w, top_down ? -h : h, 1, WORD(bpp), BI_RGB, 0, 0, 0, 0, 0};
    void* p = nullptr;
    bmp = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<std::uint8_t*>(p);
    stride = dib_stride(w, bpp);
  }
  // Owns the bitmap. The tests delete the DC, or select another bitmap into it, before this runs.
  ~test_dib() { DeleteObject(bmp); }
  // For a 5 x 3, 24-bit, bottom-up image the stride is 16, so pixel (1, 0) lies at 16 * 2 + 3 =
  // 35. Valid only for coordinates inside the image, as nothing is checked.
  std::uint8_t* at(int x, int y) { return bits + std::ptrdiff_t(stride) * (top_down ? y : h - 1 - y) + x * (bpp / 8); }
  // Differs for each pixel of the small images used here, and weighs x and y differently, so
  // swapped axes, flipped rows or exchanged channels show up. At (7, 7) it gives 143, 217 and 154,
  // still within a byte.
  static COLORREF value(int x, int y) { return RGB(x * 20 + 3, y * 30 + 7, (x + y) * 11); }
  void fill() {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        COLORREF c = value(x, y);
        std::uint8_t* p = at(x, y);
        // DIB pixels are stored blue, green, red. At 32 bits the fourth byte is left alone.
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
  // The bitmap must report the very memory that CreateDIBSection handed out, not a copy.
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
    // Starts as a non-null marker, so the null check below proves that a rejected call clears the
    // pointer.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0), nullptr) << b.why;
    EXPECT_EQ(p, nullptr) << b.why;
  }
}

TEST_F(GdiTest, BitBltBetweenDibsAndTheWindowSurface) {
  for (int bpp : {24, 32})
    for (bool top_down : {false, true}) {
      // Packs both parameters into one number: 241 means 24 bits, top down.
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
      // The picture was placed at (3, 4), so reading from (5, 6) starts at its pixel (2, 2). That
      // is the offset added in the comparison below.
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
  // The source has only 4 x 4 pixels left from (4, 4), and the surface only 4 x 4 from (60, 44).
  // The last one copied is therefore (7, 7), landing on (63, 47).
  ASSERT_TRUE(BitBlt(dc, 60, 44, 20, 20, mem, 4, 4, SRCCOPY));  // partly outside both
  EXPECT_EQ(GetPixel(dc, 63, 47), test_dib::value(7, 7));
  EXPECT_EQ(GetPixel(dc, 59, 43), RGB(255, 255, 255));
  // A negative destination must advance the source by the same amount: surface pixel (0, 0) takes
  // source pixel (2, 3).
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
  // Doubling turns each source pixel into a 2 x 2 block, so destination (5, 3) shows source (2,
  // 1).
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
      // Any of the four pixels in the block is accepted, but a blend of them is not.
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) from_block |= c == test_dib::value(2 * x + i, 2 * y + j);
      EXPECT_TRUE(from_block) << x << "," << y;
    }
  DeleteDC(mem);
  // From raw bits, whole image: the same picture whichever way the rows run.
  BITMAPINFO bmi{};
  // The positive height says the rows run bottom up, which matches how src was created; a negative
  // one would describe the same bytes as an upside-down picture.
  bmi.bmiHeader = BITMAPINFOHEADER{40, 4, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  EXPECT_EQ(StretchDIBits(dc, 40, 20, 8, 8, 0, 0, 4, 4, src.bits, &bmi, DIB_RGB_COLORS, SRCCOPY), 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(GetPixel(dc, 40 + x, 20 + y), test_dib::value(x / 2, y / 2));
}

TEST_F(GdiTest, ViewportOriginAndClipPlaceGraphicChildren) {
  SetViewportOrgEx(dc, 20, 10, nullptr);
  // The clip is given in logical coordinates, so with the origin at (20, 10) it covers device
  // columns 20 to 27 and rows 10 to 17. The fill reaches past it on all sides.
  IntersectClipRect(dc, 0, 0, 8, 8);
  RECT r{-5, -5, 30, 30};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // Origin and clip are reset before measuring, because GetPixel in ink_box is subject to both.
  SetViewportOrgEx(dc, 0, 0, nullptr);
  SelectClipRgn(dc, nullptr);
  RECT box = ink_box();
  EXPECT_EQ(box.left, 20);
  EXPECT_EQ(box.top, 10);
  EXPECT_EQ(box.right, 28);
  EXPECT_EQ(box.bottom, 18);
}

// The non-white pixels of a window's surface inside (left, top, w, h), as
// points relative to that corner.
std::set<std::pair<int, int>> ink_of(HWND h, int left, int top, int w, int hgt) {
  // Reads the surface image directly, so the origin and clip of a DC play no part. The alpha byte
  // is masked off before comparing with white.
  const QImage& img = paint::gui::find_window(h)->surface;
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < hgt; ++y)
    for (int x = 0; x < w; ++x)
      if ((img.pixel(left + x, top + y) & 0xFFFFFF) != 0xFFFFFF) out.insert({x, y});
  return out;
}

// The walk along a whole line, end point left out, as lines have always been
// drawn: the reference for lines cut to a surface.
std::set<std::pair<int, int>> whole_walk(int x0, int y0, int x1, int y1, const RECT& keep) {
  std::set<std::pair<int, int>> out;
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  // Bresenham's walk with one error term for both axes; dy is kept negative. From (0, 0) to (3, 1)
  // the error starts at 2 and the walk visits (0, 0), (1, 0) and (2, 1), then stops on reaching
  // the end point.
  int err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    // Pixels outside the kept area are skipped but still walked, so the error term on entering the
    // area is that of the whole line. A line restarted at the edge could round differently.
    if (x0 >= keep.left && x0 < keep.right && y0 >= keep.top && y0 < keep.bottom) out.insert({x0, y0});
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
  return out;
}

// Lines reaching outside the surface (and outside a clip inside it) are cut
// before they are walked, and keep exactly the pixels the whole walk plots
// there, in every direction and slope.
TEST_F(GdiTest, LinesCutToTheSurfaceKeepTheWholeWalksPixels) {
  // The fixed seed repeats the same lines on every run, so a failure can be reproduced. The ranges
  // reach well beyond the surface on all sides.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> xs(-90, 150), ys(-70, 120);
  const RECT surface{0, 0, 64, 48}, clip{9, 7, 51, 38};
  RECT all{0, 0, 64, 48};
  for (int i = 0; i < 400; ++i) {
    const int x0 = xs(rng), y0 = ys(rng), x1 = xs(rng), y1 = ys(rng);
    const bool clipped = i % 2;
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Saving and restoring the DC drops the clip of the odd rounds; otherwise the next white fill
    // would be clipped and leave old ink behind.
    const int saved = SaveDC(dc);
    if (clipped) IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    RestoreDC(dc, saved);
    ASSERT_EQ(ink_of(win, 0, 0, 64, 48), whole_walk(x0, y0, x1, y1, clipped ? clip : surface))
        << "(" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")" << (clipped ? " clipped" : "");
  }
}

// Coordinates at the ends of the int range: only what lies on the surface is
// worked out, so each figure is drawn at once.
TEST_F(GdiTest, FiguresBillionsOfPixelsLongDrawTheirVisiblePartQuickly) {
  RECT all{0, 0, 64, 48};
  HPEN wide = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
  const POINT triangle[] = {{-2000000000, -2000000000}, {2000000000, -2000000000}, {0, 2000000000}};
  struct figure {
    const char* name;
    std::function<void()> draw;
    RECT ink;
    // The count catches gaps that the box alone would miss. The huge ellipse fills all 64 columns
    // of row 10, since near its top it falls by far less than a pixel across the surface.
    std::size_t pixels;  // inked in full: rows, the diagonal or the whole area
  } figures[] = {
      {"line across row 5",
       [&] {
         MoveToEx(dc, -2000000000, 5, nullptr);
         LineTo(dc, 2000000000, 5);
       },
       {0, 5, 64, 6},
       64},
      {"diagonal through the int range",
       [&] {
         // The two ends are 4294967295 apart on each axis, more than an int can hold. As x equals
         // y all along, the visible part is (0, 0) to (47, 47).
         MoveToEx(dc, INT_MIN, INT_MIN, nullptr);
         LineTo(dc, INT_MAX, INT_MAX);
       },
       {0, 0, 48, 48},
       48},
      {"wide line",
       [&] {
         // A pen three wide centred on row 5 inks rows 4 to 6. The line runs from right to left,
         // unlike the first one.
         HGDIOBJ old = SelectObject(dc, wide);
         MoveToEx(dc, 2000000000, 5, nullptr);
         LineTo(dc, -2000000000, 5);
         SelectObject(dc, old);
       },
       {0, 4, 64, 7},
       3 * 64},
      {"top of a huge ellipse", [&] { Ellipse(dc, -1000000000, 10, 1000000000, 2000000010); }, {0, 10, 64, 11}, 64},
      {"frame of a huge rectangle", [&] { Rectangle(dc, -2000000000, 20, 2000000000, 2000000000); }, {0, 20, 64, 21}, 64},
      {"huge filled triangle",
       [&] {
         // A filled figure, so the null brush is replaced here. The triangle spans about a billion
         // pixels either side of x = 0 at row 0 and so covers the whole surface.
         SelectObject(dc, GetStockObject(BLACK_BRUSH));
         Polygon(dc, triangle, 3);
       },
       {0, 0, 64, 48},
       64 * 48},
  };
  for (const figure& f : figures) {
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    const auto start = std::chrono::steady_clock::now();
    f.draw();
    // Stepping through billions of pixels one by one would exceed this limit, so it shows that the
    // work is confined to the visible part.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << f.name;
    RECT box = ink_box();
    EXPECT_EQ((std::vector<LONG>{box.left, box.top, box.right, box.bottom}),
              (std::vector<LONG>{f.ink.left, f.ink.top, f.ink.right, f.ink.bottom}))
        << f.name;
    EXPECT_EQ(ink_of(win, 0, 0, 64, 48).size(), f.pixels) << f.name;
  }
  DeleteObject(wide);
}

// A figure that reaches past the surface's edge has the pixels there that it
// has on a larger surface that holds it whole: the outline beside the cut,
// the fill and a wide pen's line included.
TEST_F(GdiTest, FiguresCutAtTheEdgeMatchTheirWholeDrawing) {
  HWND large = top(0, 0, 400, 300);
  paint::pump_messages();
  HDC big = GetDC(large);
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(200, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 200));
  // Large enough that the figures, which reach up to 140 left of and 100 above their offset, stay
  // on the 400 x 300 surface. The farthest point to the right is 150 + 200 = 350.
  const POINT shift{150, 120};  // where the small surface's corner lies on the large one
  struct figure {
    const char* name;
    std::function<void(HDC, int, int)> draw;  // at an offset
  } figures[] = {
      {"ellipse", [](HDC d, int ox, int oy) { Ellipse(d, ox - 120, oy - 90, ox + 150, oy + 110); }},
      {"round rect", [](HDC d, int ox, int oy) { RoundRect(d, ox - 100, oy - 80, ox + 40, oy + 30, 50, 40); }},
      {"rectangle", [](HDC d, int ox, int oy) { Rectangle(d, ox - 100, oy + 3, ox + 40, oy + 150); }},
      {"polygon",
       [](HDC d, int ox, int oy) {
         const POINT p[] = {{ox - 140, oy - 100}, {ox + 200, oy + 20}, {ox + 10, oy + 110}, {ox + 30, oy - 50}};
         Polygon(d, p, 4);
       }},
      {"wide line",
       [](HDC d, int ox, int oy) {
         MoveToEx(d, ox - 130, oy + 100, nullptr);
         LineTo(d, ox + 170, oy - 60);
       }},
  };
  for (const figure& f : figures) {
    RECT small_all{0, 0, 64, 48}, big_all{0, 0, 400, 300};
    FillRect(dc, &small_all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FillRect(big, &big_all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Both DCs get the same pen and brush, so any difference comes from the cut alone.
    for (HDC d : {dc, big}) {
      SelectObject(d, pen);
      SelectObject(d, brush);
    }
    f.draw(dc, 0, 0);
    f.draw(big, shift.x, shift.y);
    const auto cut = ink_of(win, 0, 0, 64, 48);
    // Two blank areas would match as well, so the cut figure must have left some ink.
    EXPECT_FALSE(cut.empty()) << f.name;
    EXPECT_EQ(cut, ink_of(large, shift.x, shift.y, 64, 48)) << f.name;
    const QImage& a = paint::gui::find_window(win)->surface;
    const QImage& b = paint::gui::find_window(large)->surface;
    // ink_of knows only white from not white; comparing the images also tells the red pen from the
    // blue brush.
    EXPECT_EQ(a.copy(0, 0, 64, 48), b.copy(shift.x, shift.y, 64, 48)) << f.name << ": the colours too";
  }
  // Stock objects replace the pen and brush in both DCs, so that neither is in use when it is
  // deleted.
  for (HDC d : {dc, big}) {
    SelectObject(d, GetStockObject(BLACK_PEN));
    SelectObject(d, GetStockObject(WHITE_BRUSH));
  }
  DeleteObject(pen);
  DeleteObject(brush);
  ReleaseDC(large, big);
}

TEST_F(GdiTest, GlobalMemoryBlocks) {
  // A movable block is known by its handle, so it must be locked to get a pointer to its bytes.
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 44);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(GlobalSize(g), 44u);
  auto* p = static_cast<std::uint8_t*>(GlobalLock(g));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 44; ++i) EXPECT_EQ(p[i], 0);
  GlobalUnlock(g);
  // GlobalFree returns null on success and the handle itself on failure.
  EXPECT_EQ(GlobalFree(g), nullptr);
  EXPECT_EQ(GlobalSize(g), 0u);
}

}  // namespace
