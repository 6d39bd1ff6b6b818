// The view's blits as the redraw calls them (PicView::blit_picture and
// blit_work_surface): goldens on tiny pictures, then every resampling variant
// against a slow double-precision reference on random transforms, a buffer
// wider than any fixed accumulator, and absurd transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "base/services.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "platform/core/test_hooks.h"
#include "raster/bitmap/bitmap.h"
#include "raster/bitmap/bitmap_shift.h"
#include "picture/dib_cache.h"
#include "raster/surface/mask_summary.h"
#include "raster/surface/paper.h"
#include "raster/pixel_format.h"
#include "raster/tiles/services.h"
#include "view/pic_view.h"
#include "view/blit_kernels.h"
#include "view/selection_outline.h"

namespace paint {
namespace {

constexpr bool grey = pixel_format::colours == 1;
constexpr double pi = 3.141592653589793;

// Writes f(x, y, channel) into pixel (x, y) of a DIB; in the grey edition all
// three bytes take channel 0's value, as a grey picture's levels do.
template <class F>
void paint_dib(c_dib24_base& d, F f) {
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x) {
      uint8_t* p = d.get_ptr(x, y);
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(f(x, y, grey ? 0 : c));
    }
}

// A smooth picture: neighbouring pixels differ by a few levels only, so a
// sixteenth of a pixel of rounding moves a sample by at most one level.
int smooth(int x, int y, int c) {
  return int(127.5 + 60 * std::sin(x * 0.05 + c) + 60 * std::cos(y * 0.043 - 0.7 * c) + 7 * std::sin((x + y) * 0.11));
}

class ViewRender : public ::testing::Test {
protected:
  ViewRender() {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
  }
  // A picture of w × h whose canvas pixel (x, y) is f(x, y, channel), with a
  // view of cw × ch on it.
  template <class F>
  void make(int w, int h, int cw, int ch, F f) {
    view.reset();
    pic = std::make_unique<Pic>(get_tile_mgr(), w, h);
    // Composed once first, so that no view composes over the pixels set here.
    pic->compose_unwritten();
    paint_dib(*pic->flat_image, [&](int x, int y, int c) {
      return x >= 1 && y >= 1 && x <= w && y <= h ? f(x - 1, y - 1, c) : 117;
    });
    view = std::make_unique<PicView>(nullptr, nullptr, pic.get());
    view->set_client_size(cw, ch);
  }
  const uint8_t* out(int x, int y) { return view->render_buffer->get_ptr(x, y); }
  void expect_pixel(int x, int y, int b, int g, int r) {
    const uint8_t* p = out(x, y);
    EXPECT_EQ(p[0], b) << x << "," << y;
    EXPECT_EQ(p[1], g) << x << "," << y;
    EXPECT_EQ(p[2], r) << x << "," << y;
  }
  uint8_t& mask(int x, int y) { return pic->get_selection_mask()->bitmap->at(x + 1, y + 1); }

  scoped_test_hooks hooks;
  c_services services;
  std::unique_ptr<Pic> pic;
  std::unique_ptr<PicView> view;
};

// Canvas pixel (x, y) of the 7 × 5 fixture: distinct in every channel.
int fixture(int x, int y, int c) { return 10 + 30 * x + 5 * y + c; }

TEST_F(ViewRender, OneToOneCopies) {
  make(7, 5, 16, 16, fixture);
  // Scale 1 at 0°: canvas pixels one to one from offset (1, 1); beyond the
  // canvas (and its frame) 117.
  view->blit_picture(pic->flat_image, 0, 1.0, 0, 0, 0, 0, 16, 16, 1, nullptr, 4);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      if (x < 7 && y < 5)
        expect_pixel(x, y, fixture(x, y, 0), fixture(x, y, grey ? 0 : 1), fixture(x, y, grey ? 0 : 2));
      else
        expect_pixel(x, y, 117, 117, 117);
    }
  // The offset is floored: −2.5 starts three pixels left of the canvas. An
  // angle below π/512 still copies.
  view->blit_picture(pic->flat_image, 0.006, 1.0, -2.5, 1.75, 0, 0, 16, 16, 1, nullptr, 0);
  expect_pixel(2, 0, 117, 117, 117);
  EXPECT_EQ(out(3, 0)[0], fixture(0, 1, 0));
  // mirror_h: still 1:1, walking right to left.
  view->mirror_h = true;
  view->blit_picture(pic->flat_image, 0, 1.0, 6, 0, 0, 0, 16, 16, 1, nullptr, 0);
  for (int x = 0; x < 9; ++x) EXPECT_EQ(out(x, 2)[0], x < 7 ? fixture(6 - x, 2, 0) : 117) << x;
  view->mirror_h = false;

