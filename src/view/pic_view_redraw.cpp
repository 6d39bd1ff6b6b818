// The progressive tiled redraw: marking screen tiles, the render, copy,
// overlay and present phases of a pass, the choice of level and blit per
// rectangle, and change detection through the picture's tile counters.
//
// A tile goes: marked → fast render → presented with antialias pending →
// antialiased render in a later pass (HQ B on, the last transform change at
// least 500 ms old, the row started within the pass's budget) → presented.
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "base/settings/param_registry.h"
#include "base/task_mgr.h"
#include "base/math/truncate.h"
#include "picture/cpicture.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "platform/core/clock.h"
#include "platform/gui/gdi.h"
#include "platform/gui/vcl/controls.h"
#include "platform/gui/vcl/graphics.h"
#include "raster/bitmap/bitmap_shift.h"
#include "picture/dib_cache.h"
#include "raster/op_kind.h"
#include "raster/surface/paper.h"
#include "tools/tool_data.h"
#include "tools/tool_ids.h"
#include "view/blit_kernels.h"
#include "view/pic_view.h"
#include "view/selection_outline.h"

namespace paint {

namespace {

constexpr int tile = 64;
constexpr uint32_t antialias_delay_ms = 500;
constexpr int param_show_selection = 30403;

int div_tile(int v) { return v / tile; }  // truncating toward zero, as the marks do

// A tile whose pixels go to the composition buffer and the window this pass:
// marked, rendered now, or waiting to be presented.
bool to_present(const screen_tile& t) { return t.needs_render || t.needs_present || t.rendered; }

}  // namespace

// Renders one screen tile, the work of a row's task, and copies it to the
// composition buffer while its pixels are still in this processor's cache.
class c_blt_rot_aa : public c_task {
public:
  int32_t column = 0, row = 0;
  bool aa = false;
  PicView* view = nullptr;
  void run() override;
};

// Copies one screen tile from the render buffer to the composition buffer.
class c_blt_rot_1to2 : public c_task {
public:
  int32_t column = 0, row = 0;
  PicView* view = nullptr;
  void run() override;
};

void c_blt_rot_aa::run() {
  screen_tile& t = view->screen_tiles[size_t(row) * view->tile_columns + column];
  if (t.needs_render || (aa && t.antialias_pending)) {
    view->render_rect(tile * column, tile * row, tile, tile, aa);
    if (aa) t.antialias_pending = 0;
    t.rendered = 1;
  }
  // Only this task changes the tile's states during the render phase, and a
  // render writes only its own tile, so this is the copy the copy phase
  // would make.
  if (to_present(t))
    view->copy_to_composition(tile * column, tile * row, tile, tile);
}

void c_blt_rot_1to2::run() {
  const screen_tile& t = view->screen_tiles[size_t(row) * view->tile_columns + column];
  if (to_present(t))
    view->copy_to_composition(tile * column, tile * row, tile, tile);
}

namespace {

// Runs the tasks of the rows on the pool "view_update2" as one batch, the
// caller working too, or inline without a pool. The pool takes tasks last
// in, first out: rows go in from the last, so the threads take them row by
// row, each row from its last column.
template <class Task>
void run_rows(Task* const* rows, int row_count, int count) {
  if (c_task_mgr* mgr = get_task_mgr("view_update2")) {
    for (int r = row_count - 1; r >= 0; --r)
      for (int i = 0; i < count; ++i) {
        rows[r][i].keep = 1;
        mgr->add_task(&rows[r][i]);
      }
    mgr->run();
  } else {
    for (int r = 0; r < row_count; ++r)
      for (int i = 0; i < count; ++i) rows[r][i].run();
  }
}

template <class Task>
void run_row(Task* tasks, int count) {
  run_rows(&tasks, 1, count);
}

// The cell range of a window rectangle: columns x div 64 … (x + w) div 64,
// rows likewise, clipped to the grid (the last ones inclusive).
struct cell_range {
  int c0, c1, r0, r1;
  bool empty() const { return c0 > c1 || r0 > r1; }
};

cell_range cells_of(const PicView& v, int x, int y, int w, int h) {
  return {std::max(0, div_tile(x)), std::min(v.tile_columns - 1, div_tile(x + w)), std::max(0, div_tile(y)),
          std::min(v.tile_rows - 1, div_tile(y + h))};
}

// Whether a tile of the range's row meets the test.
template <class Test>
bool row_has(const PicView& v, const cell_range& r, int row, Test test) {
  const screen_tile* t = &v.screen_tiles[size_t(row) * v.tile_columns];
  for (int c = r.c0; c <= r.c1; ++c)
    if (test(t[c])) return true;
  return false;
}

uint32_t param_rgb(int red, int green, int blue) {
  auto c = [](int id) { return uint32_t(std::clamp(get_param_int(id), 0, 255)); };
  return c(red) | c(green) << 8 | c(blue) << 16;
}

constexpr uint32_t rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }

// A blit source: the picture's 1/f level (f = 1 the flattened image).
const c_dib24_base* level_of(CPicture* pic, int f) {
  const c_dib_cache* cache = f == 2 ? pic->reduced_2 : f == 4 ? pic->reduced_4 : f == 8 ? pic->reduced_8 : nullptr;
  if (f == 1) return pic->flat_image;
  return cache ? cache->image.get() : nullptr;
}

bool is_reduction_scale(double s) { return s == 1.0 || s == 0.5 || s == 0.25 || s == 0.125; }

}  // namespace

