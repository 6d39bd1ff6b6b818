// Text placement and extents, regions and window scrolling.
#include "gui_test_util.h"
#include "platform/gui/font.h"
#include "platform/gui/gdi.h"
#include "platform/gui/region.h"

using namespace kvtest;

namespace {

// Checks text, region and scrolling calls by reading back pixels, extents and region answers. The
// drawing tests on a window take one from top() and pump its messages first, so painting still
// pending cannot disturb the pixels; the other text tests use a memory DC. The helper gives the
// byte length of a bitmap row, padded to four bytes, for the test that reads raw bits.
int dib_stride(int width, int bits) { return ((bits / 8) * width + 3) & ~3; }

class TextRegionTest : public gui_fixture {};

TEST_F(TextRegionTest, TextOutPutsTheCellTopAtY) {
  HWND w = top(0, 0, 200, 80);
  paint::pump_messages();
  HDC dc = GetDC(w);
  RECT all{0, 0, 200, 80};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // A negative height asks for the character height without internal leading, so the cell can be
  // taller than 20; the limits below therefore come from the metrics.
  HFONT font = CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, VARIABLE_PITCH, "Verdana");
  SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  TEXTMETRICA tm;
  ASSERT_TRUE(GetTextMetricsA(dc, &tm));
  ASSERT_TRUE(TextOutA(dc, 10, 30, "Tg", 2));
  int top_ink = -1, bottom_ink = -1;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 200; ++x)
      if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
        // Rows are scanned downwards, so the first hit is the top and the last is the bottom; -1
        // means nothing was drawn.
        if (top_ink < 0) top_ink = y;
        bottom_ink = y;
      }
  ASSERT_GE(top_ink, 0);
  EXPECT_GE(top_ink, 30);
  EXPECT_LT(top_ink, 30 + tm.tmAscent) << "the cap of T lies below the cell top, above the baseline";
  EXPECT_GE(bottom_ink, 30 + tm.tmAscent) << "the tail of g reaches below the baseline";
  // The last cell row is 30 + tmHeight - 1, so this allows one row of overshoot.
  EXPECT_LT(bottom_ink, 30 + tm.tmHeight + 1);
  // OPAQUE fills the cell with the background colour.
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(255, 0, 0));
  TextOutA(dc, 100, 5, "i", 1);
  EXPECT_EQ(GetPixel(dc, 100, 5), RGB(255, 0, 0));
  ReleaseDC(w, dc);
  DeleteObject(font);
}

TEST_F(TextRegionTest, TextExtentsArePositiveAndGrow) {
  HDC dc = CreateCompatibleDC(nullptr);
  for (const char* face : {"MSゴシック", "ＭＳ Ｐゴシック", "Tahoma", ""}) {
    // Negative is a character height, positive a cell height; both must give usable extents.
    for (int height : {-12, 16}) {
      HFONT f = CreateFontA(height, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, VARIABLE_PITCH, face);
      HGDIOBJ old = SelectObject(dc, f);
      SIZE one, two, jp;
      ASSERT_TRUE(GetTextExtentPoint32A(dc, "W", 1, &one));
      ASSERT_TRUE(GetTextExtentPoint32A(dc, "WW", 2, &two));
      ASSERT_TRUE(GetTextExtentPoint32A(dc, "日本", -1, &jp));
      EXPECT_GT(one.cx, 0) << face;
      EXPECT_GT(one.cy, 0) << face;
      EXPECT_GT(two.cx, one.cx) << face;
      EXPECT_GT(jp.cx, 0) << face;
      EXPECT_EQ(one.cy, two.cy);
      // A font must not be deleted while it is selected into a DC.
      SelectObject(dc, old);
      DeleteObject(f);
    }
  }
  DeleteDC(dc);
}

TEST_F(TextRegionTest, LetterDrawnIntoADibInAMemoryDc) {
  BITMAPINFO bmi{};
  bmi.bmiHeader = BITMAPINFOHEADER{40, 32, 32, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bmp, nullptr);
  // A row is 32 * 3 = 96 bytes, already a multiple of four, so 3072 bytes are cleared.
  std::memset(bits, 0, std::size_t(dib_stride(32, 24)) * 32);
  HDC mem = CreateCompatibleDC(nullptr);
  SelectObject(mem, bmp);
  HFONT f = CreateFontA(-24, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, VARIABLE_PITCH, "ＭＳ ゴシック");
  SelectObject(mem, f);
  SetBkMode(mem, TRANSPARENT);
  SetTextColor(mem, RGB(255, 255, 255));
  ASSERT_TRUE(TextOutA(mem, 2, 2, "字", -1));
  int lit = 0;
  // Counts colour bytes, not pixels: one white pixel adds three.
  for (int i = 0; i < dib_stride(32, 24) * 32; ++i) lit += static_cast<std::uint8_t*>(bits)[i] > 128;
  EXPECT_GT(lit, 20);
  DeleteDC(mem);
  DeleteObject(f);
  DeleteObject(bmp);
}