  // Scale 0.5 at 0°: the 1/2 level is copied unchanged.
  c_dib24& half = *pic->reduced_2->image;
  paint_dib(half, [](int x, int y, int c) { return (x * 37 + y * 11 + c * 5) & 255; });
  view->blit_picture(&half, 0, 1.0, 0, 0, 0, 0, 16, 16, 2, pic->flat_image, 4);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool in = x + 1 < half.width - 1 && y + 1 < half.height - 1;
      for (int c = 0; c < 3; ++c) ASSERT_EQ(out(x, y)[c], in ? half.get_ptr(x + 1, y + 1)[c] : 117) << x << "," << y;
    }
}

// The weights of a bilinear sample add up to 65025, so white reads 253, in
// one sample and in both supersampled forms alike.
TEST_F(ViewRender, WhiteReads253ThroughEveryInterpolation) {
  make(120, 120, 16, 16, [](int, int, int) { return 255; });
  c_dib24 quarter;
  ASSERT_TRUE(quarter.create(33, 33));
  paint_dib(quarter, [](int, int, int) { return 255; });
  const struct {
    const c_dib24_base* level;
    double step;
    const c_dib24_base* second;
    int mode;
  } rows[] = {
      {pic->flat_image, 0.8, nullptr, 0},        // bilinear
      {pic->flat_image, 1.3, pic->flat_image, 2},  // 2 × 2 in the same level
      {&quarter, 0.4, pic->flat_image, 4},       // 4 × 4 of a level four times finer
  };
  for (const auto& r : rows) {
    std::memset(view->render_buffer->bits, 0, size_t(view->render_buffer->stride) * 16);
    view->blit_picture(r.level, pi / 6, r.step, 20, 20, 0, 0, 16, 16, 1, r.second, r.mode);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(out(x, y)[1], 253) << r.mode << " " << x << "," << y;
  }
  // While interactive (or without antialias) the nearest sample copies 255.
  view->interactive = true;
  view->blit_picture(pic->flat_image, pi / 6, 0.8, 20, 20, 0, 0, 16, 16, 1, nullptr, 4);
  EXPECT_EQ(out(5, 5)[0], 255);
}

// A selection tool shows selected pixels halfway towards the tint colour:
// black under the default (200, 20, 30) with a mask of 255 → B 14, G 9, R 99.
TEST_F(ViewRender, SelectionTint) {
  make(7, 5, 16, 16, [](int, int, int) { return 0; });
  mask(2, 2) = 255;
  mask(4, 1) = 128;
  view->blit_picture(pic->flat_image, 0, 1.0, 0, 0, 0, 0, 16, 16, 1, nullptr, 0);
  expect_pixel(2, 2, 0, 0, 0);  // no selection tool: no tint
  view->set_tool_id(5);
  view->blit_picture(pic->flat_image, 0, 1.0, 0, 0, 0, 0, 16, 16, 1, nullptr, 0);
  expect_pixel(2, 2, 14, 9, 99);
  expect_pixel(4, 1, 30 * 128 / 512, 20 * 128 / 512, 200 * 128 / 512);
  expect_pixel(3, 2, 0, 0, 0);
  // The nearest sample tints the same way.
  view->interactive = true;
  view->blit_picture(pic->flat_image, 0.5, 0.999, 2.2, 2.2, 0, 0, 1, 1, 1, nullptr, 0);
  expect_pixel(0, 0, 14, 9, 99);

  // The interpolating variants weigh the halved mask like the sample:
  // (Σ w·127) >> 16 = 126 for a pixel deep inside the selection. The 4 × 4
  // pass samples the full image for a 1/4 level and reads the mask there.
  make(120, 120, 16, 16, [](int, int, int) { return 0; });
  view->set_tool_id(5);
  for (int y = 30; y < 90; ++y)
    for (int x = 30; x < 90; ++x) mask(x, y) = 255;
  c_dib24 quarter;
  ASSERT_TRUE(quarter.create(33, 33));
  paint_dib(quarter, [](int, int, int) { return 0; });
  const int tinted[3] = {30 * 126 / 256, 20 * 126 / 256, 200 * 126 / 256};  // 14, 9, 98
  view->blit_picture(&quarter, 0.5, 0.3, 13, 13, 0, 0, 16, 16, 4, pic->flat_image, 4);
  expect_pixel(8, 8, tinted[0], tinted[1], tinted[2]);
  view->blit_picture(pic->flat_image, 0.5, 1.2, 52, 52, 0, 0, 16, 16, 1, pic->flat_image, 2);
  expect_pixel(8, 8, tinted[0], tinted[1], tinted[2]);
  view->blit_picture(pic->flat_image, 0.5, 1.2, 52, 52, 0, 0, 16, 16, 1, nullptr, 0);
  expect_pixel(8, 8, tinted[0], tinted[1], tinted[2]);
  view->blit_picture(&quarter, 0.5, 0.3, 1, 1, 0, 0, 16, 16, 4, pic->flat_image, 4);
  expect_pixel(0, 0, 0, 0, 0);  // outside the selection
}

