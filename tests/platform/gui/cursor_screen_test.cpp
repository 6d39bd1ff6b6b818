// Cursors, screen metrics, the pointer and the screen pixel.
#include <vector>

#include "gui_test_util.h"
#include "platform/gui/blit.h"
#include "platform/gui/cursor.h"
#include "platform/gui/gdi.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/input.h"
#include "platform/gui/screen.h"

using namespace kvtest;

namespace {

// Builds a cursor file in memory, damages single bytes of it, and checks cursor loading, screen
// metrics and screen pixel reads against known answers. The byte writers feed make_cur, whose
// result the parsing test copies and breaks at fixed offsets. Tests that need a known screen
// install their own functions in the shared test hooks, after declaring a scoped_test_hooks
// object. Without such hooks the metrics need only be positive.
class CursorScreenTest : public gui_fixture {};

void put16(std::vector<unsigned char>& v, unsigned x) {
  v.push_back(x & 0xFF);
  v.push_back((x >> 8) & 0xFF);
}
// Low half first, so the bytes come out little-endian: 0x80 is written as 80 00 00 00.
void put32(std::vector<unsigned char>& v, std::uint32_t x) {
  put16(v, x & 0xFFFF);
  put16(v, x >> 16);
}

// A .cur with one 4 x 4, 24-bit image and its AND mask; hotspot (1, 2).
std::vector<unsigned char> make_cur() {
  std::vector<unsigned char> v;
  put16(v, 0);
  put16(v, 2);
  put16(v, 1);
  // Header 40, colour rows 4 * 12 and mask rows 4 * 4 make 104 bytes. A 24-bit row of four pixels
  // is already a multiple of four; a mask row needs one byte and is padded to four.
  std::uint32_t image_bytes = 40 + 4 * 12 + 4 * 4;
  v.insert(v.end(), {4, 4, 0, 0});
  put16(v, 1);
  put16(v, 2);
  put32(v, image_bytes);
  // The image starts right after the 6-byte file header and one 16-byte directory entry. The
  // offsets the parsing test patches depend on this layout.
  put32(v, 22);
  put32(v, 40);
  put32(v, 4);
  put32(v, 8);  // colour rows and mask rows
  put16(v, 1);
  put16(v, 24);
  for (int i = 0; i < 6; ++i) put32(v, 0);
  for (int i = 0; i < 4 * 12; ++i) v.push_back(0x80);
  for (int row = 0; row < 4; ++row) put32(v, row == 0 ? 0x80 : 0);  // bottom row, first pixel transparent
  return v;
}

TEST_F(CursorScreenTest, CurFilesAreParsedAndBadOnesRejected) {
  auto cur = make_cur();
  HCURSOR c = paint::cursor_from_cur_bytes(cur.data(), cur.size());
  ASSERT_NE(c, nullptr);
  int hx, hy, w, h;
  ASSERT_TRUE(paint::cursor_info(c, &hx, &hy, &w, &h));
  EXPECT_EQ(hx, 1);
  EXPECT_EQ(hy, 2);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 4);
  EXPECT_TRUE(DestroyCursor(c));
  // Each row changes one byte of a good file. Offset 18 is the low byte of the image offset: 22
  // becomes 255, beyond the 126 bytes of the file. Offset 30 is the doubled height, where 7 cannot
  // be split into equal colour and mask halves.
  struct bad {
    const char* why;
    std::size_t offset;
    unsigned char value;
  } rows[] = {{"icon, not cursor", 2, 1}, {"image offset past the end", 18, 0xFF}, {"odd height", 30, 7},
              {"16 bits", 36, 16}};
  for (const bad& b : rows) {
    auto broken = cur;
    broken[b.offset] = b.value;
    EXPECT_EQ(paint::cursor_from_cur_bytes(broken.data(), broken.size()), nullptr) << b.why;
  }
  EXPECT_EQ(paint::cursor_from_cur_bytes(cur.data(), 30), nullptr) << "truncated";
  EXPECT_EQ(LoadCursorFromFileA("/nonexistent/x.cur"), nullptr);
}

TEST_F(CursorScreenTest, OwnAndStandardCursors) {
  EXPECT_NE(LoadCursorA(nullptr, "LASSO_PLUS_CURSOR"), nullptr);
  for (const char* name : {"lasso_plus_cursor", "lasso_minus_cursor", "lasso_fill_plus_cursor", "lasso_fill_minus_cursor"})
    EXPECT_NE(LoadCursorA(nullptr, name), nullptr) << name;
  EXPECT_EQ(LoadCursorA(nullptr, "no_such_cursor"), nullptr);
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  EXPECT_EQ(arrow, LoadCursorA(nullptr, IDC_ARROW));
  HWND t = top(0, 0, 20, 20);
  paint::SetWindowCursor(t, arrow);
  EXPECT_EQ(paint::GetWindowCursor(t), arrow);
  paint::SetOverrideCursor(LoadCursorA(nullptr, IDC_WAIT));
  paint::SetOverrideCursor(nullptr);
}

TEST_F(CursorScreenTest, ScreenMetricsAndPointerFromTheHooks) {
  paint::scoped_test_hooks saved;
  paint::test_hooks().primary_screen = [] { return RECT{0, 0, 1920, 1080}; };
  paint::test_hooks().virtual_screen = [] { return RECT{-1280, 0, 1920, 1080}; };
  paint::test_hooks().cursor_pos = [] { return POINT{-5, 7}; };
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
  EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1280);
  // The virtual screen runs from -1280 to 1920, so its width is 3200, not its right edge.
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
  POINT p;
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(p.x, -5);
  EXPECT_EQ(p.y, 7);
  HMONITOR m = MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONEAREST);
  ASSERT_NE(m, nullptr);
  MONITORINFO mi{sizeof mi, {}, {}, 0};
  ASSERT_TRUE(GetMonitorInfoA(m, &mi));
  EXPECT_EQ(mi.rcMonitor.right, 1920);
}

TEST_F(CursorScreenTest, RealScreenMetricsArePositive) {
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  EXPECT_GT(GetSystemMetrics(SM_CYVIRTUALSCREEN), 0);
  MONITORINFO mi{sizeof mi, {}, {}, 0};
  EXPECT_TRUE(GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONEAREST), &mi));
}

TEST_F(CursorScreenTest, ScreenPixelIsReadOrReportedMissingNeverBlack) {
  paint::scoped_test_hooks saved;
  BITMAPINFO bmi{};
  bmi.bmiHeader = BITMAPINFOHEADER{40, 1, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP one = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC mem = CreateCompatibleDC(nullptr);
  SelectObject(mem, one);
  // A colour other than black, so a failed transfer that cleared the bitmap would show.
  SetPixel(mem, 0, 0, RGB(1, 2, 3));
  HDC screen = GetWindowDC(nullptr);
  // Offscreen there is no screen to read: the transfer fails and leaves the
  // bitmap as it was.
  EXPECT_FALSE(BitBlt(mem, 0, 0, 1, 1, screen, 10, 10, SRCCOPY));
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(screen, 10, 10), CLR_INVALID);
  // The colour is made from the coordinates, so the result also proves that source position (10,
  // 20) reaches the hook.
  paint::test_hooks().screen_pixel = [](int x, int y, COLORREF* c) {
    *c = RGB(x, y, 200);
    return true;
  };
  EXPECT_TRUE(BitBlt(mem, 0, 0, 1, 1, screen, 10, 20, SRCCOPY));
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(10, 20, 200));
  ReleaseDC(nullptr, screen);
  // The DC goes first because the bitmap is still selected into it.
  DeleteDC(mem);
  DeleteObject(one);
}

}  // namespace