TEST_F(TextRegionTest, FontFamiliesAreEnumerated) {
  HDC dc = CreateCompatibleDC(nullptr);
  std::vector<std::string> names;
  EnumFontFamiliesA(
      dc, nullptr,
      [](const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM l) -> int {
        // The callback captures nothing, so the vector's address travels through the LPARAM.
        reinterpret_cast<std::vector<std::string>*>(l)->push_back(lf->lfFaceName);
        return 1;
      },
      reinterpret_cast<LPARAM>(&names));
  EXPECT_FALSE(names.empty());
  int calls = 0;
  // Returning 0 stops the enumeration, and the callback's last value becomes the result.
  EXPECT_EQ(EnumFontFamiliesA(
                dc, nullptr, [](const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM l) -> int {
                  ++*reinterpret_cast<int*>(l);
                  return 0;
                },
                reinterpret_cast<LPARAM>(&calls)),
            0);
  EXPECT_EQ(calls, 1);
  DeleteDC(dc);
}

TEST_F(TextRegionTest, RegionsAnswerRectangleTests) {
  HRGN a = CreateRectRgn(0, 0, 32, 32);
  HRGN b = CreateRectRgn(32, 0, 64, 32);
  HRGN u = CreateRectRgn(0, 0, 0, 0);
  // The squares share the edge x = 32, so their union is a single rectangle.
  EXPECT_EQ(CombineRgn(u, a, b, RGN_OR), SIMPLEREGION);
  RECT box;
  GetRgnBox(u, &box);
  EXPECT_EQ(box.right, 64);
  // Right and bottom edges are exclusive, so a rectangle starting at y = 32 only touches the
  // region.
  RECT inside{40, 10, 50, 20}, outside{0, 32, 10, 40};
  EXPECT_TRUE(RectInRegion(u, &inside));
  EXPECT_FALSE(RectInRegion(u, &outside));
  // The destination is also a source here; what remains is x from 32 to 64.
  EXPECT_EQ(CombineRgn(u, u, a, RGN_DIFF), SIMPLEREGION);
  EXPECT_FALSE(PtInRegion(u, 5, 5));
  for (HRGN r : {a, b, u}) EXPECT_TRUE(DeleteObject(r));
}

TEST_F(TextRegionTest, ScrollWindowExShiftsPixelsAndReturnsTheExposedArea) {
  HWND w = top(0, 0, 64, 64);
  paint::pump_messages();
  HDC dc = GetDC(w);
  // Each colour encodes its position, and 63 * 3 = 189 still fits a byte.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) SetPixel(dc, x, y, RGB(x * 3, y * 3, 7));
  message_log().clear();
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  RECT ur;
  // Moving left 6 and up 10 exposes an L shape, which no single rectangle can describe.
  EXPECT_EQ(ScrollWindowEx(w, -6, -10, nullptr, nullptr, update, &ur, 0), COMPLEXREGION);
  // Only the 58 by 54 area still holds old pixels; (0, 0) must now show what was at (6, 10).
  for (int y = 0; y < 54; y += 7)
    for (int x = 0; x < 58; x += 5) ASSERT_EQ(GetPixel(dc, x, y), RGB((x + 6) * 3, (y + 10) * 3, 7)) << x << "," << y;
  RECT bottom_strip{0, 54, 64, 64}, right_strip{58, 0, 64, 54}, covered{0, 0, 58, 54};
  EXPECT_TRUE(RectInRegion(update, &bottom_strip));
  EXPECT_TRUE(RectInRegion(update, &right_strip));
  EXPECT_FALSE(RectInRegion(update, &covered));
  // The bounding box of the L is the whole client area.
  EXPECT_EQ(ur.left, 0);
  EXPECT_EQ(ur.top, 0);
  EXPECT_EQ(ur.right, 64);
  EXPECT_EQ(ur.bottom, 64);
  // The scroll was given no invalidate flag, so pumping must not produce a paint.
  paint::pump_messages();
  EXPECT_TRUE(log_of({WM_PAINT}).empty()) << "the caller draws the exposed area itself";
  DeleteObject(update);
  ReleaseDC(w, dc);
}

}  // namespace
