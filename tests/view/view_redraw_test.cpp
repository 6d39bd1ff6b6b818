// The progressive redraw without a window: the tile states through fast and
// antialiased passes under an injected clock, with and without the pool;
// change detection through the picture's tile counters; the idle scan's
// budget and resumption; the overlay plotters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "base/settings/param_registry.h"
#include "base/services.h"
#include "base/task_mgr.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "platform/core/test_hooks.h"
#include "raster/bitmap/bitmap.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/surface/paper.h"
#include "picture/dib_cache.h"
#include "raster/tiles/services.h"
#include "view/pic_view.h"

namespace paint {
namespace {

constexpr double pi = 3.141592653589793;

// Records every render: the screen tile it covered and whether it was
// antialiased. Renders run on pool workers, hence the lock.
struct counting_view : PicView {
  explicit counting_view(CPicture* p) : PicView(nullptr, nullptr, p) {}
  void render_rect(double x, double y, int w, int h, bool aa) override {
    {
      std::lock_guard<std::mutex> hold(lock);
      renders.emplace_back(int(x) / 64, int(y) / 64, aa);
      threads.insert(std::this_thread::get_id());
    }
    PicView::render_rect(x, y, w, h, aa);
  }
  void on_overlay(c_dib24*) override { ++overlay_passes; }
  std::vector<std::tuple<int, int, bool>> take() {
    std::lock_guard<std::mutex> hold(lock);
    auto r = std::move(renders);
    renders.clear();
    std::sort(r.begin(), r.end());
    return r;
  }
  std::set<std::pair<int, int>> rendered_tiles() {
    std::set<std::pair<int, int>> s;
    for (auto& [c, r, aa] : take()) s.insert({c, r});
    return s;
  }
  std::mutex lock;
  std::vector<std::tuple<int, int, bool>> renders;
  std::set<std::thread::id> threads;  // every thread that rendered
  int overlay_passes = 0;
};

class ViewRedraw : public ::testing::Test {
protected:
  ViewRedraw() {
    test_hooks().clock = [this] { return now; };
    start_services();
  }
  // The pool reads the processor count once per services object, so a test
  // that changes the count starts the services again (the picture and view,
  // which use them, go first).
  void start_services() {
    view.reset();
    pic.reset();
    services.reset();
    services = std::make_unique<c_services>();
    add_raster_services(*services);
    services->add(std::make_unique<c_mode_flags>());
    services->add(std::make_unique<c_param_registry>());
  }
  void make(int w, int h, int cw, int ch) {
    view.reset();
    pic = std::make_unique<Pic>(get_tile_mgr(), w, h);
    view = std::make_unique<counting_view>(pic.get());
    view->set_client_size(cw, ch);
    // Start from a composed picture whose counters the view has seen.
    for (int r = 0; r < pic->tile_rows; ++r)
      for (int c = 0; c < pic->tile_cols; ++c) pic->recompose_tile(c, r, 0xFF);
    view->update_changed_tiles();
    view->take();
  }
  int count(uint8_t screen_tile::*field) {
    int n = 0;
    for (const screen_tile& t : view->screen_tiles) n += t.*field;
    return n;
  }
  void bump(int c, int r) { ++pic->get_tile_info(c, r)->composite_counter; }