// The outline of a selection is its border pixels, white or black by
// (x + y + phase) & 4; the inside and the rest stay as rendered.
TEST_F(ViewRender, SelectionOutline) {
  make(7, 5, 16, 16, [](int, int, int) { return 90; });
  mask(3, 2) = 255;
  for (int phase : {0, 3}) {
    view->blit_picture(pic->flat_image, 0, 1.0, 0, 0, 0, 0, 16, 16, 1, nullptr, 0);
    draw_selection_outline(*view->render_buffer, *pic->flat_image, *pic->get_selection_mask(), 0, 0, 0, 0, 0, 16,
                           16, false, false, 1.0, phase);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        const int want = x == 3 && y == 2 ? (((x + y + phase) & 4) ? 255 : 0) : 90;
        ASSERT_EQ(out(x, y)[2], want) << phase << " " << x << "," << y;
      }
  }
  // A 3 × 3 selection: the ring of eight, the centre untouched; bytes below
  // 64 count as unselected.
  for (int y = 1; y <= 3; ++y)
    for (int x = 2; x <= 4; ++x) mask(x, y) = 64;
  mask(0, 0) = 63;
  view->blit_picture(pic->flat_image, 0, 1.0, 0, 0, 0, 0, 16, 16, 1, nullptr, 0);
  draw_selection_outline(*view->render_buffer, *pic->flat_image, *pic->get_selection_mask(), 0, 0, 0, 0, 0, 16, 16,
                         false, false, 1.0, 1);
  int drawn = 0;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) drawn += out(x, y)[0] != 90;
  EXPECT_EQ(drawn, 8);
  EXPECT_EQ(out(3, 2)[0], 90);
  // Magnified 4×, rotated and clipped by the buffer, a one-pixel selection
  // still outlines only window pixels whose position lies on it.
  draw_selection_outline(*view->render_buffer, *pic->flat_image, *pic->get_selection_mask(), 0.3, -1, -1, -8, -8,
                         40, 40, true, false, 4.0, 0);
}

// One outline call: a grid, the flattened image's size, the transform and the
// rectangle.
struct outline_case {
  const c_bitmap<unsigned char>* grid = nullptr;
  int flat_w = 0, flat_h = 0;
  double angle = 0, scale = 1, ox = 0, oy = 0;
  bool mh = false, mv = false;
  int x0 = 0, y0 = 0, w = 0, h = 0, phase = 0;
};

