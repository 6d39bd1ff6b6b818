// The tip pipeline of the brush engine: a chain of pre-scaled copies of the
// current tip, and the two samplers that make a tip of any real size, sub-pixel
// offset and rotation for one dab.
//
// The chain keeps halved copies so that the resampler reads at most about 1.2 ×
// the wanted size per side; tips above 60 pixels come straight from the chain.
// The work buffers and the work tip are allocated once and reused for every dab
// (the work tip grows once for turned tips larger than it).
#pragma once

#include <memory>
#include <vector>

#include "brush/tips/brush_tip.h"

namespace paint {

// The margin a tip of size s gets on each side to hold its rotation by angle
// (radians): ceil(max(|cos − sin|, |cos + sin|) − 1) × s / 2 truncated, at
// least 0. The ceiling takes the growth of the diagonal to a whole 1, so a
// tip turned by anything but quarter turns gets half its size a side, more
// than the (√2 − 1) / 2 of it the turned square needs.
int rotation_margin(double s, double angle);

// The resampler's horizontal pass over one row of n input values: input x lands
// at t = t0 + x × h (8.8 fixed point) and adds v × w to column t >> 8 and
// v × (h − w) to the next, w = min(h, 256 − (t & 255)). Every column 0 … L of
// out is written; the caller keeps (t0 + (n − 1) × h) >> 8 below L.
void spread_tip_row_plain(const uint16_t* src, int n, int t0, int h, int L, unsigned* out);

// The vertical pass of the resampler over one input row of n values 0 … 255:
// acc0[x] += in[x] × k1 and acc1[x] += in[x] × k0, 16 bits wide. k1 + k0 ≤ 256
// and an output row takes at most 256 of weight in all, so its sums stay below
// 2^16 and no bit is lost. Rows are kept with the top bit flipped, as
// tip_row_spreader takes them: a row that starts here (acc1 for start 1, both
// for start 2) takes 0x8000 + the product instead of adding to what it held.
// vector false keeps to the scalar form. The vector form may read in[n] (a tip
// row's frame) and writes acc0 and acc1 up to n rounded up to 16.
void add_tip_rows(const uint16_t* in, int n, unsigned k1, unsigned k0, uint16_t* acc0, uint16_t* acc1,
                  int start, bool vector = true);

// The horizontal pass worked out once for all output rows of a tip, over the
// rows of the vertical pass: out[j] = (sum over the inputs x that reach column
// j of v[x] × w) >> 16, weights as spread_tip_row_plain's, for the columns
// 0 … L, L included, as every column from the one after the last input on is
// 0. Rows come in with the top bit of every value flipped (v ^ 0x8000), so
// that the vector form can multiply them as signed 16-bit numbers; it adds the
// 0x8000 × weights back per column. The inputs that reach a column are
// consecutive, so each column is a sum of a few products with fixed weights.
class tip_row_spreader {
public:
  static constexpr int most_inputs = 4;
  // Plans the pass for n inputs, start t0 (0 … 256) and step h; the same
  // arguments as the last call keep the plan. False when a column takes more
  // than most_inputs inputs (steps below a third of a pixel) or a step of a
  // pixel or more leaves columns between, where the plain form is to be used.
  bool plan(int n, int t0, int h);
  // The columns the inputs reach, (t0 + n × h + 255) >> 8.
  int columns() const { return columns_; }
  // The pass over one flipped row of the planned length, readable up to
  // row[n + 7], into out[0 … L] for an L of at least columns(). Only after a
  // plan that returned true. vector false keeps to the scalar form.
  void spread(const uint16_t* row, uint16_t* out, int L, bool vector = true) const {
    form(vector)(*this, row, out);
    zero_tail(out, L);
  }
  // The same in two steps: the planned form for out[0 … columns()], then the
  // zero columns up to L (one or two at most in the resampler: stores, not a
  // call).
  using row_form = void (*)(const tip_row_spreader&, const uint16_t* row, uint16_t* out);
  row_form form(bool vector) const { return vector ? form_ : scalar_form_; }
  void zero_tail(uint16_t* out, int L) const {
    if (columns_ + 1 <= L) out[columns_ + 1] = 0;
    if (columns_ + 2 <= L) out[columns_ + 2] = 0;
    for (int j = columns_ + 3; j <= L; j++) out[j] = 0;
  }
  // Whether the last plan has a vector form (steps of at least 0.58 pixel and
  // four columns or more); spread falls back to the scalar form otherwise.
  bool vector_planned() const { return ok_ && vector_ok_; }
  // Whether this processor runs the vector forms (AVX2).
  static bool has_vector_form();

  // The vector plan, for a row loop that runs it inline: eight output columns
  // as two halves of four, each half reading eight inputs from its window
  // start and picking every column's inputs in pairs, with 16-bit weights
  // beside them and the 0x8000 × weights to add back. The groups cover
  // 0 … columns(); split: fewer than eight columns, the halves overlap.
  struct alignas(32) group {
    uint16_t pick[2][16];  // byte shuffles (two bytes per input) for inputs 0, 1 and 2, 3 of each column
    int16_t weight[2][16];
    int32_t unflip[8];
    int window[2];  // first input of each half's window
    int column[2];  // first output column of each half
  };
  const std::vector<group>& groups() const { return groups_; }
  bool split() const { return split_; }
  int inputs() const { return inputs_; }  // most inputs of one column, 1 … most_inputs

private:
  bool plan_half(group& g, int half, int column);
  template <int K>
  static void spread_k(const tip_row_spreader& sp, const uint16_t* row, uint16_t* out);
  template <int K, bool Split>
  static void spread_avx2(const tip_row_spreader& sp, const uint16_t* row, uint16_t* out);

