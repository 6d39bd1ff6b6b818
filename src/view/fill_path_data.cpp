#include "view/fill_path_data.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_kernel.h"
#include "picture/cpicture.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "platform/core/errors.h"
#include "platform/core/kv_alloc.h"
#include "raster/surface/selection_ops.h"
#include "raster/tiles/tile_view.h"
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
  min_x = width, min_y = height;
}

c_fill_path_data::~c_fill_path_data() = default;

namespace {

// Samples are kept for rows −1 … canvas height; trunc(y) < −1 exactly when
// y ≤ −2.
bool kept_row(double y, int height) { return y > -2.0 && y < double(height) + 1; }

// Coordinates for which a band's pass gives what the whole pass would: far
// from overflow, and a segment's control points close enough that halving
// to the depth limit leaves pieces whose end points lie well under half a
// pixel apart (a piece at depth 24 spans at most 3 × 2^20 / 2^24 of a
// pixel in each direction). Non-zero ones no smaller than 2^−500, so that no
// value the halving makes is subnormal (each is a multiple of 2^−624), which
// lets the band's pass group its sums (see walk_segment).
constexpr double banded_coordinate = 1 << 30, banded_extent = 1 << 20, banded_smallest = 0x1p-500;

}  // namespace

void c_fill_path_data::add_path(const SubPath* s) {
  const size_t first = segments_.size();
  if (s) {
    const int n = s->items.size();
    auto segment = [&](int a, int b) {
      const c_path_item* p = s->items[a];
      const c_path_item* q = s->items[b];
      const std::array<double, 8> v = {p->anchor.x,    p->anchor.y,    p->out_handle.x, p->out_handle.y,
                                       q->in_handle.x, q->in_handle.y, q->anchor.x,     q->anchor.y};
      for (double c : v)
        if (!std::isfinite(c)) {
          // Left out: the outline jumps from its start to its end.
          banded_ = false;
          return;
        }
      for (double c : v)
        if (c != 0 && std::fabs(c) < banded_smallest) banded_ = false;
      for (int k = 0; k < 2; ++k) {
        const double lo = std::min({v[k], v[2 + k], v[4 + k], v[6 + k]});
        const double hi = std::max({v[k], v[2 + k], v[4 + k], v[6 + k]});
        if (!(lo > -banded_coordinate && hi < banded_coordinate && hi - lo < banded_extent)) banded_ = false;
      }
      segments_.push_back(v);
    };
    for (int i = 0; i + 1 < n; ++i) segment(i, i + 1);
    if (n > 1) segment(n - 1, 0);
    auto widen = [&](const c_path_point& p) {
      // NaN says nothing about where the outline lies (its segments were
      // left out). Coordinates far outside the canvas are held a few pixels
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
  }
  if (segments_.size() > first) outline_ends_.push_back(segments_.size());
}

void c_fill_path_data::begin_outline() {
  first_run_ = open_run_ = nullptr;
  sampled_ = false;
}

// The ring of runs closes: the first run follows the last. Where the
// outline ends in the row it began in, the two are one run and the first
// stands for both (the last then bounds no span).
void c_fill_path_data::close_outline(const outline_ends& ends) {
  const bool one_row = ends.first_row == ends.last_row;
  if (first_run_) first_run_->prev_row = one_row ? ends.last_prev_row : ends.last_row;
  if (open_run_) {
    if (one_row) {
      open_run_->prev_row = open_run_->next_row = c_fill_path_points::no_row;
    } else {
      open_run_->next_row = ends.first_row;
    }
  }
}

void c_fill_path_data::add_bezier(const double* p, double low, double high) {
  if (plain_forms) {
    add_bezier_at(p, 0, low, high);
  } else {
    halve(p, low, high);
  }
}

namespace {
// x and y of one point in the two lanes of a vector: both coordinates go
// through the same operations at once.
using lanes = double __attribute__((vector_size(16)));

// The halving of add_bezier_at without recursion and with both coordinates
// in one vector: the same operations on the same values in the same order
// (x × 0.5 and x / 2 round alike), so the same samples. A piece waiting for
// the other half to be done sits on the stack, at most one per depth.
// Backward visits the second half first, which gives the samples in reverse
// order. take(x, y) returns false to stop the walk; walk returns whether it
// ran to the end.
//
// Grouped keeps the sums unhalved until the end: with q = (a + b) × ½ and
// r = (q + q') × ½, r is (a + b) + (a' + b') rounded, × ¼, since scaling by a
// power of two commutes with rounding where nothing overflows or becomes
// subnormal; so m is one sum of sums × ⅛, three additions deep where the
// plain order is six operations deep. The same values, for coordinates
// within the bounds above.
template <bool backward, bool grouped = false, class Take>
bool walk_segment(const double* p, double low, double high, Take&& take) {
  struct piece {
    lanes p0, p1, p2, p3;
    int depth;
  };
  piece stack[c_fill_path_data::max_bezier_depth + 1];
  stack[0] = {lanes{p[0], p[1]}, lanes{p[2], p[3]}, lanes{p[4], p[5]}, lanes{p[6], p[7]}, 0};
  int top = 1;
  const lanes half = {0.5, 0.5};
  while (top > 0) {
    piece c = stack[--top];
    for (;;) {
      const double y0 = c.p0[1], y1 = c.p1[1], y2 = c.p2[1], y3 = c.p3[1];
      if (y0 < low && y1 < low && y2 < low && y3 < low) break;
      if (y0 > high && y1 > high && y2 > high && y3 > high) break;
      const lanes d = c.p3 - c.p0;
      if ((std::fabs(d[1]) < 0.5 && std::fabs(d[0]) < 0.5) || c.depth >= c_fill_path_data::max_bezier_depth) {
        if (!take(c.p0[0], c.p0[1])) return false;
        break;
      }
      lanes q01, q12, q23, r0, r1, m;
      if (grouped) {
        const lanes quarter = {0.25, 0.25}, eighth = {0.125, 0.125};
        const lanes s01 = c.p0 + c.p1, s12 = c.p1 + c.p2, s23 = c.p2 + c.p3;
        const lanes t0 = s01 + s12, t1 = s12 + s23;
        m = (t0 + t1) * eighth;
        q01 = s01 * half, q23 = s23 * half, r0 = t0 * quarter, r1 = t1 * quarter;
      } else {
        q01 = (c.p0 + c.p1) * half, q12 = (c.p1 + c.p2) * half, q23 = (c.p2 + c.p3) * half;
        r0 = (q01 + q12) * half, r1 = (q12 + q23) * half, m = (r0 + r1) * half;
      }
      if (backward) {
        stack[top++] = {c.p0, q01, r0, m, c.depth + 1};
        c = {m, r1, q23, c.p3, c.depth + 1};
      } else {
        stack[top++] = {m, r1, q23, c.p3, c.depth + 1};
        c = {c.p0, q01, r0, m, c.depth + 1};
      }
    }
  }
  return true;
}
}  // namespace

void c_fill_path_data::halve(const double* p, double low, double high) {
  walk_segment<false>(p, low, high, [this](double x, double y) {
    add_sample(x, y);
    return true;
  });
}

void c_fill_path_data::add_bezier_at(const double* p, int depth, double low, double high) {
  const double y0 = p[1], y1 = p[3], y2 = p[5], y3 = p[7];
  if (y0 < low && y1 < low && y2 < low && y3 < low) return;
  if (y0 > high && y1 > high && y2 > high && y3 > high) return;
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
  add_bezier_at(a, depth + 1, low, high);
  add_bezier_at(b, depth + 1, low, high);
}

// Inlined into the halving: most samples only add to the sums of the last cell.
__attribute__((always_inline)) inline void c_fill_path_data::add_sample(double x, double y) {
  if (!kept_row(y, height)) return;
  const int r = int(y);
  // Columns beyond one pixel outside the canvas all behave alike (spans are
  // clipped to the canvas, the antialias pass skips them), so they are held
  // there before the conversion to int.
  const int c = int(std::clamp(x, -3.0, double(width) + 2));
  if (!sampled_ || r != last_row_) {
    if (open_run_) open_run_->next_row = r;
    open_run_ = nullptr;
    if (r >= store_first_row_ && r < store_end_row_) {
      open_run_ = begin_run(c, r);
      if (!sampled_) first_run_ = open_run_;
      begin_point();
    }
    sampled_ = true;
  } else if (open_run_ && c != last_column_) {
    begin_point();
    open_run_->min_column = std::min(open_run_->min_column, c);
    open_run_->max_column = std::max(open_run_->max_column, c);
  }
  if (open_run_) {
    c_fill_path_point& cell = next_cell_[-1];  // the run's last cell
    cell.count += 1;
    cell.sum_x += x;
    cell.sum_y += y;
    cell.column = c;
  }
  last_column_ = c;
  last_row_ = r;
}

c_fill_path_points* c_fill_path_data::begin_run(int column, int row) {
  if (runs_in_last_block_ == runs_per_block_) {
    if (run_count_ > 0) ++run_block_;
    runs_per_block_ = block_records<c_fill_path_points>(run_block_);
    if (run_block_ == run_blocks_.size()) run_blocks_.push_back(new_block<c_fill_path_points>(runs_per_block_));
    runs_in_last_block_ = 0;
  }
  c_fill_path_points& run = *new (run_blocks_[run_block_].get() + runs_in_last_block_++) c_fill_path_points{};
  ++run_count_;
  // The place the next cell will take (a full chunk: the next chunk's first,
  // where begin_point moves the run anyway).
  if (next_cell_) {
    const size_t k = cell_chunk_;
    run.first_cell = uint32_t((k ? uint64_t(512) << k : 0) + uint64_t(next_cell_ - cell_chunks_[k].get()));
  }
  run.start_column = run.min_column = run.max_column = column;
  run.row = row;
  if (sampled_) run.prev_row = last_row_;
  return &run;
}

void c_fill_path_data::begin_point() {
  if (next_cell_ == cells_end_) new_cell_chunk();
  new (next_cell_++) c_fill_path_point{};
  ++open_run_->cell_count;
}

// A run's cells must stay together, so the run being written moves to the
// start of a later chunk with the cells it has so far, and that chunk must
// also hold the cell being begun. The next chunk is as large as all before
// it, which is room enough but for chunk 1: it is only as large as chunk 0,
// and a run that began at place 0 and filled chunk 0 (an edge along a row
// over 1024 pixels) would fill it to the end; such a run goes to chunk 2.
// A chunk passed over is made when a later store first needs it.
void c_fill_path_data::new_cell_chunk() {
  c_fill_path_points& run = *open_run_;
  auto chunk_size = [](size_t k) { return k ? size_t(512) << k : size_t(1024); };
  size_t k = next_cell_ ? cell_chunk_ + 1 : 0;
  while (chunk_size(k) <= run.cell_count) ++k;
  // Places must fit 32 bits: chunk k ends at place 1024·2^k.
  if (k > 22) throw kv_bad_alloc();
  const size_t size = chunk_size(k);
  if (k >= cell_chunks_.size()) cell_chunks_.resize(k + 1);
  if (!cell_chunks_[k]) cell_chunks_[k] = new_block<c_fill_path_point>(size);
  c_fill_path_point* chunk = cell_chunks_[k].get();
  const c_fill_path_point* old = run.cell_count ? cell_at(run.first_cell) : nullptr;
  std::copy(old, old + run.cell_count, chunk);
  run.first_cell = uint32_t(k ? uint64_t(512) << k : 0);
  cell_chunk_ = k;
  next_cell_ = chunk + run.cell_count;
  cells_end_ = chunk + size;
}

c_fill_path_point* c_fill_path_data::cell_at(uint32_t place) const {
  const unsigned k = unsigned(std::bit_width(place >> 10));
  return cell_chunks_[k].get() + (place - (k ? uint32_t(512) << k : 0));
}

void c_fill_path_data::reset_store(int first_row, int end_row) {
  store_first_row_ = first_row, store_end_row_ = end_row;
  store_whole_ = false;
  run_block_ = runs_in_last_block_ = runs_per_block_ = run_count_ = 0;
  cell_chunk_ = 0;
  next_cell_ = cells_end_ = nullptr;
}

void c_fill_path_data::index_rows() {
  // Runs per row, then each row's start, then the runs in the order they
  // were made: the order in which each row's list would have grown.
  const size_t rows = size_t(std::max(store_end_row_ - store_first_row_, 0));
  row_starts_.assign(rows + 1, 0);
  auto each_run = [&](auto visit) {
    for (size_t b = 0; b <= run_block_ && run_count_ > 0; ++b) {
      const size_t n = b < run_block_ ? block_records<c_fill_path_points>(b) : runs_in_last_block_;
      c_fill_path_points* block = run_blocks_[b].get();
      for (size_t i = 0; i < n; ++i) visit(block[i]);
    }
  };
  each_run([&](const c_fill_path_points& run) { ++row_starts_[size_t(run.row - store_first_row_) + 1]; });
  for (size_t r = 1; r <= rows; ++r) row_starts_[r] += row_starts_[r - 1];
  row_next_.assign(row_starts_.begin(), row_starts_.end() - 1);
  row_runs_.resize(run_count_);
  each_run([&](c_fill_path_points& run) { row_runs_[row_next_[size_t(run.row - store_first_row_)]++] = &run; });
}

c_fill_path_line c_fill_path_data::line_of(int r) {
  if (r < store_first_row_ || r >= store_end_row_) return {};
  const size_t i = size_t(r - store_first_row_);
  return {row_runs_.data() + row_starts_[i], size_t(row_starts_[i + 1] - row_starts_[i])};
}

c_fill_path_line c_fill_path_data::runs_of_row(int r) {
  make_whole_store();
  return line_of(r);
}

c_fill_path_data::outline_ends c_fill_path_data::find_outline_ends(size_t first_segment, size_t end_segment) const {
  const double low = -1.0, high = double(height) + 1;
  outline_ends e;
  bool found = false;
  for (size_t s = first_segment; s < end_segment && !found; ++s)
    walk_segment<false>(segments_[s].data(), low, high, [&](double, double y) {
      if (!kept_row(y, height)) return true;
      e.first_row = int(y);
      found = true;
      return false;
    });
  if (!found) return e;
  // Backward from the last sample to the first of another row.
  bool last = false;
  for (size_t s = end_segment; s-- > first_segment;) {
    const bool ran = walk_segment<true>(segments_[s].data(), low, high, [&](double, double y) {
      if (!kept_row(y, height)) return true;
      const int r = int(y);
      if (!last) {
        e.last_row = r;
        last = true;
      } else if (r != e.last_row) {
        e.last_prev_row = r;
        return false;
      }
      return true;
    });
    if (!ran) break;
  }
  return e;
}

void c_fill_path_data::make_whole_store() {
  if (store_whole_ && store_segments_ == segments_.size() && store_outlines_ == outline_ends_.size()) return;
  reset_store(-1, height + 1);
  const double low = -1.0, high = double(height) + 1;
  size_t first = 0;
  for (size_t end : outline_ends_) {
    begin_outline();
    for (size_t s = first; s < end; ++s) add_bezier(segments_[s].data(), low, high);
    if (first_run_) close_outline({first_run_->row, open_run_->row, open_run_->prev_row});
    first = end;
  }
  index_rows();
  store_whole_ = true;
  store_segments_ = segments_.size(), store_outlines_ = outline_ends_.size();
  if (sorted_)
    for (int y = 0; y < height; ++y) {
      c_fill_path_line line = line_of(y);
      sort_runs_by_column(line);
      pair_runs(line, [](int, int) {});
    }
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
  if (!plain_forms) return run.min_column;
  const c_fill_path_cells cells = cells_of(run);
  int m = cells.empty() ? run.start_column : cells.front().column;
  for (const c_fill_path_point& c : cells) m = std::min(m, c.column);
  return m;
}

int c_fill_path_data::run_max_column(const c_fill_path_points& run) const {
  if (!plain_forms) return run.max_column;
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
  // A big mask comes as fresh pages, each first written by rasterize: large
  // pages make that a few faults instead of one per 4 KB.
  kv_advise_large_pages(bitmap->block, size_t(bitmap->width) * (size_t(bitmap->height) + 1));
  return std::make_unique<c_bitmap_shift<unsigned char>>(bitmap, -x0, -y0, width, height, true);
}

namespace {
// Clears rows [from, to) of the bounding box and its ring, clipped to the
// bitmap.
void clear_rows(c_bitmap_shift<unsigned char>& mask, int min_x, int min_y, int max_x, int max_y, int from, int to) {
  const int x0 = std::max(min_x - 1, -mask.x), x1 = std::min(max_x, mask.bitmap->width - mask.x - 1);
  const int y0 = std::max({min_y - 1, -mask.y, from}), y1 = std::min({max_y, mask.bitmap->height - mask.y - 1, to - 1});
  for (int y = y0; y <= y1 && x0 <= x1; ++y) std::memset(mask.row(y) + x0, 0, size_t(x1 - x0 + 1));
}
}  // namespace

void c_fill_path_data::rasterize(c_bitmap_shift<unsigned char>& mask, bool antialias) {
  auto clear = [&](int from, int to) { clear_rows(mask, min_x, min_y, max_x, max_y, from, to); };
  if (plain_forms) {
    clear(INT32_MIN, INT32_MAX);
    make_whole_store();
    for (int y = 0; y < height; ++y) fill_spans(mask, y);
    for (int y = 0; y < height && antialias; ++y) soften_row(mask, y);
    sorted_ = true;
    return;
  }
  // Each canvas row is cleared just before its spans are filled, while it
  // stays in the cache between the two; nothing reads a row before that.
  clear(INT32_MIN, 0);
  clear(height, INT32_MAX);
  if (banded_) {
    rasterize_in_bands(mask, antialias);
  } else {
    // Row y's spans, then the antialias pass over row y − 1: a row's pass
    // reads the spans of the row below and what the pass wrote in the row
    // above, which this order has ready as the two-pass order would, while
    // the runs it walks are still in the cache.
    make_whole_store();
    for (int y = 0; y <= height; ++y) {
      if (y < height) clear(y, y + 1), fill_spans(mask, y);
      if (antialias && y > 0) soften_row(mask, y - 1);
    }
  }
  sorted_ = true;
}

namespace {
// Rows per band: the runs and cells of a band of a large outline stay
// within the processor's second-level cache.
constexpr int band_rows = 64;
}  // namespace

// Each band makes the runs of its rows and of the row above it, whose
// antialias pass waits for the spans of the band's first row. A band's
// halving leaves out pieces wholly more than two rows above or one row below
// those rows; every sample of the rows and the samples before and after it
// along the outline (under half a pixel away) lie in pieces that are kept,
// so the rows get the runs, cells and neighbour rows of the whole pass.
// Next to the canvas's top and bottom the outline may jump over pieces
// left out of every pass, between samples of rows −1 and 0 or of the
// bottom row: bands there keep all the rows the whole pass keeps.
void c_fill_path_data::rasterize_in_bands(c_bitmap_shift<unsigned char>& mask, bool antialias) {
  const int bands = (height + band_rows - 1) / band_rows;
  auto low_of = [&](int k) { return std::max(-1.0, double(k * band_rows) - 2); };
  auto high_of = [&](int k) { return std::min(double(height) + 1, double(std::min((k + 1) * band_rows, height)) + 1); };
  // Each band's segments, in order: those whose control points are not all
  // beyond one side of its halving bounds.
  std::vector<uint32_t> band_starts(size_t(bands) + 1, 0), band_segments;
  std::vector<std::pair<int, int>> span(segments_.size());
  for (size_t s = 0; s < segments_.size(); ++s) {
    const auto& v = segments_[s];
    const double lo = std::min({v[1], v[3], v[5], v[7]}), hi = std::max({v[1], v[3], v[5], v[7]});
    int k0 = int(std::clamp(std::floor(lo / band_rows), 0.0, double(bands)));
    while (k0 > 0 && high_of(k0 - 1) >= lo) --k0;
    while (k0 < bands && high_of(k0) < lo) ++k0;
    int k1 = int(std::clamp(std::floor(hi / band_rows), -1.0, double(bands - 1)));
    while (k1 + 1 < bands && low_of(k1 + 1) <= hi) ++k1;
    while (k1 >= 0 && low_of(k1) > hi) --k1;
    span[s] = {k0, k1};
    for (int k = k0; k <= k1; ++k) ++band_starts[size_t(k) + 1];
  }
  for (int k = 0; k < bands; ++k) band_starts[size_t(k) + 1] += band_starts[size_t(k)];
  band_segments.resize(band_starts[size_t(bands)]);
  {
    std::vector<uint32_t> next(band_starts.begin(), band_starts.end() - 1);
    for (size_t s = 0; s < segments_.size(); ++s)
      for (int k = span[s].first; k <= span[s].second; ++k) band_segments[next[size_t(k)]++] = uint32_t(s);
  }
  std::vector<outline_ends> ends;
  {
    size_t first = 0;
    for (size_t end : outline_ends_) {
      ends.push_back(find_outline_ends(first, end));
      first = end;
    }
  }
  for (int k = 0; k < bands; ++k) {
    const int a = k * band_rows, b = std::min(a + band_rows, height);
    reset_store(std::max(a - 1, 0), b);
    const double low = low_of(k), high = high_of(k);
    size_t outline = 0;
    bool open = false;
    for (uint32_t i = band_starts[size_t(k)]; i < band_starts[size_t(k) + 1]; ++i) {
      const uint32_t s = band_segments[i];
      while (s >= outline_ends_[outline]) {
        if (open) close_outline(ends[outline]);
        open = false;
        ++outline;
      }
      if (!open) begin_outline(), open = true;
      walk_segment<false, true>(segments_[s].data(), low, high, [this](double x, double y) {
        add_sample(x, y);
        return true;
      });
    }
    if (open) close_outline(ends[outline]);
    index_rows();
    if (a > 0 && antialias) {
      // The row above was filled by the band before; its antialias pass
      // walks its runs in the order that band's spans sorted them to.
      c_fill_path_line line = line_of(a - 1);
      sort_runs_by_column(line);
    }
    clear_rows(mask, min_x, min_y, max_x, max_y, a, b);
    for (int y = a; y < b; ++y) {
      fill_spans(mask, y);
      if (antialias && y > 0) soften_row(mask, y - 1);
    }
    if (antialias && b == height) soften_row(mask, b - 1);
  }
}

template <class Fill>
void c_fill_path_data::pair_runs(const c_fill_path_line& line, Fill fill) {
  // Spans between pairs of crossing runs: the even-odd rule over every
  // outline added. An unpaired last crossing fills nothing.
  for (size_t i = next_crossing_run(line, 0); i < line.size();) {
    const size_t j = next_crossing_run(line, i + 1);
    if (j >= line.size()) break;
    line[i]->role = 1;
    line[j]->role = 2;
    fill(run_min_column(*line[i]), run_max_column(*line[j]) + 1);
    i = next_crossing_run(line, j + 1);
  }
  // The outline's own pixels where it only touches the row.
  for (const c_fill_path_points* run : line)
    if (!run->crosses()) fill(run_min_column(*run), run_max_column(*run) + 1);
}

void c_fill_path_data::fill_spans(c_bitmap_shift<unsigned char>& mask, int y) {
  c_fill_path_line line = line_of(y);
  if (line.empty()) return;
  sort_runs_by_column(line);
  unsigned char* row = mask.row(y);
  pair_runs(line, [&](int from, int to) {
    from = std::max(0, from), to = std::min(to, width);
    if (from < to) std::memset(row + from, 255, size_t(to - from));
  });
}

// The antialias pass over row y. Each outline pixel of the canvas looks at
// its four neighbours as they are now (above: already softened; below:
// spans only): with (fx, fy) the mean of its samples within the pixel, the
// edge runs on the side of the "out" neighbours and the coverage is the
// share of the pixel on the inner side, × 255, truncated:
//
//   up down left right   coverage       up down left right   coverage
//    0   1    1    1     1 − fy          1   0    1    0     fx × fy
//    1   0    1    1     fy              0   1    1    0     fx × (1 − fy)
//    1   1    0    1     1 − fx          0   1    0    1     (1 − fx)(1 − fy)
//    1   1    1    0     fx              1   0    0    1     (1 − fx) × fy
//    1   0    0    0     fy              0   0    1    0     fx
//    0   1    0    0     1 − fy          0   0    0    1     1 − fx
//
// Any other pixel keeps its value. Fractions past 1 give values over 255,
// which the byte store wraps: through int, where that wrap is defined.
void c_fill_path_data::soften_row(c_bitmap_shift<unsigned char>& mask, int y) {
  if (plain_forms) {
    for (const c_fill_path_points* run : line_of(y)) {
      for (const c_fill_path_point& cell : cells_of(*run)) {
        const int x = cell.column;
        if (x < 0 || x >= width) continue;
        const bool up = mask.at(x, y - 1) != 0, down = mask.at(x, y + 1) != 0;
        const bool left = mask.at(x - 1, y) != 0, right = mask.at(x + 1, y) != 0;
        const double fx = cell.sum_x / cell.count - x, fy = cell.sum_y / cell.count - y;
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
        mask.row(y)[x] = static_cast<unsigned char>(static_cast<int>(std::trunc(v)));
      }
    }
    return;
  }
  // Without branches on the neighbours, which follow no pattern a processor
  // predicts: each factor is a + b × f with (a, b) = (1, 0), (0, 1) or
  // (1, −1), which give 1, f and 1 − f exactly, and a pixel the table leaves
  // alone is written back with its own value. Both means come from one
  // division of the two sums by the count, lane by lane as two divisions.
  struct factors {
    double ax, bx, ay, by;
    uint8_t keep;  // 0xff: the pixel keeps its value
  };
  static constexpr factors table[16] = {
      {1, 0, 1, 0, 0xff},  {1, -1, 1, 0, 0},  {0, 1, 1, 0, 0},   {1, 0, 1, 0, 0xff},
      {1, 0, 1, -1, 0},    {1, -1, 1, -1, 0}, {0, 1, 1, -1, 0},  {1, 0, 1, -1, 0},
      {1, 0, 0, 1, 0},     {1, -1, 0, 1, 0},  {0, 1, 0, 1, 0},   {1, 0, 0, 1, 0},
      {1, 0, 1, 0, 0xff},  {1, -1, 1, 0, 0},  {0, 1, 1, 0, 0},   {1, 0, 1, 0, 0xff},
  };
  unsigned char* row = mask.row(y);
  const unsigned char* above = mask.row(y - 1);
  const unsigned char* below = mask.row(y + 1);
  const c_fill_path_line line = line_of(y);
  // The runs of a row lie apart in the store: their cells are asked for a
  // few runs ahead, so that the loads overlap.
  constexpr size_t ahead = 4;
  for (size_t i = 0; i < std::min(ahead, line.size()); ++i) __builtin_prefetch(cells_of(*line[i]).first);
  for (size_t i = 0; i < line.size(); ++i) {
    if (i + ahead < line.size()) __builtin_prefetch(cells_of(*line[i + ahead]).first);
    for (const c_fill_path_point& cell : cells_of(*line[i])) {
      const int x = cell.column;
      if (x < 0 || x >= width) continue;
      const int key = (above[x] != 0) << 3 | (below[x] != 0) << 2 | (row[x - 1] != 0) << 1 | (row[x + 1] != 0);
      const factors& t = table[key];
      const lanes n = {double(cell.count), double(cell.count)};
      const lanes f = lanes{cell.sum_x, cell.sum_y} / n - lanes{double(x), double(y)};
      const double v = (t.ax + t.bx * f[0]) * (t.ay + t.by * f[1]) * 255;
      const unsigned char out = static_cast<unsigned char>(static_cast<int>(v));
      row[x] = uint8_t((row[x] & t.keep) | (out & ~t.keep));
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
  if (texture && brush && brush->params[bp::texture_effect].value_i32 == 2) {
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