// Draws the case over a patterned buffer of the size given and checks every
// buffer pixel by the rule: each window pixel's position walked from its own
// start (no running sums), its four neighbours likewise. False (with a
// failure) at the first pixel that breaks it.
bool outline_follows_rule(const outline_case& k, int buffer_w, int buffer_h, const std::string& what) {
  c_dib24 buffer, before;
  if (!buffer.create(buffer_w, buffer_h) || !before.create(buffer_w, buffer_h)) {
    ADD_FAILURE() << "no buffer";
    return false;
  }
  c_bitmap_shift<unsigned char> mask(const_cast<c_bitmap<unsigned char>*>(k.grid), 0, 0, k.grid->width,
                                     k.grid->height, false);
  c_dib24_base flat;  // only its size is read
  flat.width = k.flat_w, flat.height = k.flat_h;
  for (int y = 0; y < buffer.height; ++y)
    for (int x = 0; x < buffer.width; ++x) std::memset(buffer.get_ptr(x, y), (x * 7 + y * 3) & 0x7f, 3);
  before.copy_rect(buffer, 0, 0, buffer.width, buffer.height);
  draw_selection_outline(buffer, flat, mask, k.angle, k.ox, k.oy, k.x0, k.y0, k.w, k.h, k.mh, k.mv, k.scale,
                         k.phase);

  const blit_walk walk = blit_steps(k.angle, 1.0, k.scale, k.mh, k.mv);
  const uint32_t sx0 = uint32_t(int32_t((k.ox + 1.0) * 65536)), sy0 = uint32_t(int32_t((k.oy + 1.0) * 65536));
  auto selected = [&](int64_t x, int64_t y) {
    const uint32_t dx = uint32_t(uint64_t(x - k.x0)), dy = uint32_t(uint64_t(y - k.y0));
    const int32_t sx = int32_t(sx0 + uint32_t(walk.dxx) * dx + uint32_t(walk.dyx) * dy);
    const int32_t sy = int32_t(sy0 + uint32_t(walk.dxy) * dx + uint32_t(walk.dyy) * dy);
    const int64_t i = sx >> 16, j = sy >> 16;
    return i >= 0 && j >= 0 && i < flat.width - 1 && j < flat.height - 1 && i < k.grid->width &&
           j < k.grid->height && k.grid->at(int(i), int(j)) >= 64;
  };
  for (int y = 0; y < buffer.height; ++y)
    for (int x = 0; x < buffer.width; ++x) {
      const bool inside = x >= k.x0 && y >= k.y0 && x < int64_t(k.x0) + k.w && y < int64_t(k.y0) + k.h;
      const bool edge = inside && selected(x, y) &&
                        !(selected(x - 1, y) && selected(x + 1, y) && selected(x, y - 1) && selected(x, y + 1));
      const uint8_t want = edge ? (((x + y + k.phase) & 4) ? 255 : 0) : before.get_ptr(x, y)[0];
      for (int c = 0; c < 3; ++c)
        if (buffer.get_ptr(x, y)[c] != want) {
          ADD_FAILURE() << what << " at " << x << "," << y;
          return false;
        }
    }
  return true;
}

// Random selections, transforms and rectangles, from one tile to a band
// wider and taller than the blocks the cells are read in, clipped by the
// buffer or not.
TEST(SelectionOutlineSeeded, EveryPixelFollowsTheRule) {
  std::mt19937 rng(4211);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  for (int round = 0; round < 60; ++round) {
    const int gw = 40 + int(rng() % 300), gh = 40 + int(rng() % 300);
    c_bitmap<unsigned char> grid(gw, gh, true);
    for (int k = 0; k < 12; ++k) {  // overlapping boxes of random levels
      const int x = int(rng() % gw), y = int(rng() % gh);
      grid.fill_rect(x, y, 1 + int(rng() % 80), 1 + int(rng() % 80), uint8_t(rng()));
    }
    outline_case k{&grid, gw - int(rng() % 20), gh - int(rng() % 20)};
    k.angle = round % 5 == 0 ? 0 : uni(-pi, pi), k.scale = std::exp(uni(std::log(0.1), std::log(6.0)));
    k.ox = uni(-30, gw), k.oy = uni(-30, gh);
    k.mh = rng() & 1, k.mv = rng() & 1;
    k.x0 = int(rng() % 300) - 40, k.y0 = int(rng() % 200) - 40;
    k.w = 1 + int(rng() % 280), k.h = 1 + int(rng() % 200), k.phase = int(rng() % 8);
    if (!outline_follows_rule(k, 260, 150, "round " + std::to_string(round))) break;
  }
}

