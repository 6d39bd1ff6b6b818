/*
 * Tests the bitmap classes by reading pixels and header fields back: row layout and stride,
 * flipping, colour changes, scrolling, clipped copies and drawing through memory device contexts.
 * An image comes either from create or from attach, which takes its size from a BITMAPINFO and
 * works on the memory it is given. Tests that move pixels first stamp them with paint_coords and
 * read them back through coords_at or get_ptr, so a stamp found elsewhere tells which source pixel
 * landed there. The tests share no state.
 */
#include "base/dib/dib.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/dib/dib_draw.h"
#include "platform/core/errors.h"

using namespace paint;

namespace {

// Marks every pixel with its own coordinates so moves can be traced.
void paint_coords(c_dib24_base& d) {
  // Needs a positive height, since a top-down image with a negative one would get no stamps.
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) {
      unsigned char* p = d.get_ptr(x, y);
      p[0] = uint8_t(x);
      p[1] = uint8_t(y);
      // The constant third byte tells a copied pixel from a black one even at (0, 0), where both
      // coordinate bytes are zero.
      p[2] = 100;
    }
}

std::pair<int, int> coords_at(const c_dib24_base& d, int x, int y) {
  const unsigned char* p = d.get_ptr(x, y);
  return {p[0], p[1]};
}

}  // namespace

TEST(Dib, CreateLaysOutBottomUpRows) {
  c_dib24 d;
  ASSERT_TRUE(d.create(3, 2));
  // Three pixels of 3 bytes make 9, rounded up to a multiple of 4.
  EXPECT_EQ(d.stride, 12);
  EXPECT_EQ(d.get_ptr(0, 0), d.bits + 12);  // the top row is stored last
  EXPECT_EQ(d.get_ptr(0, 1), d.bits);
  // One 12-byte row to skip, then two pixels of 3 bytes.
  EXPECT_EQ(d.get_ptr(2, 0), d.bits + 12 + 6);
  const BITMAPINFOHEADER& h = d.info->bmiHeader;
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 3);
  EXPECT_EQ(h.biHeight, 2);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biCompression, BI_RGB);
  EXPECT_THROW(d.create(3, 2), kv_error);  // a second creation
}

TEST(Dib, StridesAndFailedCreation) {
  struct stride_case {
    int bpp, width, stride;
  };
  for (auto c : {stride_case{3, 1, 4}, stride_case{4, 1, 4}, stride_case{1, 5, 8},
                 stride_case{3, 4, 12}, stride_case{3, 5, 16}, stride_case{4, 3, 12}}) {
    // Bit count stays zero here, so the stride has to follow from the pixel size of the attached
    // class: 5 pixels of 3 bytes make 15 and round up to 16, while 5 of one byte round up to 8.
    BITMAPINFO info{};
    info.bmiHeader.biWidth = c.width;
    info.bmiHeader.biHeight = 2;
    std::vector<uint8_t> pixels(64);
    if (c.bpp == 3) {
      c_dib24_base v;
      v.attach(&info, pixels.data());
      EXPECT_EQ(v.stride, c.stride);
    } else if (c.bpp == 4) {
      c_dib32b_base v;
      v.attach(&info, pixels.data());
      EXPECT_EQ(v.stride, c.stride);
    } else {
      c_dib8b_base v;
      v.attach(&info, pixels.data());
      EXPECT_EQ(v.stride, c.stride);
    }
  }
  // A refused creation returns false instead of throwing, and the object stays empty.
  c_dib24 empty;
  EXPECT_FALSE(empty.create(0, 0));
  EXPECT_EQ(empty.bits, nullptr);
  EXPECT_EQ(empty.width, 0);
  c_dib32b d32;
  ASSERT_TRUE(d32.create(2, 2));
  EXPECT_EQ(d32.info->bmiHeader.biBitCount, 32);
  EXPECT_EQ(d32.get_ptr(1, 0), d32.bits + 8 + 4);
}

