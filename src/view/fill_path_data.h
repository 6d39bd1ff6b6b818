// The outline scan fill: closed outlines of cubic segments turned into an
// 8-bit coverage mask of the canvas, optionally antialiased along the edge,
// and handed to the brush engine, the selection or a separate tile grid.
//
// Edges are not intersected with scan lines. Each cubic is flattened into
// samples under half a pixel apart; consecutive samples of one row form a
// run, and every run knows the rows of the runs before and after it along the
// outline. A run whose neighbours lie on different rows crosses its row; the
// crossing runs of a row, ordered by column, bound the spans of the even-odd
// rule. A run whose neighbours lie on the same row only touches it: its pixels
// are filled but it bounds no span. The outline's own pixels are always
// filled; the antialias pass then softens them from the mean position of the
// samples that fell into each pixel.
//
// The outlines are kept as given, and the runs are made when needed. A
// rasterize makes them a band of rows at a time, each band's runs and cells
// held in the same reused store while its rows are filled: a big outline
// then needs memory for one band rather than for all its runs, and the rows
// read them from the cache. A band's pass halves only the pieces of the
// outline that reach its rows or the two rows on either side, which keeps
// every sample and neighbour a whole pass would give its rows; outlines with
// segments too large or not finite for that to hold take the whole pass.
//
// Short-lived: made on a view, given one or more outlines (several combine
// under the even-odd rule, so an inner outline makes a hole), used once for
// output and dropped, all within one routine. GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "raster/bitmap/bitmap.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/pixel_format.h"
#include "raster/tiles/tiles.h"

namespace paint {

class CPicture;
class PicView;
class SubPath;
struct kernel_row;
using brush_kernel = void (*)(kernel_row& row);

// One pixel of a run: the sums of the samples that fell into it.
struct c_fill_path_point {
  double sum_x = 0, sum_y = 0;  // canvas coordinates
  int32_t count = 0;
  int32_t column = 0;
};

// The pixels of one run: a stretch of its outline set's cell store, in the
// order the outline passed them.
struct c_fill_path_cells {
  c_fill_path_point* first = nullptr;
  uint32_t count = 0;
  c_fill_path_point* begin() const { return first; }
  c_fill_path_point* end() const { return first + count; }
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  c_fill_path_point& front() const { return first[0]; }
  c_fill_path_point& back() const { return first[count - 1]; }
};

// A run: consecutive outline samples in one row. Its cells lie together in
// the cell store (c_fill_path_data::cells_of); a 32-bit place there, not a
// pointer, keeps the record small, as a big outline set has millions.
struct c_fill_path_points {
  uint32_t first_cell = 0;  // the place of the first cell in the cell store
  uint32_t cell_count = 0;
  int32_t prev_row = no_row;  // rows of the neighbouring runs along the outline
  int32_t next_row = no_row;
  int32_t start_column = 0;  // the column of the run's first sample
  int32_t min_column = 0, max_column = 0;  // over its cells, kept as they are made
  int32_t row = 0;
  int32_t role = 0;  // 1 starts a span, 2 ends one (written by rasterize)
  // Neighbours on the same row: the outline touches the row and turns back,
  // or the run was retired when its ring closed. Such a run bounds no span.
  bool crosses() const { return prev_row != next_row; }
  static constexpr int32_t no_row = -10000;
};

// The runs of one row: a stretch of the outline set's row index, in the
// order they were made until rasterize sorts them.
struct c_fill_path_line {
  c_fill_path_points** first = nullptr;
  size_t count = 0;
  c_fill_path_points** begin() const { return first; }
  c_fill_path_points** end() const { return first + count; }
  size_t size() const { return count; }
  bool empty() const { return count == 0; }
  c_fill_path_points*& operator[](size_t i) const { return first[i]; }
};

// Frees the large blocks that hold an outline set's runs and cells.
struct c_fill_path_block_free {
  void operator()(void* block) const noexcept;
};
template <class T>
using c_fill_path_block = std::unique_ptr<T[], c_fill_path_block_free>;

class c_fill_path_data {
public:
  explicit c_fill_path_data(PicView* view);
  virtual ~c_fill_path_data();
  c_fill_path_data(const c_fill_path_data&) = delete;
  c_fill_path_data& operator=(const c_fill_path_data&) = delete;

  // One closed outline: segment i runs from item i to item i + 1 and the last
  // item closes back to the first. Null, or a single item, adds no segment;
  // a segment with a coordinate that is not finite is left out.
  void add_path(const SubPath* sub_path);