// A rectangle over a grid of one level (a tile wholly inside or outside the
// selection) draws nothing, and one odd pixel anywhere under it, however
// close to the rectangle's mapped edge or corner, is still found: grids
// selected (255) or not (63) with one pixel of the other side, at zooms where
// a window pixel covers many grid pixels or a fraction of one, rotated and
// mirrored, and rectangles reaching past the grid or the flattened image.
TEST(SelectionOutlineSeeded, OneOddPixelUnderAnEvenRectangleIsFound) {
  std::mt19937 rng(77);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  for (int round = 0; round < 200; ++round) {
    const uint8_t level = round & 1 ? 255 : 63;
    c_bitmap<unsigned char> grid(300, 300, true);
    grid.fill_rect(0, 0, 300, 300, level);
    outline_case k{&grid, round % 3 ? 302 : 240, round % 3 ? 302 : 260};
    k.angle = round % 4 == 0 ? 0 : uni(-pi, pi), k.scale = std::exp(uni(std::log(0.06), std::log(8.0)));
    k.mh = rng() & 1, k.mv = rng() & 1;
    k.x0 = int(rng() % 40) - 10, k.y0 = int(rng() % 40) - 10, k.w = 1 + int(rng() % 64), k.h = 1 + int(rng() % 64);
    // The rectangle's centre on the grid's centre, off the grid now and then.
    const double reach = (round % 7 == 0 ? 200 : 20) / k.scale;
    k.ox = 150 - (k.x0 + k.w / 2.0) / k.scale + uni(-reach, reach);
    k.oy = 150 - (k.y0 + k.h / 2.0) / k.scale + uni(-reach, reach);
    k.phase = int(rng() % 8);
    // The odd pixel under one of the rectangle's corners or along an edge,
    // a pixel or two in or out.
    const blit_walk walk = blit_steps(k.angle, 1.0, k.scale, k.mh, k.mv);
    const double u = int(rng() % 2) * (k.w + 1) - 1 + (rng() % 3 ? 0 : uni(0, k.w));
    const double v = int(rng() % 2) * (k.h + 1) - 1 + (rng() % 3 ? 0 : uni(0, k.h));
    const double px = k.ox + 1 + (u * walk.dxx + v * walk.dyx) / 65536.0 + uni(-2, 2);
    const double py = k.oy + 1 + (u * walk.dxy + v * walk.dyy) / 65536.0 + uni(-2, 2);
    if (px >= 0 && py >= 0 && px < 300 && py < 300) grid.at(int(px), int(py)) = level == 255 ? 0 : 64;
    if (!outline_follows_rule(k, 90, 90, "round " + std::to_string(round))) break;
  }
}

// With the grid's summary the outline reads only the bytes of mixed blocks;
// it must draw what it draws without: grids of boxes of 0 and 255 (on the
// summary's block lines or across them) and of levels about 64, random
// transforms from far out to close up, rectangles from a few pixels to a
// band. A checksum of every output of both forms pins them.
TEST(SelectionOutlineSeeded, TheSummaryDrawsWhatTheBytesDraw) {
  std::mt19937 rng(5113);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  uint64_t sum = 1469598103934665603ull;
  int drawn = 0;
  for (int round = 0; round < 150; ++round) {
    const int gw = 40 + int(rng() % 500), gh = 40 + int(rng() % 400);
    c_bitmap<unsigned char> grid(gw, gh, true);
    for (int k = 0; k < 10; ++k) {
      int x = int(rng() % gw), y = int(rng() % gh), w = 1 + int(rng() % 200), h = 1 + int(rng() % 200);
      if (rng() & 1) x &= ~15, y &= ~15, w = (w + 15) & ~15, h = (h + 15) & ~15;
      const uint8_t levels[] = {0, 255, 255, 0, 63, 64, uint8_t(rng())};
      grid.fill_rect(x, y, w, h, levels[rng() % 7]);
    }
    c_mask_summary summary;
    summary.refresh(&grid);
    c_bitmap_shift<unsigned char> mask(&grid, 0, 0, gw, gh, false);
    c_dib24_base flat;  // only its size is read
    flat.width = gw + 2 - int(rng() % 4), flat.height = gh + 2 - int(rng() % 4);
    const double angle = round % 5 == 0 ? 0 : uni(-pi, pi), scale = std::exp(uni(std::log(0.05), std::log(6.0)));
    const bool mh = rng() & 1, mv = rng() & 1;
    const int x0 = int(rng() % 200) - 30, y0 = int(rng() % 120) - 30;
    const int w = 1 + int(rng() % (round % 3 ? 70 : 240)), h = 1 + int(rng() % (round % 3 ? 70 : 150));
    const double ox = uni(-20, gw) - (x0 + w / 2.0) / scale * 0.2, oy = uni(-20, gh) - (y0 + h / 2.0) / scale * 0.2;
    const int phase = int(rng() % 8);
    c_dib24 plain, fast;
    ASSERT_TRUE(plain.create(220, 140) && fast.create(220, 140));
    for (c_dib24* b : {&plain, &fast})
      for (int y = 0; y < b->height; ++y)
        for (int x = 0; x < b->width; ++x) std::memset(b->get_ptr(x, y), (x * 5 + y * 3) & 0x7f, 3);
    draw_selection_outline(plain, flat, mask, angle, ox, oy, x0, y0, w, h, mh, mv, scale, phase);
    draw_selection_outline(fast, flat, mask, angle, ox, oy, x0, y0, w, h, mh, mv, scale, phase, &summary);
    for (int y = 0; y < plain.height; ++y)
      for (int x = 0; x < plain.width; ++x) {
        const uint8_t* a = plain.get_ptr(x, y);
        const uint8_t* b = fast.get_ptr(x, y);
        ASSERT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) << "round " << round << " at " << x << "," << y;
        drawn += a[0] != ((x * 5 + y * 3) & 0x7f);
        for (int c = 0; c < 3; ++c) sum = (sum ^ a[c] ^ (uint64_t(b[c]) << 8)) * 1099511628211ull;
      }
  }
  EXPECT_GT(drawn, 1500);  // outlines were drawn, not only empty rectangles
  EXPECT_EQ(sum, 16563847501759826052u);
}