TEST(Dib, FlipVerticalTurnsTopDownIntoBottomUp) {
  // An even and an odd height: with 5 rows the middle one stays where it is.
  for (int h : {4, 5}) {
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 1;
    // A negative height marks rows stored from the top down.
    info.bmiHeader.biHeight = -h;
    std::vector<uint8_t> mem(size_t(4 * h));
    // One pixel of 3 bytes pads to a 4-byte row, so row r starts at 4 * r.
    for (int r = 0; r < h; ++r) mem[size_t(4 * r)] = uint8_t(r);  // memory row r
    c_dib24_base v;
    v.attach(&info, mem.data());
    EXPECT_EQ(v.height, -h);
    v.flip_vertical();
    EXPECT_EQ(v.height, h);
    for (int r = 0; r < h; ++r) EXPECT_EQ(mem[size_t(4 * r)], h - 1 - r);
    // Top-down memory row 0 was the top row; after the flip get_ptr(0, 0) finds it.
    EXPECT_EQ(*v.get_ptr(0, 0), 0);
  }
}

TEST(Dib, FillAndReplaceColor) {
  c_dib24 d;
  ASSERT_TRUE(d.create(5, 3));
  // The arguments come as red, green, blue, while memory holds blue first.
  d.fill(10, 20, 30);
  EXPECT_EQ(d.get_ptr(4, 2)[0], 30);
  EXPECT_EQ(d.get_ptr(4, 2)[1], 20);
  EXPECT_EQ(d.get_ptr(4, 2)[2], 10);
  // Blue goes from 30 to 31, so this pixel no longer matches the colour to be replaced.
  d.get_ptr(1, 1)[0] = 31;
  // The new colour comes first and the old one second, both with red in the lowest byte.
  d.replace_color(0x00030201, 0x001E140A);  // r=0x0A g=0x14 b=0x1E
  EXPECT_EQ(d.get_ptr(0, 0)[0], 3);
  EXPECT_EQ(d.get_ptr(0, 0)[1], 2);
  EXPECT_EQ(d.get_ptr(0, 0)[2], 1);
  EXPECT_EQ(d.get_ptr(1, 1)[0], 31);  // not the old colour: kept
  EXPECT_EQ(d.get_ptr(1, 1)[2], 10);
}

TEST(Dib, ScrollMovesContentAndKeepsUncoveredStrips) {
  struct scroll_case {
    int dx, dy;
  };
  const int w = 6, h = 5;
  for (auto c : {scroll_case{0, 1}, scroll_case{0, -2}, scroll_case{2, 0}, scroll_case{-3, 0},
                 scroll_case{1, 1}, scroll_case{-1, -1}, scroll_case{2, -3}, scroll_case{w, 0},
                 scroll_case{0, -h}, scroll_case{0, 0}}) {
    c_dib24 d;
    ASSERT_TRUE(d.create(w, h));
    paint_coords(d);
    d.scroll(c.dx, c.dy);
    // A shift by the full width or height, or by nothing, must leave the image as it was.
    bool moves = std::abs(c.dx) < w && std::abs(c.dy) < h && (c.dx || c.dy);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The content now at (x, y) came from (x - dx, y - dy): after a scroll by (2, -3), pixel
        // (2, 0) shows the stamp (0, 3).
        int sx = x - c.dx, sy = y - c.dy;
        bool covered = moves && sx >= 0 && sx < w && sy >= 0 && sy < h;
        auto expected = covered ? std::make_pair(sx, sy) : std::make_pair(x, y);
        // Uncovered pixels keep what they had, which for a strip only moved
        // along one axis is still the pixel's own coordinates.
        if (covered || !moves) {
          EXPECT_EQ(coords_at(d, x, y), expected) << c.dx << "," << c.dy;
        }
      }
  }
  c_dib24 d;
  ASSERT_TRUE(d.create(4, 3));
  paint_coords(d);
  d.scroll(0, 1);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(coords_at(d, x, 0), std::make_pair(x, 0));  // row 0 kept
}