  // A mask for this outline set: canvas addressing (pixel (x, y) is
  // mask.at(x, y)), all 0. Only the bounding box and its one-pixel ring are
  // backed by memory, so a small outline on a huge canvas costs little; reads
  // through c_bitmap_shift's covers() and is_block_empty stay inside it.
  std::unique_ptr<c_bitmap_shift<unsigned char>> make_mask() const;
  // Fills the mask from the collected runs (255 inside, 0 outside) and, when
  // asked, softens the outline pixels. Writes only the role fields of the
  // runs, so calling it again gives the same mask.
  void rasterize(c_bitmap_shift<unsigned char>& mask, bool antialias);

  // Output operations. Each builds and rasterizes its own mask, opens its
  // own engine operation (34 paint, 3 erase, 5 selection) on the view's
  // picture and ends it, so each makes one undo record. Strengths are
  // 0 … 256 (256 full). A texture multiplies the coverage, tiled from the
  // canvas origin; with the brush's fill texture mode 2 fill colours through
  // it instead.
  void fill(int opacity, bool antialias, c_bitmap<unsigned char>* texture, brush_kernel blend);
  void erase(int density, bool antialias, c_bitmap<unsigned char>* texture);
  // Adds the coverage to the selection, or replaces the selection by it.
  void fill_selection(int opacity, bool antialias, c_bitmap<unsigned char>* texture, bool replace);
  void subtract_selection(int opacity, bool antialias, c_bitmap<unsigned char>* texture);
  // Writes colour (0x00BBGGRR) and alpha = (opacity × coverage) >> 8 into the
  // tiles of a separate grid (a vector object's), cleared first; tiles under
  // an empty 64 × 64 mask block keep their contents. Tiles get blocks from the
  // grid's manager as needed.
  void render_to_tiles(Tiles* grid, uint32_t colour, int opacity, bool antialias);

  // Row operations.
  // Stable by start column: runs that start in one column keep the order in
  // which they were made.
  void sort_runs_by_column(c_fill_path_line& line);
  // The index of the first run at or after index that crosses its row, or
  // the line's size.
  static size_t next_crossing_run(const c_fill_path_line& line, size_t index);
  int run_min_column(const c_fill_path_points& run) const;
  int run_max_column(const c_fill_path_points& run) const;

  // The runs of canvas row r (−1 … canvas height) of every outline added,
  // in the order they were made, or after a rasterize in the order it
  // sorted them, with the roles it gave them.
  c_fill_path_line runs_of_row(int r);
  // A run's cells.
  c_fill_path_cells cells_of(const c_fill_path_points& run) const {
    return {run.cell_count ? cell_at(run.first_cell) : nullptr, run.cell_count};
  }

  PicView* view;     // not owned
  CPicture* picture; // the view's picture; not owned
  int32_t width = 0, height = 0;  // of the canvas
  // Widened by every anchor and control point: truncated minima, truncated
  // maxima plus one.
  int32_t min_x = 0, min_y = 0, max_x = c_fill_path_points::no_row, max_y = c_fill_path_points::no_row;

  // Halving deeper than this stops with a sample: far below half a pixel for
  // any segment that fits a canvas, and it keeps outlines from files and
  // scripts (huge or unbounded coordinates) from running away.
  static constexpr int max_bezier_depth = 24;

  // The plain forms of the halving (recursive, one coordinate at a time), of
  // the row sort (std::stable_sort over the runs) and of rasterize (the runs
  // of the whole outline set, all spans, then the antialias pass), which the
  // faster forms used by default must match sample for sample and byte for
  // byte. For tests.
  bool plain_forms = false;

private:
  // What closing an outline's ring of runs needs: the rows of its first and
  // last runs and the row before its last run (no_row where there is none).
  struct outline_ends {
    int32_t first_row = c_fill_path_points::no_row, last_row = c_fill_path_points::no_row;
    int32_t last_prev_row = c_fill_path_points::no_row;
  };

  // Outline building: a segment is halved until its end points lie under
  // half a pixel apart, pieces wholly above low or below high left out; the
  // start of each last piece is a sample. Runs are kept for the rows of the
  // store only; samples of other rows still end and begin runs.
  void add_bezier(const double* p, double low, double high);
  void add_bezier_at(const double* p, int depth, double low, double high);
  void halve(const double* p, double low, double high);
  void add_sample(double x, double y);
  c_fill_path_points* begin_run(int column, int row);
  void begin_point();
  void begin_outline();
  void close_outline(const outline_ends& ends);
  outline_ends find_outline_ends(size_t first_segment, size_t end_segment) const;