// The work surface is shown composited over white: nearest while
// interactive, bilinear otherwise; nothing is tinted.
TEST_F(ViewRender, WorkSurfaceOverWhite) {
  make(7, 5, 16, 16, [](int, int, int) { return 0; });
  be_bitmap& s = *pic->get_paper()->paper;
  for (int y = -1; y <= s.height; ++y)
    for (int x = -1; x <= s.width; ++x) s.at(x, y) = be_pixel{0, 0, 0, 0, 0, 0, 0, 0};  // transparent
  s.at(2, 1) = be_pixel{0xFFFF, 0x1000, 0x2000, 0x3000, 0, 0, 0, 0};
  s.at(3, 1) = be_pixel{0x8000, 0, 0, 0, 0, 0, 0, 0};
  view->set_tool_id(5);
  mask(2, 1) = 255;
  view->interactive = true;
  view->blit_work_surface(&s, 0, 1.0, 0, 0, 0, 0, 16, 16);
  expect_pixel(0, 0, 254, 254, 254);  // transparent: 255·255 >> 8
  expect_pixel(2, 1, 16 * 255 >> 8, grey ? 15 : 32 * 255 >> 8, grey ? 15 : 48 * 255 >> 8);  // word >> 8, opaque
  expect_pixel(3, 1, 126, 126, 126);  // half black over white: (255 − 128)·255 >> 8
  view->interactive = false;
  view->blit_work_surface(&s, 0.4, 0.7, 1, 0, 0, 0, 16, 16);
  EXPECT_EQ(out(15, 15)[0], 252);  // transparent: 254 in each neighbour, weighted by 65025
}

// --- the double-precision reference -------------------------------------------

// One bilinear sample of a level at a position in level pixels, with the
// weights of the view's table; outside the level (the kernels' test) the
// outside colour.
int ref_bilinear(const c_dib24_base& L, double px, double py, const int32_t* M, int c) {
  const double fi = std::floor(px), fj = std::floor(py);
  if (fi < 0 || fj < 0 || fi >= L.width - 1 || fj >= L.height - 1) return 117;
  const int i = int(fi), j = int(fj);
  const int fx = M[int((px - fi) * 256)], fy = M[int((py - fj) * 256)];
  auto v = [&](int x, int y) { return L.get_ptr(x, y)[grey ? 0 : c]; };
  return ((255 - fx) * (255 - fy) * v(i, j) + fx * (255 - fy) * v(i + 1, j) + (255 - fx) * fy * v(i, j + 1) +
          fx * fy * v(i + 1, j + 1)) >>
         16;
}

struct transform {
  double angle, step, ox, oy;
  bool mh, mv;
  // The exact position of window offset (u, v) from the rectangle's corner,
  // in units of (step / d).
  void at(double u, double v, double d, double& x, double& y) const {
    const double k = step / d;
    const double ax = std::cos(angle) * k * (mh ? -1 : 1), ay = std::sin(angle) * k * (mh ? -1 : 1);
    const double bx = std::cos(angle + pi / 2) * k * (mv ? -1 : 1), by = std::sin(angle + pi / 2) * k * (mv ? -1 : 1);
    x = u * ax + v * bx;
    y = u * ay + v * by;
  }
};