TEST(Dib, CopyRectClipsToBothImages) {
  c_dib24 src, dst;
  ASSERT_TRUE(src.create(4, 4));
  ASSERT_TRUE(dst.create(6, 3));
  paint_coords(src);
  dst.fill(0, 0, 0);
  dst.copy_rect(src, -10, 0, 5, 3);  // entirely left of the image
  EXPECT_EQ(coords_at(dst, 0, 0), std::make_pair(0, 0));
  EXPECT_EQ(dst.get_ptr(0, 0)[2], 0);
  // The rectangle has the same position in both images. The source ends at x = 4 and the
  // destination at y = 3, so 2 x 2 pixels remain of the 10 x 10 asked for.
  dst.copy_rect(src, 2, 1, 10, 10);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) {
      bool in = x >= 2 && x < 4 && y >= 1 && y < 3;
      EXPECT_EQ(dst.get_ptr(x, y)[2], in ? 100 : 0) << x << "," << y;
      if (in) {
        EXPECT_EQ(coords_at(dst, x, y), std::make_pair(x, y));
      }
    }
}

TEST(DibDraw, BlitsBetweenDibsThroughMemoryDcs) {
  c_dib24 src;
  ASSERT_TRUE(src.create(4, 3));
  paint_coords(src);
  c_dib32b target;
  ASSERT_TRUE(target.create(8, 8));
  HDC dc = CreateCompatibleDC(nullptr);
  // The former object is kept so that it can be selected back before the context is deleted.
  HGDIOBJ old = SelectObject(dc, target.handle());

  blit_dib(dc, &src, 3, 2);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const unsigned char* p = target.get_ptr(3 + x, 2 + y);
      EXPECT_EQ(p[0], x);
      EXPECT_EQ(p[1], y);
      EXPECT_EQ(p[2], 100);
      // The 24-bit source has no fourth byte, and the blit leaves zero there.
      EXPECT_EQ(p[3], 0);
    }
  EXPECT_EQ(target.get_ptr(2, 2)[2], 0);  // outside the blit

  // Clipped at the target's edge, from a source offset.
  draw_dib(dc, 6, 7, 4, 3, &src, 1, 1);
  // Target (6, 7) takes source (1, 1), and just 2 x 1 pixels fit before the right and bottom
  // edges.
  EXPECT_EQ(target.get_ptr(6, 7)[0], 1);
  EXPECT_EQ(target.get_ptr(7, 7)[0], 2);
  EXPECT_EQ(target.get_ptr(7, 7)[1], 1);

  // Doubling: each source pixel covers 2 x 2 destination pixels.
  stretch_dib(dc, 0, 0, 8, 6, 0, 0, 4, 3, &src);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(target.get_ptr(x, y)[0], x / 2);
      EXPECT_EQ(target.get_ptr(x, y)[1], y / 2);
    }

  // blit_dib_rect copies from the same place of the DIB.
  c_dib24 back;
  ASSERT_TRUE(back.create(8, 8));
  back.fill(1, 2, 3);
  blit_dib_rect(dc, 1, 1, 2, 2, &back);
  // Blue is stored first, so fill(1, 2, 3) shows as 3. The neighbours checked next still hold the
  // stretched picture, such as 3 / 2 = 1 at (3, 3).
  EXPECT_EQ(target.get_ptr(1, 1)[0], 3);
  EXPECT_EQ(target.get_ptr(0, 0)[0], 0);
  EXPECT_EQ(target.get_ptr(3, 3)[0], 1);

  blit_dib(dc, nullptr, 0, 0);  // no DIB: nothing
  // SelectObject returns what was selected before, which shows that the drawing calls left the
  // target in place.
  EXPECT_EQ(SelectObject(dc, old), target.handle());
  DeleteDC(dc);

  RECT r;
  // The first four numbers are edges, not a size: right becomes 3 + 10 and bottom 4 + 20.
  make_offset_rect(r, 1, 2, 3, 4, 10, 20);
  EXPECT_EQ(r.left, 11);
  EXPECT_EQ(r.top, 22);
  EXPECT_EQ(r.right, 13);
  EXPECT_EQ(r.bottom, 24);
}