  // The run store: emptied (its blocks kept) and set to keep rows
  // [first_row, end_row).
  void reset_store(int first_row, int end_row);
  // The runs of every outline in the store, indexed, and, after a
  // rasterize, sorted and paired as it left them.
  void make_whole_store();
  void rasterize_in_bands(c_bitmap_shift<unsigned char>& mask, bool antialias);
  c_fill_path_line line_of(int r);
  // Pairs the crossing runs of a sorted row into spans, marking their roles,
  // and hands each span and each touching run's columns to fill.
  template <class Fill>
  void pair_runs(const c_fill_path_line& line, Fill fill);
  void fill_spans(c_bitmap_shift<unsigned char>& mask, int y);
  void soften_row(c_bitmap_shift<unsigned char>& mask, int y);
  void new_cell_chunk();
  c_fill_path_point* cell_at(uint32_t place) const;
  void index_rows();
  // An engine operation around output(); taken back when output throws.
  template <class Output>
  void run_operation(uint16_t id, Output output);

  // The outlines: each finite segment's control points (x0, y0 … x3, y3) in
  // order, and the end of each outline's segments. Banded says a band's
  // pass gives its rows what the whole pass would: every coordinate finite
  // and of a size its grouped sums keep exact, and every segment small
  // enough that its halving never stops at the depth limit with its pieces'
  // end points half a pixel or more apart.
  std::vector<std::array<double, 8>> segments_;
  std::vector<size_t> outline_ends_;
  bool banded_ = true;
  // A rasterize has sorted and paired the rows.
  bool sorted_ = false;

  // The run store, for rows [store_first_row_, store_end_row_): the whole
  // outline set's runs after make_whole_store (for store_segments_ segments
  // in store_outlines_ outlines), else one band's.
  int32_t store_first_row_ = 0, store_end_row_ = 0;
  bool store_whole_ = false;
  size_t store_segments_ = 0, store_outlines_ = 0;
  // Every run, owned, in blocks that never move; emptied for reuse.
  std::vector<c_fill_path_block<c_fill_path_points>> run_blocks_;
  size_t run_block_ = 0;  // the block being filled
  size_t runs_in_last_block_ = 0, runs_per_block_ = 0, run_count_ = 0;
  // The row index: the runs of row r are row_runs_[row_starts_[r −
  // store_first_row_] …]. Made by a counting pass over the runs.
  std::vector<c_fill_path_points*> row_runs_;
  std::vector<uint32_t> row_starts_, row_next_;
  // Cell store: the runs' cells in the order they were made, in chunks that
  // double in size, so that a place's chunk is its bit length: chunk 0 holds
  // places 0 … 1023, chunk k ≥ 1 places 1024·2^(k−1) … 1024·2^k − 1.
  // A run moving on may pass a chunk over (new_cell_chunk), which stays
  // null until needed. Emptied for reuse, the store starts again at chunk 0.
  std::vector<c_fill_path_block<c_fill_path_point>> cell_chunks_;
  size_t cell_chunk_ = 0;  // the chunk being filled
  c_fill_path_point* next_cell_ = nullptr;
  c_fill_path_point* cells_end_ = nullptr;  // of the chunk being filled
  std::vector<uint64_t> sort_keys_;  // sort_runs_by_column's scratch
  std::vector<c_fill_path_points*> sort_runs_;
  // The outline being added: its first run (when its first sample fell in
  // the store's rows), the run taking its samples (none while they fall
  // outside), and the row and column of its last sample.
  c_fill_path_points* first_run_ = nullptr;
  c_fill_path_points* open_run_ = nullptr;
  bool sampled_ = false;
  int32_t last_row_ = 0, last_column_ = 0;
};

// m = (m × t × 257 + 1024) >> 16 over the canvas part of the mask backed by
// memory, the texture tiled from canvas pixel (0, 0). Nothing for an empty
// texture.
void multiply_mask_by_texture(c_bitmap_shift<unsigned char>& mask, const c_bitmap<unsigned char>& texture);

// The pixels of one 64 × 64 tile block of pixel format BPP at tile origin
// (ox, oy): for every canvas pixel in [x0, x1) × [y0, y1) the colour bytes
// from colour (0x00BBGGRR; a grey format takes the blue byte) and alpha
// (opacity × mask) >> 8.
template <int BPP>
void write_coverage_pixels(uint8_t* block, int ox, int oy, int x0, int y0, int x1, int y1,
                           const c_bitmap_shift<unsigned char>& mask, uint32_t colour, int opacity) {
  using format = t_pixel_format<BPP>;
  const uint8_t r = uint8_t(colour), g = uint8_t(colour >> 8), b = uint8_t(colour >> 16);
  for (int y = y0; y < y1; ++y) {
    const unsigned char* m = mask.row(y);
    uint8_t* px = block + size_t((y - oy) * 64 + (x0 - ox)) * BPP;
    for (int x = x0; x < x1; ++x, px += BPP) {
      format::put_colour(px, r, g, b);
      px[format::alpha] = uint8_t((unsigned(opacity) * m[x]) >> 8);
    }
  }
}

}  // namespace paint