void PicView::invalidate_all_tiles() {
  for (screen_tile& t : screen_tiles) t.needs_render = t.antialias_pending = 1;
}

void PicView::mark_rect_dirty(int x, int y, int w, int h) {
  const cell_range r = cells_of(*this, x, y, w, h);
  for (int row = r.r0; row <= r.r1; ++row)
    for (int c = r.c0; c <= r.c1; ++c) {
      screen_tile& t = screen_tiles[size_t(row) * tile_columns + c];
      t.needs_render = t.antialias_pending = 1;
    }
}

void PicView::present_rect(int x, int y, int w, int h) {
  const cell_range r = cells_of(*this, x, y, w, h);
  for (int row = r.r0; row <= r.r1; ++row)
    for (int c = r.c0; c <= r.c1; ++c) screen_tiles[size_t(row) * tile_columns + c].needs_present = 1;
  paint();
}

void PicView::present_all() {
  if (screen_tiles.empty()) return;
  for (screen_tile& t : screen_tiles) t.needs_present = 1;
  paint();
}

void PicView::redraw() {
  invalidate_all_tiles();
  paint();
}

void PicView::on_paint_request() { redraw(); }
void PicView::on_overlay(c_dib24* /*composition*/) {}
void PicView::on_presented(int, int, int, int) {}

void PicView::paint() {
  if (!pic || !render_buffer || !render_buffer->bits) {
    // A control with no parent has no window to fill yet (asking its canvas
    // for a device context would try to create one and fail); it paints once
    // it is placed.
    if (canvas && control && control->Parent()) {
      HDC dc = canvas->Handle();
      HBRUSH grey = CreateSolidBrush(RGB(187, 187, 187));
      const RECT r{0, 0, client_width, client_height};
      FillRect(dc, &r, grey);
      DeleteObject(grey);
    }
    return;
  }
  // A stroke through another view: keep the last image and catch up later.
  if (pic->operation_object && pic->operation_object != this) return;
  if (is_clean()) {
    present_to_window(0, 0, composition_buffer->width, composition_buffer->height);
    return;
  }
  redraw_whole(0);
}

void PicView::redraw_whole(int budget) { redraw_rect(0, 0, client_width, client_height, budget); }

