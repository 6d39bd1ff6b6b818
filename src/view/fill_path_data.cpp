#include "view/fill_path_data.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "brush/brush.h"
#include "brush/brush_engine.h"
#include "brush/brush_kernel.h"
#include "picture/cpicture.h"
#include "picture/pic.h"
#include "picture/pic_path.h"
#include "platform/core/errors.h"
#include "platform/core/kv_alloc.h"
#include "raster/selection_ops.h"
#include "raster/tile_view.h"
#include "view/pic_view.h"

namespace paint {

namespace {

// Runs live in blocks that double from a few pages up to 8 MB, cells in
// chunks that double without end: a big outline set takes few of them, and
// the system can back them with large pages (on a big outline the first
// touch of small pages costs more than rasterizing them). The records are
// made in place when first used, not cleared beforehand, and the untouched
// end of the newest block costs no memory.
template <class T>
size_t block_records(size_t blocks_so_far) {
  constexpr size_t most = (size_t(8) << 20) / sizeof(T);
  return std::min(most, size_t(1024) << std::min<size_t>(blocks_so_far, 16));
}

template <class T>
c_fill_path_block<T> new_block(size_t n) {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  void* block = kv_alloc(n * sizeof(T));
  kv_advise_large_pages(block, n * sizeof(T));
  return c_fill_path_block<T>(static_cast<T*>(block));
}

}  // namespace

void c_fill_path_block_free::operator()(void* block) const noexcept { kv_free(block); }

c_fill_path_data::c_fill_path_data(PicView* view_)
    : view(view_), picture(view_ ? view_->pic : nullptr) {
  if (picture) width = picture->width, height = picture->height;
  highest_row = double(height) + 1;
  min_x = width, min_y = height;
}

c_fill_path_data::~c_fill_path_data() = default;

void c_fill_path_data::add_path(const SubPath* s) {
  first_run_ = last_run_ = nullptr;
  if (!s) return;
  const int n = s->items.size();
  auto segment = [&](int a, int b) {
    const c_path_item* p = s->items[a];
    const c_path_item* q = s->items[b];
    add_bezier(p->anchor.x, p->anchor.y, p->out_handle.x, p->out_handle.y, q->in_handle.x, q->in_handle.y,
               q->anchor.x, q->anchor.y);
  };
  for (int i = 0; i + 1 < n; ++i) segment(i, i + 1);
  if (n > 1) segment(n - 1, 0);
  auto widen = [&](const c_path_point& p) {
    // NaN says nothing about where the outline lies (its segments were
    // skipped). Coordinates far outside the canvas are held a few pixels
    // beyond it, where they bound the same canvas pixels and fit an int.
    if (std::isnan(p.x) || std::isnan(p.y)) return;
    const int x = int(std::clamp(p.x, -4.0, double(width) + 4));
    const int y = int(std::clamp(p.y, -4.0, double(height) + 4));
    min_x = std::min(min_x, x), min_y = std::min(min_y, y);
    max_x = std::max(max_x, x + 1), max_y = std::max(max_y, y + 1);
  };
  for (int i = 0; i < n; ++i) {
    widen(s->items[i]->anchor);
    widen(s->items[i]->in_handle);
    widen(s->items[i]->out_handle);
  }
  // Close the ring of runs.
  if (!first_run_) return;
  if (first_run_->row == last_run_->row) {
    // The outline ends in the row it began in: the two are one run, and the
    // first stands for both.
    first_run_->prev_row = last_run_->prev_row;
    last_run_->prev_row = last_run_->next_row = c_fill_path_points::no_row;
  } else {
    first_run_->prev_row = last_run_->row;
    last_run_->next_row = first_run_->row;
  }
}

void c_fill_path_data::add_bezier(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                                  double y3) {
  const double p[8] = {x0, y0, x1, y1, x2, y2, x3, y3};
  for (double v : p)
    if (!std::isfinite(v)) return;
  if (plain_forms) {
    add_bezier_at(p, 0);
  } else {
    halve(p);
  }
}

namespace {
// x and y of one point in the two lanes of a vector: both coordinates go
// through the same operations at once.
using lanes = double __attribute__((vector_size(16)));
}  // namespace

// add_bezier_at without recursion and with both coordinates in one vector:
// the same operations on the same values in the same order (x × 0.5 and x / 2
// round alike), so the same samples. A piece waiting for its first half to be
// done sits on the stack, at most one per depth.
void c_fill_path_data::halve(const double* p) {
  struct piece {
    lanes p0, p1, p2, p3;
    int depth;
  };
  piece stack[max_bezier_depth + 1];
  stack[0] = {lanes{p[0], p[1]}, lanes{p[2], p[3]}, lanes{p[4], p[5]}, lanes{p[6], p[7]}, 0};
  int top = 1;
  const lanes half = {0.5, 0.5};
  while (top > 0) {
    piece c = stack[--top];
    for (;;) {
      const double y0 = c.p0[1], y1 = c.p1[1], y2 = c.p2[1], y3 = c.p3[1];
      if (y0 < lowest_row && y1 < lowest_row && y2 < lowest_row && y3 < lowest_row) break;
      if (y0 > highest_row && y1 > highest_row && y2 > highest_row && y3 > highest_row) break;
      const lanes d = c.p3 - c.p0;
      if ((std::fabs(d[1]) < 0.5 && std::fabs(d[0]) < 0.5) || c.depth >= max_bezier_depth) {
        add_sample(c.p0[0], c.p0[1]);
        break;
      }
      const lanes q01 = (c.p0 + c.p1) * half, q12 = (c.p1 + c.p2) * half, q23 = (c.p2 + c.p3) * half;
      const lanes r0 = (q01 + q12) * half, r1 = (q12 + q23) * half, m = (r0 + r1) * half;
      stack[top++] = {m, r1, q23, c.p3, c.depth + 1};
      c = {c.p0, q01, r0, m, c.depth + 1};
    }
  }
}

void c_fill_path_data::add_bezier_at(const double* p, int depth) {
  const double y0 = p[1], y1 = p[3], y2 = p[5], y3 = p[7];
  if (y0 < lowest_row && y1 < lowest_row && y2 < lowest_row && y3 < lowest_row) return;
  if (y0 > highest_row && y1 > highest_row && y2 > highest_row && y3 > highest_row) return;
  if ((std::fabs(p[7] - p[1]) < 0.5 && std::fabs(p[6] - p[0]) < 0.5) || depth >= max_bezier_depth) {
    add_sample(p[0], p[1]);
    return;
  }
  // de Casteljau at t = ½, first the half that starts at p0.
  double a[8], b[8];
  for (int k = 0; k < 2; ++k) {
    const double q01 = (p[k] + p[2 + k]) / 2, q12 = (p[2 + k] + p[4 + k]) / 2, q23 = (p[4 + k] + p[6 + k]) / 2;
    const double r0 = (q01 + q12) / 2, r1 = (q12 + q23) / 2, m = (r0 + r1) / 2;
    a[k] = p[k], a[2 + k] = q01, a[4 + k] = r0, a[6 + k] = m;
    b[k] = m, b[2 + k] = r1, b[4 + k] = q23, b[6 + k] = p[6 + k];
  }
  add_bezier_at(a, depth + 1);
  add_bezier_at(b, depth + 1);
}

void c_fill_path_data::add_sample(double x, double y) {
  // Rows −1 … canvas height; trunc(y) < −1 exactly when y ≤ −2.
  if (!(y > -2.0) || !(y < double(height) + 1)) return;
  const int r = int(y);
  // Columns beyond one pixel outside the canvas all behave alike (spans are
  // clipped to the canvas, the antialias pass skips them), so they are held
  // there before the conversion to int.
  const int c = int(std::clamp(x, -3.0, double(width) + 2));
  if (!last_run_ || r != last_row_) {
    begin_run(c, r);
    begin_point();
  } else if (c != last_column_) {
    begin_point();
  }
  c_fill_path_point& cell = next_cell_[-1];  // the run's last cell
  cell.count += 1;
  cell.sum_x += x;
  cell.sum_y += y;
  cell.column = c;
  last_column_ = c;
  last_row_ = r;
}

void c_fill_path_data::begin_run(int column, int row) {
  if (runs_in_last_block_ == runs_per_block_) {
    runs_per_block_ = block_records<c_fill_path_points>(run_blocks_.size());
    run_blocks_.push_back(new_block<c_fill_path_points>(runs_per_block_));
    runs_in_last_block_ = 0;
  }
  c_fill_path_points& run = *new (run_blocks_.back().get() + runs_in_last_block_++) c_fill_path_points{};
  ++run_count_;
  // The place the next cell will take (a full chunk: the next chunk's first,
  // where begin_point moves the run anyway).
  if (!cell_chunks_.empty()) {
    const size_t k = cell_chunks_.size() - 1;
    run.first_cell = uint32_t((k ? uint64_t(512) << k : 0) + uint64_t(next_cell_ - cell_chunks_[k].get()));
  }
  run.start_column = column;
  run.row = row;
  if (last_run_) {
    last_run_->next_row = row;
    run.prev_row = last_run_->row;
  }
  last_run_ = &run;
  if (!first_run_) first_run_ = &run;
}

void c_fill_path_data::begin_point() {
  if (next_cell_ == cells_end_) new_cell_chunk();
  new (next_cell_++) c_fill_path_point{};
  ++last_run_->cell_count;
}

// A run's cells must stay together, so the run being written moves to the
// start of the new chunk with the cells it has so far; the new chunk is as
// large as all before it, so they fit.
void c_fill_path_data::new_cell_chunk() {
  const size_t k = cell_chunks_.size();
  // Places must fit 32 bits: chunk k ends at place 1024·2^k.
  if (k > 22) throw kv_bad_alloc();
  const size_t size = k ? size_t(512) << k : 1024;
  auto chunk = new_block<c_fill_path_point>(size);
  c_fill_path_points& run = *last_run_;
  const c_fill_path_point* old = run.cell_count ? cell_at(run.first_cell) : nullptr;
  std::copy(old, old + run.cell_count, chunk.get());
  run.first_cell = uint32_t(k ? uint64_t(512) << k : 0);
  next_cell_ = chunk.get() + run.cell_count;
  cells_end_ = chunk.get() + size;
  cell_chunks_.push_back(std::move(chunk));
}

c_fill_path_point* c_fill_path_data::cell_at(uint32_t place) const {
  const unsigned k = unsigned(std::bit_width(place >> 10));
  return cell_chunks_[k].get() + (place - (k ? uint32_t(512) << k : 0));
}

void c_fill_path_data::index_rows() const {
  if (indexed_runs_ == run_count_ && !row_starts_.empty()) return;
  // Runs per row, then each row's start, then the runs in the order they
  // were made: the order in which each row's list would have grown.
  const size_t rows = size_t(height) + 2;
  row_starts_.assign(rows + 1, 0);
  auto each_run = [&](auto visit) {
    for (size_t b = 0; b < run_blocks_.size(); ++b) {
      const size_t n = b + 1 < run_blocks_.size() ? block_records<c_fill_path_points>(b) : runs_in_last_block_;
      c_fill_path_points* block = run_blocks_[b].get();
      for (size_t i = 0; i < n; ++i) visit(block[i]);
    }
  };
  each_run([&](const c_fill_path_points& run) { ++row_starts_[size_t(run.row + 1) + 1]; });
  for (size_t r = 1; r <= rows; ++r) row_starts_[r] += row_starts_[r - 1];
  std::vector<uint32_t> next(row_starts_.begin(), row_starts_.end() - 1);
  // Every entry is written below: no clearing first.
  row_runs_.reset(new c_fill_path_points*[run_count_]);
  each_run([&](c_fill_path_points& run) { row_runs_[next[size_t(run.row + 1)]++] = &run; });
  indexed_runs_ = run_count_;
}

c_fill_path_line c_fill_path_data::runs_of_row(int r) const {
  index_rows();
  const size_t i = size_t(r + 1);
  return {row_runs_.get() + row_starts_[i], size_t(row_starts_[i + 1] - row_starts_[i])};
}

void c_fill_path_data::sort_runs_by_column(c_fill_path_line& line) {
  if (plain_forms) {
    std::stable_sort(line.begin(), line.end(),
                     [](const c_fill_path_points* a, const c_fill_path_points* b) {
                       return a->start_column < b->start_column;
                     });
    return;
  }
  // Stable by column is ordered by (column, place in the line): one integer
  // key each (the column's sign bit flipped, so unsigned order is signed
  // order), sorted without visiting the runs.
  sort_keys_.clear();
  for (size_t i = 0; i < line.size(); ++i)
    sort_keys_.push_back(uint64_t(uint32_t(line[i]->start_column) ^ 0x80000000u) << 32 | i);
  std::sort(sort_keys_.begin(), sort_keys_.end());
  sort_runs_.assign(line.begin(), line.end());
  for (size_t i = 0; i < line.size(); ++i) line[i] = sort_runs_[size_t(sort_keys_[i] & 0xffffffffu)];
}

size_t c_fill_path_data::next_crossing_run(const c_fill_path_line& line, size_t index) {
  while (index < line.size() && !line[index]->crosses()) ++index;
  return index;
}

int c_fill_path_data::run_min_column(const c_fill_path_points& run) const {
  const c_fill_path_cells cells = cells_of(run);
  int m = cells.empty() ? run.start_column : cells.front().column;
  for (const c_fill_path_point& c : cells) m = std::min(m, c.column);
  return m;
}

int c_fill_path_data::run_max_column(const c_fill_path_points& run) const {
  const c_fill_path_cells cells = cells_of(run);
  int m = cells.empty() ? run.start_column : cells.front().column;
  for (const c_fill_path_point& c : cells) m = std::max(m, c.column);
  return m;
}

std::unique_ptr<c_bitmap_shift<unsigned char>> c_fill_path_data::make_mask() const {
  // The bounding box and its ring, within the canvas and its one-pixel
  // border (columns and rows −1 … size): everything rasterize touches.
  int x0 = std::max(min_x - 1, -1), y0 = std::max(min_y - 1, -1);
  int x1 = std::min(max_x, width), y1 = std::min(max_y, height);
  if (x0 > x1 || y0 > y1) x0 = y0 = x1 = y1 = -1;
  auto* bitmap = new c_bitmap<unsigned char>(x1 - x0 + 1, y1 - y0 + 1, true);
  return std::make_unique<c_bitmap_shift<unsigned char>>(bitmap, -x0, -y0, width, height, true);
}

void c_fill_path_data::rasterize(c_bitmap_shift<unsigned char>& mask, bool antialias) {
  index_rows();
  // Clear the bounding box and its ring, clipped to the bitmap.
  {
    const int x0 = std::max(min_x - 1, -mask.x), x1 = std::min(max_x, mask.bitmap->width - mask.x - 1);
    const int y0 = std::max(min_y - 1, -mask.y), y1 = std::min(max_y, mask.bitmap->height - mask.y - 1);
    for (int y = y0; y <= y1 && x0 <= x1; ++y) std::memset(mask.row(y) + x0, 0, size_t(x1 - x0 + 1));
  }
  // Row y's spans, then the antialias pass over row y − 1: a row's pass
  // reads the spans of the row below and what the pass wrote in the row
  // above, which this order has ready as the two-pass order would, while
  // the runs it walks are still in the cache.
  if (plain_forms) {
    for (int y = 0; y < height; ++y) fill_spans(mask, y);
    for (int y = 0; y < height && antialias; ++y) soften_row(mask, y);
    return;
  }
  for (int y = 0; y <= height; ++y) {
    if (y < height) fill_spans(mask, y);
    if (antialias && y > 0) soften_row(mask, y - 1);
  }
}

void c_fill_path_data::fill_spans(c_bitmap_shift<unsigned char>& mask, int y) {
  c_fill_path_line line = runs_of_row(y);
  if (line.empty()) return;
  sort_runs_by_column(line);
  unsigned char* row = mask.row(y);
  auto fill_columns = [&](int from, int to) {
    from = std::max(0, from), to = std::min(to, width);
    if (from < to) std::memset(row + from, 255, size_t(to - from));
  };
  // Spans between pairs of crossing runs: the even-odd rule over every
  // outline added. An unpaired last crossing fills nothing.
  for (size_t i = next_crossing_run(line, 0); i < line.size();) {
    const size_t j = next_crossing_run(line, i + 1);
    if (j >= line.size()) break;
    line[i]->role = 1;
    line[j]->role = 2;
    fill_columns(run_min_column(*line[i]), run_max_column(*line[j]) + 1);
    i = next_crossing_run(line, j + 1);
  }
  // The outline's own pixels where it only touches the row.
  for (const c_fill_path_points* run : line)
    if (!run->crosses()) fill_columns(run_min_column(*run), run_max_column(*run) + 1);
}

void c_fill_path_data::soften_row(c_bitmap_shift<unsigned char>& mask, int y) {
  for (const c_fill_path_points* run : runs_of_row(y)) {
    for (const c_fill_path_point& cell : cells_of(*run)) {
      const int x = cell.column;
      if (x < 0 || x >= width) continue;
      const bool up = mask.at(x, y - 1) != 0, down = mask.at(x, y + 1) != 0;
      const bool left = mask.at(x - 1, y) != 0, right = mask.at(x + 1, y) != 0;
      const double fx = cell.sum_x / cell.count - x, fy = cell.sum_y / cell.count - y;
      // The edge runs on the side of the "out" neighbours; the share of the
      // pixel on the inner side is the coverage.
      double v;
      const int key = (up ? 8 : 0) | (down ? 4 : 0) | (left ? 2 : 0) | (right ? 1 : 0);
      switch (key) {
        case 0b0111: v = (1 - fy) * 255; break;
        case 0b1011: v = fy * 255; break;
        case 0b1101: v = (1 - fx) * 255; break;
        case 0b1110: v = fx * 255; break;
        case 0b1010: v = fx * fy * 255; break;
        case 0b0110: v = fx * (1 - fy) * 255; break;
        case 0b0101: v = (1 - fx) * (1 - fy) * 255; break;
        case 0b1001: v = (1 - fx) * fy * 255; break;
        case 0b1000: v = fy * 255; break;
        case 0b0010: v = fx * 255; break;
        case 0b0100: v = (1 - fy) * 255; break;
        case 0b0001: v = (1 - fx) * 255; break;
        default: continue;
      }
      // Fractions past 1 give values over 255, which the table's byte
      // store wraps: through int, where that wrap is defined.
      mask.row(y)[x] = static_cast<unsigned char>(static_cast<int>(std::trunc(v)));
    }
  }
}

void multiply_mask_by_texture(c_bitmap_shift<unsigned char>& mask, const c_bitmap<unsigned char>& texture) {
  if (texture.width <= 0 || texture.height <= 0) return;
  const int x0 = std::max(0, -mask.x), x1 = std::min(mask.width, mask.bitmap->width - mask.x);
  const int y0 = std::max(0, -mask.y), y1 = std::min(mask.height, mask.bitmap->height - mask.y);
  for (int i = y0; i < y1; ++i) {
    unsigned char* m = mask.row(i);
    const unsigned char* t = texture.row(i % texture.height);
    for (int j = x0; j < x1; ++j)
      m[j] = static_cast<unsigned char>((unsigned(m[j]) * t[j % texture.width] * 257 + 1024) >> 16);
  }
}

template <class Output>
void c_fill_path_data::run_operation(uint16_t id, Output output) {
  BrushEngine* engine = get_brush_engine();
  if (!engine || !picture) return;
  engine->begin_paint(picture, view, id);
  try {
    output(*engine);
  } catch (...) {
    engine->abort_paint();
    throw;
  }
  engine->end_paint();
}

void c_fill_path_data::fill(int opacity, bool antialias, c_bitmap<unsigned char>* texture, brush_kernel blend) {
  auto mask = make_mask();
  rasterize(*mask, antialias);
  BrushEngine* engine = get_brush_engine();
  c_brush* brush = engine ? engine->current_brush() : nullptr;
  if (texture && brush && brush->params[21].value_i32 == 2) {
    run_operation(34, [&](BrushEngine& e) {
      e.fill_shifted_mask(*mask, min_x, min_y, max_x, max_y, opacity, *texture, blend);
    });
    return;
  }
  if (texture) multiply_mask_by_texture(*mask, *texture);
  run_operation(34, [&](BrushEngine& e) {
    e.fill_mask(*mask, min_x, min_y, max_x, max_y, unsigned(std::max(opacity, 0)), blend);
  });
}

void c_fill_path_data::erase(int density, bool antialias, c_bitmap<unsigned char>* texture) {
  auto mask = make_mask();
  rasterize(*mask, antialias);
  if (texture) multiply_mask_by_texture(*mask, *texture);
  run_operation(3, [&](BrushEngine& e) {
    e.fill_mask(*mask, min_x, min_y, max_x, max_y, unsigned(std::max(density, 0)), kernel_erase);
  });
}

void c_fill_path_data::fill_selection(int opacity, bool antialias, c_bitmap<unsigned char>* texture,
                                      bool replace) {
  // A fresh mask is all 0 already, also for the replace form that must see
  // nothing but this outline.
  auto mask = make_mask();
  rasterize(*mask, antialias);
  if (texture) multiply_mask_by_texture(*mask, *texture);
  Pic* p = dynamic_cast<Pic*>(picture);
  run_operation(5, [&](BrushEngine&) { selection_add(p, mask.get(), min_x, min_y, max_x, max_y, opacity, replace); });
}

void c_fill_path_data::subtract_selection(int opacity, bool antialias, c_bitmap<unsigned char>* texture) {
  auto mask = make_mask();
  rasterize(*mask, antialias);
  if (texture) multiply_mask_by_texture(*mask, *texture);
  Pic* p = dynamic_cast<Pic*>(picture);
  run_operation(5, [&](BrushEngine&) { selection_subtract_area(p, mask.get(), min_x, min_y, max_x, max_y, opacity); });
}

void c_fill_path_data::render_to_tiles(Tiles* grid, uint32_t colour, int opacity, bool antialias) {
  if (!grid) return;
  auto mask = make_mask();
  rasterize(*mask, antialias);
  const int x0 = std::max(0, min_x), y0 = std::max(0, min_y);
  const int x1 = std::min(width, max_x), y1 = std::min(height, max_y);
  if (x0 >= x1 || y0 >= y1) return;
  const int tc1 = std::min(int(grid->columns), (x1 + 63) / 64), tr1 = std::min(int(grid->rows), (y1 + 63) / 64);
  for (int ty = y0 / 64; ty < tr1; ++ty)
    for (int tx = x0 / 64; tx < tc1; ++tx) {
      if (mask->is_block_empty(tx, ty)) continue;
      t_tile<64, pixel_bytes>* tile = grid->tile_at(tx, ty);
      if (!t_tile<64, pixel_bytes>::has_data(tile)) grid->mgr->alloc_tile(tile);
      t_tile_w<64, pixel_bytes> w(tile);
      if (!w.data) continue;
      std::memset(w.data, 0, size_t(w.size));
      write_coverage_pixels<pixel_bytes>(w.data, 64 * tx, 64 * ty, std::max(min_x, 64 * tx), std::max(min_y, 64 * ty),
                                         std::min(64 * tx + 64, x1), std::min(64 * ty + 64, y1), *mask, colour,
                                         opacity);
    }
}

}  // namespace paint