  row_form form_ = nullptr, scalar_form_ = nullptr;  // the planned forms, vector where it runs
  int n_ = -1, t0_ = -1, h_ = -1;                // the arguments of the last plan
  int columns_ = 0;
  bool ok_ = false, vector_ok_ = false;
  bool split_ = false;  // fewer than eight columns: the halves overlap
  int inputs_ = 0;
  std::vector<int> first_;        // per column: its first input
  std::vector<uint8_t> count_;    // per column: how many inputs reach it
  std::vector<uint16_t> weight_;  // per column most_inputs weights, 0 where unused
  std::vector<group> groups_;
};

class BrushBitmap_factory {
public:
  // Reads the maximum brush size M once: chain and buffers hold 1.5 × M + 2.
  BrushBitmap_factory();
  virtual ~BrushBitmap_factory();
  BrushBitmap_factory(const BrushBitmap_factory&) = delete;
  BrushBitmap_factory& operator=(const BrushBitmap_factory&) = delete;

  // Makes the tip (not owned) the source and rebuilds the chain; the same tip
  // again changes nothing.
  void set_src_bitmap(BrushBitmap* tip);
  // Without a source tip, makes the default square the source (the chain
  // built now instead of at the first request).
  void ensure_source();
  // The next count requests use this tip (not owned) instead of the chain.
  void set_override(BrushBitmap* tip, int count);

  // A tip of size s at offset (fx, fy) (a negative offset counts from 1): above
  // 60 pixels the chain tip of the whole size, else resampled into the work tip.
  // Null for sizes outside 0 … largest size, offsets outside −1 … 1 or no tip.
  BrushBitmap* scaled(double s, double fx, double fy);
  // The tip of size s rotated by angle (radians) at offset (fx, fy), with the
  // margin it needs on each side written to *margin. The output is out when it is
  // large enough, else a new tip that the caller owns; this factory's own work
  // tip is grown to hold it instead, and keeps that size: with its margins a
  // turned tip is about twice the dab's size, more than the work tip holds
  // for large dabs, and a tip made and freed for every dab cost many times
  // its sampling. Null as for scaled, and for sizes below 1/256 pixel.
  BrushBitmap* rotated(double s, double fx, double fy, double angle, BrushBitmap* out, int* margin);
  // Resamples the input tip to size s at offset (fx, fy) in 0 … 1. The output is
  // out when it is large enough, else a new tip that the caller owns. Tips hold
  // 0 … 255, which the 16 bits of the vertical pass rely on.
  BrushBitmap* resample(double s, double fx, double fy, BrushBitmap* out);
  // The same bytes by the plain two passes over whole buffers: the reference of
  // resample, which streams the rows.
  BrushBitmap* resample_plain(double s, double fx, double fy, BrushBitmap* out);
  // Whether resample may use the vector forms where the processor has them
  // (on by default; off runs the scalar forms of the same passes).
  void use_vector_forms(bool on) { vector_forms_ = on; }
  // Whether the vector forms may include the AVX-512 one (on by default; off
  // keeps to the AVX2 form, so that the tests see both on one processor).
  void use_widest_forms(bool on) { widest_forms_ = on; }

  // Chain entry n, built by halving entry 2n or by resampling when missing;
  // null for n outside 1 … chain length − 1.
  BrushBitmap* get_or_build(int n);
  BrushBitmap* get_cached(int n) const;
  // get_or_build(k), then k halved while k > 2.
  void build_chain(int k);

  int chain_length() const { return static_cast<int>(chain_.size()); }
  int largest_size() const { return largest_; }
  BrushBitmap* source() const { return source_; }
  BrushBitmap* work_tip() const { return work_tip_.get(); }

private:
  BrushBitmap* default_square();
  // The override tip while its count lasts.
  BrushBitmap* take_override();
  // The tip resample reads for size s: the override, else the first chain tip
  // of at least 1.2 × s, else the source.
  BrushBitmap* resample_input(double s);
  // Resamples in: the horizontal pass over all rows into a_, then the vertical
  // pass into b_, then the output.
  BrushBitmap* resample_two_pass(BrushBitmap* in, double s, double fx, double fy, BrushBitmap* out);

  std::vector<std::unique_ptr<BrushBitmap>> chain_;
  BrushBitmap* source_ = nullptr;
  BrushBitmap* override_ = nullptr;
  int override_count_ = 0;
  // Work buffers of the two resampling passes, cap × cap each.
  int cap_ = 0;
  std::vector<unsigned> a_;
  std::vector<unsigned> b_;
  // The two output rows of the streaming resampler.
  std::vector<uint16_t> rows_;
  // Plans of the horizontal pass by start offset 0 … 256: in a stroke of one
  // size only the sub-pixel offset changes from dab to dab (and the size of
  // the output, which the plans do not depend on).
  std::vector<tip_row_spreader> spreaders_;
  bool vector_forms_ = true;
  bool widest_forms_ = true;
  int largest_ = 0;
  std::unique_ptr<BrushBitmap> work_tip_;
  std::unique_ptr<BrushBitmap> default_square_;
};

// The brush engine's set of tip factories and the current one.
class BrushBitmapFactory {
public:
  virtual ~BrushBitmapFactory() = default;
  // The current factory; without one, a new one when the list is empty, else the first.
  BrushBitmap_factory* get();

private:
  std::vector<std::unique_ptr<BrushBitmap_factory>> factories_;
  BrushBitmap_factory* current_ = nullptr;
};

}  // namespace paint