void PicView::redraw_rect(int x, int y, int w, int h, int budget) {
  if (!render_buffer || !render_buffer->bits || !composition_buffer || !composition_buffer->bits) return;
  const uint32_t t0 = timeGetTime();
  const cell_range r = cells_of(*this, x, y, w, h);
  const bool aa_allowed = high_quality_b && t0 - last_transform_change >= antialias_delay_ms;
  const int n = r.c1 - r.c0 + 1;
  Pic* p = dynamic_cast<Pic*>(pic);
  // Rows without a tile to render or copy start no tasks, and a pass that
  // copies nothing leaves the composition buffer as the last pass drew it,
  // overlays included: an idle step over a clean window costs a look at the
  // tile states only.
  bool copied = false;
  if (!r.empty() && !draw_from_work_surface) compose_unwritten_under(x, y, w, h, aa_allowed);
  // The outline's tasks read the mask's summary as it stands: brought up to
  // date here, before they start.
  if (!r.empty() && is_outline_shown())
    if (c_paper* paper = pic->get_paper()) paper->refreshed_mask_summary();
  if (!r.empty()) {
    const int rows = r.r1 - r.r0 + 1;
    // A row that antialiases must wait for the rows before it: whether it
    // may is decided by the time it starts. Once a row may not (antialiasing
    // not allowed, or the budget spent) no later row of the pass may, so
    // those rows render the same whenever they start; without the paper to
    // bring up to date before each row they touch nothing in common, and go
    // to the pool as one batch, still handed out row by row. A row's last
    // tiles then no longer leave the other threads waiting.
    std::unique_ptr<c_blt_rot_aa[]> tasks(new c_blt_rot_aa[size_t(rows) * size_t(n)]);
    std::vector<c_blt_rot_aa*> queued;
    std::vector<uint8_t> row_rendered(size_t(rows), 0);  // its tasks made the row's copies
    for (int row = r.r0; row <= r.r1; ++row) {
      const bool aa = aa_allowed && int64_t(timeGetTime() - t0) < int64_t(budget);
      if (!row_has(*this, r, row, [aa](const screen_tile& t) { return t.needs_render || (aa && t.antialias_pending); }))
        continue;
      if (draw_from_work_surface && p) {
        for (int c = r.c0; c <= r.c1; ++c) {
          const c_dpoint q[4] = {view_to_canvas(tile * c + tile, tile * row + tile),
                                 view_to_canvas(tile * c, tile * row + tile),
                                 view_to_canvas(tile * c + tile, tile * row), view_to_canvas(tile * c, tile * row)};
          double x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
          for (const c_dpoint& e : q) x0 = std::min(x0, e.x), x1 = std::max(x1, e.x), y0 = std::min(y0, e.y), y1 = std::max(y1, e.y);
          const int ix = trunc_to_int(x0), iy = trunc_to_int(y0);
          p->paper_selection_pass(ix, iy, trunc_to_int(x1) - ix, trunc_to_int(y1) - iy);
        }
      }
      c_blt_rot_aa* row_tasks = &tasks[size_t(row - r.r0) * size_t(n)];
      for (int i = 0; i < n; ++i)
        row_tasks[i].column = r.c0 + i, row_tasks[i].row = row, row_tasks[i].aa = aa, row_tasks[i].view = this;
      row_rendered[size_t(row - r.r0)] = 1;
      if (!aa && !draw_from_work_surface)
        queued.push_back(row_tasks);
      else
        run_row(row_tasks, n);
    }
    if (!queued.empty()) run_rows(queued.data(), int(queued.size()), n);
    // Rows that rendered nothing may still have tiles to copy.
    std::unique_ptr<c_blt_rot_1to2[]> copies;
    std::vector<c_blt_rot_1to2*> copy_rows;
    for (int row = r.r0; row <= r.r1; ++row) {
      if (!row_has(*this, r, row, to_present))
        continue;
      copied = true;
      if (row_rendered[size_t(row - r.r0)]) continue;
      if (!copies) copies.reset(new c_blt_rot_1to2[size_t(rows) * size_t(n)]);
      c_blt_rot_1to2* row_tasks = &copies[size_t(row - r.r0) * size_t(n)];
      for (int i = 0; i < n; ++i) row_tasks[i].column = r.c0 + i, row_tasks[i].row = row, row_tasks[i].view = this;
      copy_rows.push_back(row_tasks);
    }
    if (!copy_rows.empty()) run_rows(copy_rows.data(), int(copy_rows.size()), n);
  }

  // Overlays over the whole composition buffer, in this order.
  c_dib24& comp = *composition_buffer;
  if (copied || present_whole_window) {
    on_overlay(&comp);
    if (pic->work_sub_path) draw_sub_path(this, comp, pic->work_sub_path, rgb(255, 0, 0));
    draw_path(this, comp, tool_path.get(), param_rgb(30415, 30416, 30417));
    draw_path(this, comp, overlay_path.get(), rgb(227, 0, 0));
    draw_path(this, comp, guide_path.get(), rgb(67, 67, 185));
    if (p && p->get_path_count() >= 1) draw_path(this, comp, p->get_path(0), rgb(0, 0, 255));
    if (is_brush_tool(get_current_tool_id())) draw_path(this, comp, edit_path.get(), param_rgb(30412, 30413, 30414));
  }

  // One memory DC selects the composition buffer for the whole present phase.
  HDC window = canvas && (copied || present_whole_window) ? canvas->Handle() : nullptr;
  HDC memory = window ? CreateCompatibleDC(window) : nullptr;
  HGDIOBJ old = memory ? SelectObject(memory, composition_buffer->handle()) : nullptr;
  if (!r.empty()) {
    for (int row = r.r0; row <= r.r1; ++row)
      for (int c = r.c0; c <= r.c1; ++c) {
        screen_tile& t = screen_tiles[size_t(row) * tile_columns + c];
        if (!present_whole_window && to_present(t))
          present_to_window(tile * c, tile * row, tile, tile, memory);
        t.needs_render = t.needs_present = t.rendered = 0;
      }
  }
  if (present_whole_window) {
    present_to_window(0, 0, client_width, client_height, memory);
    present_whole_window = false;
  }
  if (memory) {
    SelectObject(memory, old);
    DeleteDC(memory);
  }
}