// The window pixel under the reference: bilinear, n × n supersampled (n
// sub-samples a pixel per axis in a level k times finer, steps divided by d,
// the grid centred on the pixel by c sub-steps), or the nearest source pixel.
int ref_pixel(const transform& t, int x, int y, const c_dib24_base& level, const c_dib24_base* second, int mode,
              const int32_t* M, int c) {
  if (mode == 0) {
    double dx, dy;
    t.at(x, y, 1, dx, dy);
    return ref_bilinear(level, t.ox + 0.5 * t.step + dx, t.oy + 0.5 * t.step + dy, M, c);
  }
  const int n = mode;
  const int k = mode == 4 ? 4 : second->width == level.width ? 1 : 2;
  const double d = k == 1 ? 2 : 1, cc = mode == 4 ? 1.5 : 0.5;
  const double sx = (t.ox + 0.5 / k) * k, sy = (t.oy + 0.5 / k) * k;
  int sum = 0;
  for (int r = 0; r < n; ++r)
    for (int q = 0; q < n; ++q) {
      double dx, dy;
      t.at(n * x + q - cc, n * y + r - cc, d, dx, dy);
      sum += ref_bilinear(*second, sx + dx, sy + dy, M, c);
    }
  return sum / (n * n);
}

// Within ±1 of the reference for the interpolating variants on random
// transforms; the nearest variant picks the reference's pixel wherever the
// exact position is more than 1/1000 pixel from a pixel edge.
TEST_F(ViewRender, VariantsAgreeWithTheReference) {
  make(300, 260, 16, 16, smooth);
  c_dib24 half, quarter;
  ASSERT_TRUE(half.create(300 / 2 + 3, 260 / 2 + 3));
  ASSERT_TRUE(quarter.create(300 / 4 + 3, 260 / 4 + 3));
  paint_dib(half, [](int x, int y, int c) { return smooth(2 * x, 2 * y, c); });
  paint_dib(quarter, [](int x, int y, int c) { return smooth(4 * x, 4 * y, c); });

  std::mt19937 rng(5103);
  std::uniform_real_distribution<double> u(0, 1);
  int worst = 0, near_edges = 0, nearest_checked = 0;
  for (int round = 0; round < 300; ++round) {
    transform t{u(rng) * 2 * pi, 0, 0, 0, bool(rng() & 1), bool(rng() & 1)};
    const int kind = round % 4;  // bilinear, 2 × 2 same level, 2 × 2 finer, 4 × 4
    const c_dib24_base* level = pic->flat_image;
    const c_dib24_base* second = nullptr;
    int mode = 0;
    if (kind == 0) t.step = 0.3 + u(rng) * 2.7;
    if (kind == 1) t.step = 0.6 + u(rng) * 1.4, second = pic->flat_image, mode = 2;
    if (kind == 2) level = &half, second = pic->flat_image, t.step = 0.3 + u(rng) * 0.5, mode = 2;
    if (kind == 3) level = &quarter, second = pic->flat_image, t.step = 0.1 + u(rng) * 0.4, mode = 4;
    // Well inside the level, so no sample is near its border.
    const double span = 30 * t.step;
    t.ox = span + u(rng) * (level->width - 2 * span - 2);
    t.oy = span + u(rng) * (level->height - 2 * span - 2);
    view->mirror_h = t.mh, view->mirror_v = t.mv;
    view->set_view(0, 0, 1.0 + 3 * u(rng), 0);  // the weight table of some zoom
    view->interactive = false;
    view->blit_picture(level, t.angle, t.step, t.ox, t.oy, 0, 0, 16, 16, 1, second, mode);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        for (int c = 0; c < 3; ++c) {
          const int want = ref_pixel(t, x, y, *level, second, mode, view->magnify_table, c);
          worst = std::max(worst, std::abs(out(x, y)[c] - want));
        }

    view->interactive = true;
    view->blit_picture(level, t.angle, t.step, t.ox, t.oy, 0, 0, 16, 16, 1, nullptr, 0);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        double dx, dy;
        t.at(x, y, 1, dx, dy);
        const double px = t.ox + 1 + dx, py = t.oy + 1 + dy;
        const double ex = px - std::floor(px), ey = py - std::floor(py);
        if (std::min({ex, 1 - ex, ey, 1 - ey}) <= 0.001) {
          ++near_edges;
          continue;
        }
        ++nearest_checked;
        const uint8_t* s = level->get_ptr(int(std::floor(px)), int(std::floor(py)));
        ASSERT_EQ(std::memcmp(out(x, y), s, 3), 0) << round << ": " << x << "," << y;
      }
  }
  EXPECT_LE(worst, 1);
  EXPECT_GT(nearest_checked, 100 * near_edges);
}