  scoped_test_hooks hooks;
  uint32_t now = 100000;
  std::unique_ptr<c_services> services;
  std::unique_ptr<Pic> pic;
  std::unique_ptr<counting_view> view;
};

// marked → fast render → presented with antialias pending → antialiased
// render in an idle pass half a second after the zoom → presented. The same
// tiles and states on one processor, where everything runs inline.
TEST_F(ViewRedraw, TileStatesThroughFastAndAntialiasedPasses) {
  for (int processors : {4, 1}) {
    SCOPED_TRACE(processors);
    test_hooks().processor_count = processors;
    start_services();
    ASSERT_EQ(get_task_mgr("view_update2") != nullptr, processors > 1);
    make(300, 200, 256, 192);  // 4 × 3 screen tiles
    const int tiles = 12;

    view->set_view(150, 100, 0.7, 0.3);  // a zoom step: the fast pass only
    auto r = view->take();
    ASSERT_EQ(int(r.size()), tiles);
    EXPECT_TRUE(std::none_of(r.begin(), r.end(), [](auto& t) { return std::get<2>(t); }));
    EXPECT_EQ(count(&screen_tile::antialias_pending), tiles);
    EXPECT_EQ(count(&screen_tile::needs_render) + count(&screen_tile::needs_present) + count(&screen_tile::rendered), 0);

    // Too soon after the zoom: the idle pass antialiases nothing.
    now += 499;
    int budget = 50;
    bool done = true;
    view->idle(&budget, &done);
    EXPECT_TRUE(view->take().empty());
    EXPECT_EQ(count(&screen_tile::antialias_pending), tiles);

    // Paint requests and picture updates use budget 0: never antialiased.
    now += 1;
    view->redraw_whole(0);
    EXPECT_TRUE(view->take().empty());
    view->mark_rect_dirty(70, 70, 10, 10);
    view->redraw_whole(0);
    EXPECT_EQ(view->take(), (std::vector<std::tuple<int, int, bool>>{{1, 1, false}}));
    EXPECT_EQ(count(&screen_tile::antialias_pending), tiles);

    // Half a second on, with budget left: every tile again, antialiased.
    budget = 50;
    view->idle(&budget, &done);
    r = view->take();
    ASSERT_EQ(int(r.size()), tiles);
    EXPECT_TRUE(std::all_of(r.begin(), r.end(), [](auto& t) { return std::get<2>(t); }));
    EXPECT_EQ(count(&screen_tile::antialias_pending), 0);
    EXPECT_TRUE(view->is_clean());

    // HQ B off: no antialiased pass at all.
    view->high_quality_b = false;
    view->invalidate_all_tiles();
    budget = 50;
    view->idle(&budget, &done);
    EXPECT_EQ(int(view->take().size()), tiles);
    EXPECT_EQ(count(&screen_tile::antialias_pending), tiles);

    // Without a pool every render ran inline, on this thread.
    if (processors == 1) {
      EXPECT_EQ(view->threads, (std::set<std::thread::id>{std::this_thread::get_id()}));
    }
  }
}

// The window's pixels and tile states after each pass, for comparing runs.
struct pass_result {
  std::vector<uint8_t> render, composition, states;
  bool operator==(const pass_result&) const = default;
};

// The pool changes nothing a pass leaves behind: a painted, selected picture
// on a view at 0.33 and 30° through a fast pass, an antialiased pass, one
// whose budget runs out part way, and a pass that renders one tile while
// others of its row and of a row that renders nothing are only presented. Each pass leaves the composition buffer
// equal to the render buffer (there are no overlays), which also shows that
// no render wrote into a tile already copied.
TEST_F(ViewRedraw, PoolPassesMatchOneThreadByteForByte) {
  auto snapshot = [this] {
    pass_result r;
    for (const c_dib24* b : {view->render_buffer.get(), view->composition_buffer.get()}) {
      std::vector<uint8_t>& out = b == view->render_buffer.get() ? r.render : r.composition;
      for (int y = 0; y < b->height; ++y) out.insert(out.end(), b->get_ptr(0, y), b->get_ptr(0, y) + 3 * b->width);
    }
    for (const screen_tile& t : view->screen_tiles)
      r.states.insert(r.states.end(), {t.needs_render, t.needs_present, t.antialias_pending, t.rendered});
    return r;
  };
  auto run = [&](int processors) {
    test_hooks().processor_count = processors;
    start_services();
    EXPECT_EQ(get_task_mgr("view_update2") != nullptr, processors > 1);
    make(900, 700, 330, 270);  // 6 × 5 screen tiles, the last ones partly outside
    std::mt19937 rng(31);
    for (int y = 0; y < pic->height; ++y) {
      uint8_t* p = pic->flat_image->get_ptr(1, y + 1);
      for (int x = 0; x < 3 * pic->width; ++x) p[x] = uint8_t(rng() >> 24);
    }
    for (int i = 0; i < pic->tile_rows * pic->tile_cols; ++i) {
      pic->reduced_2->update_tile(i % pic->tile_cols, i / pic->tile_cols);
      pic->reduced_4->update_tile(i % pic->tile_cols, i / pic->tile_cols);
      pic->reduced_8->update_tile(i % pic->tile_cols, i / pic->tile_cols);
    }
    // A round selection: its outline crosses tiles at every angle.
    for (int y = 100; y < 600; ++y)
      for (int x = 200; x < 700; ++x)
        if ((x - 450) * (x - 450) + (y - 350) * (y - 350) < 240 * 240) pic->get_selection_mask()->bitmap->at(x + 1, y + 1) = 255;
    pic->get_paper()->mask_changed(200, 100, 500, 500);
    pic->has_selection = 1;

    std::vector<pass_result> passes;
    view->set_view(450.37, 350.21, 0.33, 30 * pi / 180);  // the fast pass
    passes.push_back(snapshot());
    now += 1000;
    int budget = 1 << 20;
    bool done = true;
    view->idle(&budget, &done);  // antialiased, row by row
    passes.push_back(snapshot());
    // The budget runs out after three rows (the clock moves a millisecond a
    // read): those rows antialias, the others render fast.
    test_hooks().clock = [this] { return now++; };
    view->invalidate_all_tiles();
    view->redraw_whole(4);
    test_hooks().clock = [this] { return now; };
    passes.push_back(snapshot());
    for (int r = 0; r < view->tile_rows; ++r)
      EXPECT_EQ(view->screen_tiles[size_t(r) * view->tile_columns].antialias_pending, r >= 3) << r;
    // Tile (1, 1) renders; (4, 1) of its row and (2, 3) of a row that renders
    // nothing are only presented, over a composition buffer gone stale.
    view->composition_buffer->fill(1, 2, 3);
    view->mark_rect_dirty(70, 70, 10, 10);
    view->screen_tiles[1 * view->tile_columns + 4].needs_present = 1;
    view->screen_tiles[3 * view->tile_columns + 2].needs_present = 1;
    view->redraw_whole(0);
    passes.push_back(snapshot());
    // Those three tiles are copied again, and only they.
    auto copied = [this](int c, int r) {
      for (int y = 64 * r; y < 64 * r + 64; ++y)
        if (std::memcmp(view->composition_buffer->get_ptr(64 * c, y), view->render_buffer->get_ptr(64 * c, y), 64 * 3))
          return false;
      return true;
    };
    EXPECT_TRUE(copied(1, 1));
    EXPECT_TRUE(copied(4, 1));
    EXPECT_TRUE(copied(2, 3));
    EXPECT_FALSE(copied(2, 1));
    EXPECT_FALSE(copied(3, 3));
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(passes[i].composition == passes[i].render) << "pass " << i;
    return passes;
  };
  const std::vector<pass_result> inline_passes = run(1);
  for (int processors : {2, 8}) {
    SCOPED_TRACE(processors);
    const std::vector<pass_result> pooled = run(processors);
    ASSERT_EQ(pooled.size(), inline_passes.size());
    for (size_t i = 0; i < pooled.size(); ++i) EXPECT_TRUE(pooled[i] == inline_passes[i]) << "pass " << i;
  }
}

// Idle steps over a clean window render, copy and overlay nothing; a marked
// tile brings one pass that renders and copies that tile alone.
TEST_F(ViewRedraw, IdleStepsOverACleanWindowDoNoPass) {
  make(300, 200, 256, 192);
  now += 1000;
  int budget = 50;
  bool done = true;
  view->idle(&budget, &done);  // the antialiased pass
  ASSERT_TRUE(view->is_clean());
  view->take();
  const int overlays = view->overlay_passes;
  view->composition_buffer->fill(1, 2, 3);  // any copy would write over this
  const uint8_t filled = view->composition_buffer->get_ptr(0, 0)[0];
  for (int i = 0; i < 3; ++i) {
    budget = 50;
    view->idle(&budget, &done);
  }
  EXPECT_TRUE(view->take().empty());
  EXPECT_EQ(view->overlay_passes, overlays);
  EXPECT_EQ(view->composition_buffer->get_ptr(100, 100)[0], filled);

  view->mark_rect_dirty(70, 70, 10, 10);
  budget = 50;
  view->idle(&budget, &done);
  EXPECT_EQ(view->take(), (std::vector<std::tuple<int, int, bool>>{{1, 1, true}}));
  EXPECT_EQ(view->overlay_passes, overlays + 1);
  EXPECT_EQ(std::memcmp(view->composition_buffer->get_ptr(64, 100), view->render_buffer->get_ptr(64, 100), 64 * 3), 0);
  EXPECT_EQ(view->composition_buffer->get_ptr(140, 100)[0], filled);
}

// A new picture's images are written by each tile's first composition: the
// view composes the tiles under the window (and one around them) before it
// renders, so the first paint shows the white page, never fresh memory, and
// the tiles far from the window stay unwritten.
TEST_F(ViewRedraw, FirstPaintComposesTheTilesUnderTheWindow) {
  make(2000, 200, 256, 192);  // 32 × 4 tiles
  view->set_view(1000, 100, 1.0, 0);  // canvas x 872 … 1128: tiles 13 … 17
  view->redraw();
  for (int y : {0, 96, 191}) {
    const uint8_t* p = view->render_buffer->get_ptr(128, y);
    EXPECT_EQ(p[0] + p[1] + p[2], 3 * 255) << y;
  }
  for (int c = 12; c <= 18; ++c) EXPECT_TRUE(pic->get_tile_info(c, 1)->written) << c;
  EXPECT_FALSE(pic->get_tile_info(0, 0)->written);
  EXPECT_FALSE(pic->get_tile_info(31, 3)->written);
  EXPECT_GT(pic->unwritten_tiles.load(), 0);
}

// present_all re-copies the render buffer, redraws the overlays and presents,
// rendering nothing.
TEST_F(ViewRedraw, PresentAllCopiesWithoutRendering) {
  make(200, 200, 128, 128);
  view->redraw();
  view->take();
  view->composition_buffer->fill(1, 2, 3);
  auto* s = new SubPath;
  auto* a = new c_path_item;
  a->anchor = a->out_handle = a->in_handle = {100.5, 100.5};  // window (64.5, 64.5)
  auto* b = new c_path_item;
  b->anchor = b->out_handle = b->in_handle = {100.7, 100.6};
  s->items.push_back(a);
  s->items.push_back(b);
  view->add_overlay_sub_path(s);
  view->present_all();
  EXPECT_TRUE(view->take().empty());
  const uint8_t* o = view->composition_buffer->get_ptr(64, 64);
  EXPECT_EQ(o[2], 227);
  EXPECT_EQ(o[0], 0);
  EXPECT_EQ(std::memcmp(view->composition_buffer->get_ptr(0, 10), view->render_buffer->get_ptr(0, 10), 128 * 3), 0);
  EXPECT_EQ(count(&screen_tile::needs_present), 0);
}

// A changed canvas tile on a view rotated 30°: every screen tile that shows
// part of it is rendered again, and nothing beyond the box of those pixels.
TEST_F(ViewRedraw, ChangedCanvasTileMarksTheScreenTilesUnderIt) {
  make(640, 640, 300, 250);
  view->set_view(300, 280, 1.3, 30 * pi / 180);
  view->update_changed_tiles();
  view->take();
  for (auto [c, r] : {std::pair{4, 4}, {3, 5}, {6, 3}, {5, 5}}) {
    SCOPED_TRACE(testing::Message() << c << "," << r);
    bump(c, r);
    view->update_changed_tiles();
    const auto marked = view->rendered_tiles();
    std::set<std::pair<int, int>> under;
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    // Over a plane larger than the window: the tile's pixels beyond the
    // window still bound the box of marked tiles.
    for (int y = -300; y < 550; ++y)
      for (int x = -300; x < 600; ++x) {
        const c_dpoint p = view->view_to_canvas(x + 0.5, y + 0.5);
        if (int(std::floor(p.x / 64)) != c || int(std::floor(p.y / 64)) != r) continue;
        if (x >= 0 && y >= 0 && x < 300 && y < 250) under.insert({x / 64, y / 64});
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
    ASSERT_FALSE(under.empty());
    for (auto t : under) EXPECT_TRUE(marked.count(t)) << t.first << "," << t.second;
    for (auto [tc, tr] : marked) {
      EXPECT_GE(64 * tc + 63, x0 - 2);
      EXPECT_LE(64 * tc, x1 + 2);
      EXPECT_GE(64 * tr + 63, y0 - 2);
      EXPECT_LE(64 * tr, y1 + 2);
    }
  }
  // A canvas tile partly above the window marks row 0 and below only.
  view->set_view(100, 200, 1.0, 0);  // window = canvas + (50, −75)
  view->update_changed_tiles();
  view->take();
  bump(1, 1);  // window x 114 … 178, y −11 … 53
  view->update_changed_tiles();
  EXPECT_EQ(view->rendered_tiles(), (std::set<std::pair<int, int>>{{1, 0}, {2, 0}}));
}

// While another view runs an operation on the picture this view keeps its
// image; when its own operation ends it refreshes what changed at once.
TEST_F(ViewRedraw, OperationOwnerDecidesWhoPaints) {
  make(256, 256, 128, 128);
  view->redraw();
  view->take();
  int other = 0;
  pic->operation_object = &other;
  bump(1, 1);
  view->update_changed_tiles();
  view->invalidate_all_tiles();
  view->paint();
  view->picture_invalidated();
  EXPECT_TRUE(view->take().empty());
  EXPECT_FALSE(view->is_clean());

  pic->operation_object = view.get();
  view->picture_invalidated();
  EXPECT_EQ(int(view->take().size()), 4);  // every tile, marked above
  EXPECT_TRUE(view->is_clean());
  pic->operation_object = nullptr;
}

// The idle scan spends its budget (a clock that moves a millisecond a read),
// stops one row past it, resumes at the next row and wraps to row 0.
TEST_F(ViewRedraw, VisibleTileScanKeepsItsBudgetAndResumes) {
  make(900, 3000, 300, 200);  // 47 canvas tile rows
  view->set_view(450, 1500, 0.05, 0);  // the whole canvas visible
  now += 1000;
  test_hooks().clock = [this] { return now++; };
  int budget = 5;
  bool done = true;
  view->band_row = 0;
  view->idle(&budget, &done);
  EXPECT_FALSE(done);
  EXPECT_EQ(budget, 0);
  const int first_stop = view->band_row;
  EXPECT_GE(first_stop, 1);
  EXPECT_LE(first_stop, 5 + 1);

  // A change in the rows the scan reaches next is found there.
  bump(3, first_stop);
  view->take();
  budget = 5;
  view->idle(&budget, &done);
  EXPECT_GT(view->band_row, first_stop);
  EXPECT_FALSE(view->rendered_tiles().empty());

  // Stopped at the last row, the next scan starts at row 0.
  view->band_row = 46;
  budget = 0;
  view->idle(&budget, &done);
  EXPECT_EQ(view->band_row, 0);
  // A budget large enough for every row completes the cycle back where it began.
  view->band_row = 10;
  budget = 1000;
  done = false;
  view->idle(&budget, &done);
  EXPECT_EQ(view->band_row, 10);
  EXPECT_FALSE(done);  // only a stop by the budget says "not done"; the caller's flag stays
  EXPECT_GT(budget, 900);
}

// The plotters: a dotted line every step pixels; a Bézier whose end points are
// under a pixel apart sets its start pixel only; one reaching into the window
// from outside is drawn; non-finite points draw nothing.
TEST_F(ViewRedraw, OverlayPlotters) {
  c_dib24 b;
  ASSERT_TRUE(b.create(40, 30));
  auto lit = [&] {
    std::vector<std::pair<int, int>> v;
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x)
        if (b.get_ptr(x, y)[2] == 200) v.push_back({x, y});
    return v;
  };
  const uint32_t red = 200;
  b.fill(0, 0, 0);
  draw_dotted_line(b, 2, 5, 12, 5, red, 2);
  EXPECT_EQ(lit(), (std::vector<std::pair<int, int>>{{2, 5}, {4, 5}, {6, 5}, {8, 5}, {10, 5}}));
  b.fill(0, 0, 0);
  draw_dotted_line(b, 3, 20, 3, 10, red, 2);  // vertical, given bottom-up
  EXPECT_EQ(lit().size(), 5u);
  b.fill(0, 0, 0);
  draw_dotted_line(b, -10, -5, 10, 5, red, 1);  // starts left of the buffer
  EXPECT_EQ(lit().front(), (std::pair<int, int>{0, 0}));
  b.fill(0, 0, 0);
  draw_dotted_line(b, 7, 7, 7, 7, red, 1);
  draw_dotted_line(b, 0, 0, 30, 20, red, 0);
  EXPECT_TRUE(lit().empty());

  b.fill(0, 0, 0);
  plot_bezier(b, {5.2, 6.9}, {50, 80}, {-30, -9}, {5.9, 7.5}, red);
  EXPECT_EQ(lit(), (std::vector<std::pair<int, int>>{{5, 6}}));
  b.fill(0, 0, 0);
  plot_bezier(b, {100, 10}, {90, 12}, {80, 14}, {20, 15}, red);  // control points right of the buffer
  const auto curve = lit();
  EXPECT_TRUE(std::any_of(curve.begin(), curve.end(), [](auto p) { return p.first == 39; }));
  EXPECT_TRUE(std::any_of(curve.begin(), curve.end(), [](auto p) { return p.first == 20; }));
  b.fill(0, 0, 0);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  plot_bezier(b, {5, 5}, {nan, 5}, {10, 10}, {20, 20}, red);
  plot_bezier(b, {5, 5}, {6, 5}, {inf, 10}, {20, 20}, red);
  EXPECT_TRUE(lit().empty());
  // Huge but finite points end at the depth cap instead of the stack.
  plot_bezier(b, {5, 5}, {1e300, -1e300}, {-1e300, 1e300}, {20, 20}, red);
}

// "ruler_off" clears the guide, tool and overlay paths and presents; other
// texts do nothing.
TEST_F(ViewRedraw, RulerOffClearsThreePaths) {
  make(128, 128, 128, 128);
  view->add_guide_sub_path(new SubPath);
  view->add_tool_sub_path(new SubPath);
  view->add_overlay_sub_path(new SubPath);
  view->add_edit_sub_path(new SubPath);
  view->message("ruler");
  EXPECT_TRUE(view->guide_path && view->tool_path && view->overlay_path);
  view->present_all();
  view->message("ruler_off");
  EXPECT_FALSE(view->guide_path || view->tool_path || view->overlay_path);
  EXPECT_TRUE(view->edit_path);
  EXPECT_TRUE(view->take().empty());
}

}  // namespace
}  // namespace paint