void PicView::compose_unwritten_under(int x, int y, int w, int h, bool aa) {
  Pic* p = dynamic_cast<Pic*>(pic);
  if (!p || p->unwritten_tiles.load(std::memory_order_acquire) == 0 || w <= 0 || h <= 0) return;
  const c_dpoint q[4] = {view_to_canvas(x, y), view_to_canvas(x + w, y), view_to_canvas(x, y + h),
                         view_to_canvas(x + w, y + h)};
  double x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
  for (const c_dpoint& e : q) x0 = std::min(x0, e.x), x1 = std::max(x1, e.x), y0 = std::min(y0, e.y), y1 = std::max(y1, e.y);
  // Only the level a blit reads needs the tiles: a zoomed-out view leaves the
  // flattened image unwritten where no layer has pixels.
  int done = 0;
  for (bool a : {false, aa}) {
    const render_levels l = levels_for(a);
    const double step = (1 / scale) * (1.0 / l.f);  // as render_rect computes it
    const int factor = blit_reads_second(angle, step, l.mode, l.second != 0) ? l.second : l.f;
    if (factor == done) continue;
    done = factor;
    p->compose_unwritten(trunc_to_int(std::floor(x0)) - 64, trunc_to_int(std::floor(y0)) - 64,
                         trunc_to_int(std::ceil(x1)) + 64, trunc_to_int(std::ceil(y1)) + 64, factor);
  }
}

PicView::render_levels PicView::levels_for(bool aa) const {
  if (aa && !interactive && antialias && !(is_reduction_scale(scale) && angle == 0)) {
    if (scale < 0.15) return {8, 2, 4};
    if (scale < 2.0) return {4, 1, 4};
    return {1, 0, 0};
  }
  const int m = high_quality_a ? 2 : 0;
  if (scale < 0.15) return {8, 4, m};
  if (scale < 0.28) return {4, 2, m};
  if (scale < 0.6) return {2, 1, m};
  if (scale <= 2.0) return {1, 1, m};
  return {1, 0, 0};
}

void PicView::render_rect(double x, double y, int w, int h, bool aa) {
  if (w <= 0 || h <= 0 || !render_buffer || !render_buffer->bits || !pic) return;
  const int x0 = trunc_to_int(std::floor(x)), y0 = trunc_to_int(std::floor(y));
  const c_dpoint o = view_to_canvas(x0, y0);
  const double step0 = 1 / scale;
  if (draw_from_work_surface) {
    if (c_paper* paper = pic->get_paper()) blit_work_surface(paper->paper, angle, step0, o.x, o.y, x0, y0, w, h);
  } else {
    const auto [f, second, mode] = levels_for(aa);
    const double k = 1.0 / f;
    blit_picture(level_of(pic, f), angle, step0 * k, o.x * k, o.y * k, x0, y0, w, h, f,
                 second ? level_of(pic, second) : nullptr, mode);
  }
  if (is_outline_shown()) {
    const c_bitmap_shift<unsigned char>* mask = pic->get_selection_mask();
    const c_paper* paper = pic->get_paper();
    if (mask && pic->flat_image)
      draw_selection_outline(*render_buffer, *pic->flat_image, *mask, angle, o.x, o.y, x0, y0, w, h, mirror_h,
                             mirror_v, scale, outline_phase, paper ? paper->mask_summary() : nullptr);
  }
}