// Each supersampled blit keeps its own sums: a render buffer 12000 pixels wide
// renders as the reference says, within its bounds. At a quarter turn the
// 16.16 steps are exact, so nothing drifts along the 48000 sub-samples.
TEST_F(ViewRender, WideSupersampledRender) {
  const int W = 12000;
  pic = std::make_unique<Pic>(get_tile_mgr(), 1, 1);
  view = std::make_unique<PicView>(nullptr, nullptr, pic.get());
  view->set_client_size(W, 3);
  c_dib24 full, quarter;
  ASSERT_TRUE(full.create(100, W + 60));
  ASSERT_TRUE(quarter.create(28, (W + 60) / 4 + 3));
  paint_dib(full, smooth);
  paint_dib(quarter, [](int, int, int) { return 0; });  // only its size matters here
  const transform t{pi / 2, 0.25, 20.0, 2.0, false, false};
  view->blit_picture(&quarter, t.angle, t.step, t.ox, t.oy, 0, 0, W, 3, 4, &full, 4);
  int worst = 0;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < W; ++x)
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(out(x, y)[c] - ref_pixel(t, x, y, quarter, &full, 4, view->magnify_table, c)));
  EXPECT_LE(worst, 1);
}

// Scales and positions no setter would produce still render defined pixels
// (nothing for the sanitizers to report), and a buffer taller than 10000 rows
// only adds the debug line.
TEST_F(ViewRender, AbsurdTransformsRenderSomethingDefined) {
  make(20, 20, 16, 16, smooth);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (double scale : {1e-9, 1e9}) {
    view->scale = scale;  // past what set_scale keeps to
    view->build_magnify_table();
    const c_dpoint o = view->view_to_canvas(0, 0);
    for (int mode : {0, 2, 4})
      for (bool fast : {false, true}) {
        view->interactive = fast;
        view->blit_picture(pic->flat_image, 0.3, 1 / scale, o.x, o.y, -3, -3, 22, 22, 1, pic->flat_image, mode);
      }
  }
  int outside = 0;
  for (double step : {inf, -inf, nan, 1e30})
    for (double ox : {0.0, 1e12, -1e12, nan, inf})
      for (int mode : {0, 2, 4})
        for (bool fast : {false, true}) {
          view->interactive = fast;
          view->mirror_h = !view->mirror_h;
          view->blit_picture(pic->flat_image, 0.3, step, ox, ox, 0, 0, 16, 16, 1, pic->flat_image, mode);
          view->blit_work_surface(pic->get_paper()->paper, 0.3, step, ox, ox, 0, 0, 16, 16);
          outside += out(15, 15)[0] == 117;
        }
  EXPECT_GT(outside, 0);

  // The step of a window pixel is a billion source pixels: only the first
  // pixel of the walk lies on the picture.
  view->interactive = true;
  view->mirror_h = false;
  view->blit_picture(pic->flat_image, 0.0, 1e9, 0, 0, 0, 0, 4, 1, 1, nullptr, 0);
  EXPECT_EQ(out(0, 0)[0], pic->flat_image->get_ptr(1, 1)[0]);
  EXPECT_EQ(out(1, 0)[0], 117);

  // The resize redraws the window, whose tile rows the pool renders at once:
  // the sink hears from several threads.
  std::vector<std::string> log;
  std::mutex log_lock;
  test_hooks().debug_sink = [&](std::string_view s) {
    std::lock_guard<std::mutex> hold(log_lock);
    log.emplace_back(s);
  };
  view->set_client_size(2, 10001);
  view->blit_picture(pic->flat_image, 0, 1.0, 0, 0, 0, 10000, 2, 1, 1, nullptr, 0);
  test_hooks().debug_sink = nullptr;
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find("error"), std::string::npos);
  EXPECT_EQ(out(0, 10000)[0], pic->flat_image->get_ptr(1, 1)[0]);  // rendered all the same
}

}  // namespace
}  // namespace paint
