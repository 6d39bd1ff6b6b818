// The scanline flood fill on small drawn fixtures ('#' a wall, '.' open, 'S'
// the seed, '@' a seed on a wall), through the byte source, and the bounds of the 16-bit source.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "brush/fill/seed_fill.h"
#include "platform/core/errors.h"

using namespace paint;

namespace {

struct fixture {
  std::unique_ptr<c_bitmap<unsigned char>> walls, out;
  int sx = -1, sy = -1;
};

fixture make(const std::vector<std::string>& rows) {
  fixture f;
  const int h = int(rows.size()), w = int(rows[0].size());
  f.walls = std::make_unique<c_bitmap<unsigned char>>(w, h);
  f.out = std::make_unique<c_bitmap<unsigned char>>(w, h);
  f.out->fill_rect(0, 0, w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      f.walls->at(x, y) = rows[y][x] == '#' || rows[y][x] == '@' ? 255 : 0;
      if (rows[y][x] == 'S' || rows[y][x] == '@') f.sx = x, f.sy = y;
    }
  return f;
}

// The output drawn as the fixture: '*' filled, '#' wall, '.' open and unfilled.
std::vector<std::string> picture(const fixture& f) {
  std::vector<std::string> rows;
  for (int y = 0; y < f.out->height; ++y) {
    std::string r;
    for (int x = 0; x < f.out->width; ++x)
      r += f.out->at(x, y) ? '*' : f.walls->at(x, y) ? '#' : '.';
    rows.push_back(r);
  }
  return rows;
}

c_seed_fill_options run_byte(fixture& f, bool use_size = false, int size = 1,
                             bool contiguous = true) {
  c_fill_wait wait;
  c_src_bitmap_byte src{f.walls.get(), f.walls->width, f.walls->height};
  bound_check_bitmap check;
  c_fill_bitmap_obj obj{f.out.get()};
  c_seed_fill_options o;
  o.use_size = use_size;
  o.size = size;
  o.contiguous = contiguous;
  seed_fill_bitmap_byte(wait, src, check, obj, f.sx, f.sy, src.width, src.height, o);
  return o;
}

struct connectivity_case {
  const char* name;
  std::vector<std::string> in, want;
  int box[4];  // filled box left, right, top, bottom
};

TEST(SeedFill, ConnectivityTable) {
  const connectivity_case cases[] = {
      {"a one-pixel gap lets the fill through",
       {"..#...",
        "S.#...",
        "..#...",
        "......",
        "..#..."},
       {"**#***",
        "**#***",
        "**#***",
        "******",
        "**#***"},
       {0, 6, 0, 5}},
      {"a diagonal contact does not",
       {"S.#...",
        "..#...",
        "###...",
        "...#..",
        "......"},
       {"**#...",
        "**#...",
        "###...",
        "...#..",
        "......"},
       {0, 2, 0, 2}},
      {"a closed ring keeps its inside and outside apart",
       {"......",
        ".####.",
        ".#S.#.",
        ".####.",
        "......"},
       {"......",
        ".####.",
        ".#**#.",
        ".####.",
        "......"},
       {2, 4, 2, 3}},
      {"a seed on a wall takes the run left of it",
       {"......",
        "##..@#",
        "......"},
       {"******",
        "##**##",
        "******"},
       {0, 6, 0, 3}},
      {"spans that reach back up into a U are followed",
       {"S#...#",
        ".#.#.#",
        ".#.#.#",
        "...#..",
        "####.."},
       {"*#***#",
        "*#*#*#",
        "*#*#*#",
        "***#**",
        "####**"},
       {0, 6, 0, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixture f = make(c.in);
    c_seed_fill_options o = run_byte(f);
    EXPECT_EQ(picture(f), c.want);
    EXPECT_EQ((std::vector<int>{o.result_left, o.result_right, o.result_top, o.result_bottom}),
              (std::vector<int>{c.box[0], c.box[1], c.box[2], c.box[3]}));
  }
}

TEST(SeedFill, SquareLimitAndNonContiguousMode) {
  std::vector<std::string> rows(40, std::string(40, '.'));
  rows[20][20] = 'S';
  rows[5][5] = '#';
  {
    fixture f = make(rows);
    c_seed_fill_options o = run_byte(f, true, 10);
    // [10, 30) × [10, 30): the 20 × 20 square around the seed, nothing outside.
    EXPECT_EQ((std::vector<int>{o.result_left, o.result_right, o.result_top, o.result_bottom}),
              (std::vector<int>{10, 30, 10, 30}));
    int filled = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        if (f.out->at(x, y)) {
          ++filled;
          EXPECT_TRUE(x >= 10 && x < 30 && y >= 10 && y < 30) << x << "," << y;
        }
    EXPECT_EQ(filled, 400);
  }
  {
    // Non-contiguous: an unconnected pocket inside the limit is filled too and
    // the filled box is the limit box, even with the seed near the picture edge.
    std::vector<std::string> r2 = {"S.#...",
                                   "..#.#.",
                                   "###.#.",
                                   "....#.",
                                   "####.."};
    fixture f = make(r2);
    c_seed_fill_options o = run_byte(f, true, 3, false);
    EXPECT_EQ(picture(f), (std::vector<std::string>{"**#...",
                                                    "**#.#.",
                                                    "###.#.",
                                                    "....#.",
                                                    "####.."}));
    EXPECT_EQ((std::vector<int>{o.result_left, o.result_right, o.result_top, o.result_bottom}),
              (std::vector<int>{0, 3, 0, 3}));
    fixture g = make(r2);
    o = run_byte(g, false, 1, false);
    EXPECT_EQ(picture(g), (std::vector<std::string>{"**#***",
                                                    "**#*#*",
                                                    "###*#*",
                                                    "****#*",
                                                    "####**"}));
    EXPECT_EQ((std::vector<int>{o.result_left, o.result_right, o.result_top, o.result_bottom}),
              (std::vector<int>{0, 6, 0, 5}));
  }
}

// A comb of 12000 teeth seeded in its back: the back's span pushes one span a
// tooth, more than the stack's first 10000 entries; every open pixel must
// still be filled.
TEST(SeedFill, StackGrowsAndTheFillCompletes) {
  const int w = 24001, h = 4;
  std::vector<std::string> rows(h, std::string(w, '.'));
  for (int x = 1; x < w; x += 2)
    for (int y = 0; y < h - 1; ++y) rows[y][x] = '#';
  fixture f = make(rows);
  c_fill_wait wait;
  c_src_bitmap_byte src{f.walls.get(), w, h};
  bound_check_bitmap check;
  c_fill_bitmap_obj obj{f.out.get()};
  c_seed_fill<c_src_bitmap_byte, bound_check_bitmap, c_fill_bitmap_obj> fill(&src, &check, &obj,
                                                                             w, h);
  fill.run(wait, 0, h - 1, false, 1, true);
  EXPECT_GT(fill.stack.capacity, seed_fill_stack::initial_capacity);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(f.out->at(x, y) != 0, f.walls->at(x, y) == 0) << x << "," << y;
}

// A stack that cannot grow throws instead of dropping the span.
TEST(SeedFill, StackThatCannotGrowThrows) {
  seed_fill_stack s;
  ASSERT_EQ(s.capacity, seed_fill_stack::initial_capacity);
  for (int i = 0; i < 3; ++i) s.push(i, i + 1, i);
  const int32_t keep = s.capacity;
  s.capacity = s.top = INT32_MAX / 2 + 1;  // doubling would leave the int range
  EXPECT_THROW(s.push(0, 1, 0), kv_bad_alloc);
  s.capacity = keep;
  s.top = 3;
  EXPECT_EQ(s.pop().row, 2);
}

TEST(SeedFill, ColorBoundsAndTransparentSeed) {
  // Tolerance 0 takes only the exact colour; an opaque seed never takes a
  // transparent pixel; a transparent seed takes every pixel whose alpha is at
  // most tolerance × 256, whatever its colour.
  be_bitmap bm(5, 1);
  const be_pixel px[5] = {{65280, 100 * 256, 50 * 256, 10 * 256, 0, 0, 0, 0},
                          {65280, 100 * 256, 50 * 256, 10 * 256, 0, 0, 0, 0},
                          {65280, 101 * 256, 50 * 256, 10 * 256, 0, 0, 0, 0},
                          {0, 100 * 256, 50 * 256, 10 * 256, 0, 0, 0, 0},
                          {5 * 256, 255 * 256, 0, 255 * 256, 0, 0, 0, 0}};
  for (int x = 0; x < 5; ++x) bm.at(x, 0) = px[x];
  c_src_color_bitmap src{&bm, 5, 1};
  auto run = [&](uint32_t seed, int tol, int x) {
    c_bitmap<unsigned char> out(5, 1);
    out.fill_rect(0, 0, 5, 1, 0);
    c_fill_bitmap_obj obj{&out};
    auto check = make_color_bounds(color_to_rgba16(seed), tol);
    c_fill_wait wait;
    c_seed_fill_options o;
    seed_fill_bitmap_color(wait, src, check, obj, x, 0, 5, 1, o);
    std::string s;
    for (int i = 0; i < 5; ++i) s += out.at(i, 0) ? '*' : '.';
    return s;
  };
  const uint32_t seed = 0xFF000000u | (100u << 16) | (50u << 8) | 10u;  // 0xAABBGGRR
  EXPECT_EQ(run(seed, 0, 0), "**...");
  EXPECT_EQ(run(seed, 1, 0), "***..");
  EXPECT_EQ(run(seed, 255, 0), "***..");  // alpha 0 is never taken: a wall
  EXPECT_EQ(run(0x00000000u, 0, 3), "...*.");
  EXPECT_EQ(run(0x00FFFFFFu, 5, 3), "...**");
  EXPECT_EQ(run(0x00FFFFFFu, 4, 3), "...*.");

  auto b = make_color_bounds(color_to_rgba16(seed), 0);
  EXPECT_EQ(b.a_low, 65280);
  EXPECT_EQ(b.r_low, 10 * 256);
  auto t = make_color_bounds(color_to_rgba16(0x0000FF00u), 2);
  EXPECT_EQ(t.r_high, INT32_MAX);
  EXPECT_EQ(t.a_low, 0);
  EXPECT_EQ(t.a_high, 512);
  auto d = make_dib24_bounds(0x00FF0A05u, 10);  // B 255, G 10, R 5
  EXPECT_EQ((std::vector<int>{d.b_low, d.b_high, d.g_low, d.g_high, d.r_low, d.r_high}),
            (std::vector<int>{245, 255, 0, 20, 0, 15}));
}

}  // namespace