void PicView::copy_to_composition(double x, double y, int w, int h) {
  if (w <= 0 || h <= 0 || !render_buffer || !render_buffer->bits || !composition_buffer) return;
  const int x0 = trunc_to_int(std::floor(x)), y0 = trunc_to_int(std::floor(y));
  const int x1 = std::min(x0 + w, render_buffer->width), y1 = std::min(y0 + h, render_buffer->height);
  if (x1 <= x0 || y1 <= y0 || x1 <= 0 || y1 <= 0) return;
  // The composition buffer's old pixels there are not read: written around
  // the cache, its lines are not fetched first.
  copy_rect_streaming(*composition_buffer, *render_buffer, x0, y0, x1 - x0, y1 - y0);
}

void PicView::present_to_window(double x, double y, int w, int h, HDC dc) {
  if (w <= 0 || h <= 0 || !composition_buffer || !composition_buffer->bits || !canvas) return;
  const int x0 = trunc_to_int(std::floor(x)), y0 = trunc_to_int(std::floor(y));
  const int x1 = std::min(x0 + w, composition_buffer->width), y1 = std::min(y0 + h, composition_buffer->height);
  if (x1 <= x0 || y1 <= y0 || x1 <= 0 || y1 <= 0) return;
  HDC window = canvas->Handle();
  if (!window) return;
  HDC memory = dc;
  HGDIOBJ old = nullptr;
  if (!memory) {
    memory = CreateCompatibleDC(window);
    old = SelectObject(memory, composition_buffer->handle());
  }
  BitBlt(window, x0, y0, x1 - x0, y1 - y0, memory, x0, y0, SRCCOPY);
  if (!dc) {
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  on_presented(x0, y0, x1 - x0, y1 - y0);
}

// --- change detection ---

void PicView::mark_canvas_tile(int column, int row) {
  const c_dpoint q[4] = {canvas_to_view(tile * column, tile * row), canvas_to_view(tile * column + tile, tile * row),
                         canvas_to_view(tile * column, tile * row + tile),
                         canvas_to_view(tile * column + tile, tile * row + tile)};
  double x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
  for (const c_dpoint& e : q) x0 = std::min(x0, e.x), x1 = std::max(x1, e.x), y0 = std::min(y0, e.y), y1 = std::max(y1, e.y);
  // trunc(coordinate / 64) of the box from the smallest point to the largest + 1.
  const int c0 = std::max(0, trunc_to_int(x0 / tile)), c1 = std::min(tile_columns - 1, trunc_to_int((x1 + 1) / tile));
  const int r0 = std::max(0, trunc_to_int(y0 / tile)), r1 = std::min(tile_rows - 1, trunc_to_int((y1 + 1) / tile));
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      screen_tile& t = screen_tiles[size_t(r) * tile_columns + c];
      t.needs_render = t.antialias_pending = 1;
    }
}

namespace {

// Stores the tile's counter and answers whether it moved.
bool counter_moved(PicView& v, int column, int row) {
  int32_t& seen = v.tile_counters[size_t(row) * v.pic->tile_cols + column];
  const int32_t now = v.pic->get_tile_counter(column, row);
  if (now == seen) return false;
  seen = now;
  return true;
}

bool counters_fit(const PicView& v) {
  return v.pic && v.tile_counters.size() == size_t(v.pic->tile_cols) * size_t(v.pic->tile_rows);
}

// The visible canvas tiles: columns [c0, c1), rows [r0, r1).
struct visible_tiles {
  int c0, c1, r0, r1;
};

visible_tiles visible_of(PicView& v) {
  const c_dpoint q[4] = {v.view_to_canvas(0, 0), v.view_to_canvas(v.client_width, 0),
                         v.view_to_canvas(v.client_width, v.client_height), v.view_to_canvas(0, v.client_height)};
  double x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
  for (const c_dpoint& e : q) x0 = std::min(x0, e.x), x1 = std::max(x1, e.x), y0 = std::min(y0, e.y), y1 = std::max(y1, e.y);
  return {std::max(0, trunc_to_int(x0) / tile), std::min(v.pic->tile_cols, trunc_to_int(x1) / tile + 1),
          std::max(0, trunc_to_int(y0) / tile), std::min(v.pic->tile_rows, trunc_to_int(y1) / tile + 1)};
}

}  // namespace

void PicView::update_changed_tiles() {
  if (!pic || (pic->operation_object && pic->operation_object != this)) return;
  if (counters_fit(*this))
    for (int r = 0; r < pic->tile_rows; ++r)
      for (int c = 0; c < pic->tile_cols; ++c)
        if (counter_moved(*this, c, r)) mark_canvas_tile(c, r);
  redraw_whole(0);
}

void PicView::scan_visible_changes() {
  if (!pic) return;
  if (counters_fit(*this)) {
    const visible_tiles v = visible_of(*this);
    for (int r = v.r0; r < v.r1; ++r)
      for (int c = v.c0; c < v.c1; ++c)
        if (counter_moved(*this, c, r)) mark_canvas_tile(c, r);
  }
  redraw_whole(0);
}

void PicView::picture_invalidated() {
  // The picture tells this before it clears the owner of the operation that
  // ended, so the view that ran it refreshes at once.
  if (pic && pic->operation_object == this) scan_visible_changes();
}

void PicView::canvas_resizing(CPicture* /*picture*/, int /*width*/, int /*height*/) {}

void PicView::canvas_resized(CPicture* picture) {
  if (!picture || picture != pic) return;
  tile_counters.assign(size_t(pic->tile_cols) * size_t(pic->tile_rows), 0);
  redraw();
}

void PicView::update_visible_tiles(int mask, int* budget, bool* done) {
  if (!pic || !render_buffer || !render_buffer->bits || !counters_fit(*this)) return;
  const uint32_t t0 = timeGetTime();
  const visible_tiles v = visible_of(*this);
  Pic* p = dynamic_cast<Pic*>(pic);
  const int rows = pic->tile_rows;
  if (band_row < 0 || band_row >= rows) band_row = 0;
  int i = band_row;
  for (;;) {
    if (i >= v.r0 && i < v.r1) {
      for (int j = v.c0; j < v.c1; ++j) {
        if (p) {
          p->recompose_tile(j, i, mask);
          p->recompose_tile(j + 1, i, mask);
          p->recompose_tile(j + 1, i + 1, mask);
          p->recompose_tile(j, i + 1, mask);
        }
        if (counter_moved(*this, j, i)) mark_canvas_tile(j, i);
      }
    }
    const int64_t elapsed = int64_t(timeGetTime() - t0);
    const int next = i + 1 < rows ? i + 1 : 0;
    if (budget && elapsed > *budget) {
      redraw_whole(0);
      band_row = next;
      *budget = 0;
      if (done) *done = false;
      return;
    }
    if (next == band_row || rows == 1) {
      if (budget) *budget -= int(std::min<int64_t>(elapsed, INT32_MAX));
      redraw_whole(budget ? *budget : 0);
      band_row = next;
      return;
    }
    i = next;
  }
}

void PicView::idle(int* budget, bool* done) { update_visible_tiles(1, budget, done); }

bool PicView::is_clean() {
  if (!pic) return true;
  if (counters_fit(*this))
    for (int r = 0; r < pic->tile_rows; ++r)
      for (int c = 0; c < pic->tile_cols; ++c)
        if (pic->get_tile_counter(c, r) != tile_counters[size_t(r) * pic->tile_cols + c]) return false;
  for (const screen_tile& t : screen_tiles)
    if (t.needs_render || t.needs_present) return false;
  return true;
}

bool PicView::is_outline_shown() {
  return pic && pic->has_selection && !is_selection_op(uint16_t(tool_id)) && get_param_bool(param_show_selection);
}

}  // namespace paint
