// The tip pipeline of the brush engine: a chain of pre-scaled copies of the
// current tip, and the two samplers that make a tip of any real size, sub-pixel
// offset and rotation for one dab.
//
// The chain keeps halved copies so that the resampler reads at most about 1.2 ×
// the wanted size per side; tips above 60 pixels come straight from the chain.
// The work buffers and the work tip are allocated once and reused for every dab.
#pragma once

#include <memory>
#include <vector>

#include "brush/brush_tip.h"

namespace paint {

// The margin a tip of size s needs on each side to hold its rotation by angle
// (radians): ceil((max(|cos − sin|, |cos + sin|) − 1) × s / 2), at least 0.
int rotation_margin(double s, double angle);

// The resampler's horizontal pass over one row of n input values: input x lands
// at t = t0 + x × h (8.8 fixed point) and adds v × w to column t >> 8 and
// v × (h − w) to the next, w = min(h, 256 − (t & 255)). Every column 0 … L of
// out is written; the caller keeps (t0 + (n − 1) × h) >> 8 below L.
void spread_tip_row_plain(const uint16_t* src, int n, int t0, int h, int L, unsigned* out);

// The same pass worked out once for all rows of a tip: the inputs that reach a
// column are consecutive, so each column is a sum of a few products with fixed
// weights, none waiting on another (the plain form adds every input through
// memory, each add waiting on the last).
class tip_row_spreader {
public:
  static constexpr int most_inputs = 4;
  // Plans the pass for n inputs, start t0, step h and columns 0 … L; false when
  // a column takes more than most_inputs inputs (steps below a third of a
  // pixel) or a step of a pixel or more leaves columns between, where the plain
  // form is to be used.
  bool plan(int n, int t0, int h, int L);
  // The pass over one row of the planned length; src[n] must be readable (a
  // tip row's frame), as the vector form reads inputs two at a time. vector
  // false keeps to the scalar form.
  void spread(const uint16_t* src, unsigned* out, bool vector = true) const;
  // Whether this processor runs the vector form (AVX2).
  static bool has_vector_form();

private:
  template <int K>
  void spread_k(const uint16_t* src, unsigned* out) const;
  void spread_avx2(const uint16_t* src, unsigned* out) const;

  int inputs_ = 0;  // most inputs of one column, 1 … most_inputs
  int columns_ = 0;
  int stride_ = 0;                // columns rounded up to a multiple of 8
  std::vector<int> first_;        // per column: its first input (0 in the padding)
  std::vector<int> last_;         // per column: its last input, while planning
  std::vector<unsigned> weight_;  // most_inputs rows of stride weights, 0 where unused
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
  // The next count requests use this tip (not owned) instead of the chain.
  void set_override(BrushBitmap* tip, int count);

  // A tip of size s at offset (fx, fy) (a negative offset counts from 1): above
  // 60 pixels the chain tip of the whole size, else resampled into the work tip.
  // Null for sizes outside 0 … largest size, offsets outside −1 … 1 or no tip.
  BrushBitmap* scaled(double s, double fx, double fy);
  // The tip of size s rotated by angle (radians) at offset (fx, fy), with the
  // margin it needs on each side written to *margin. The output is out when it is
  // large enough, else a new tip that the caller owns. Null as for scaled, and
  // for sizes below 1/256 pixel.
  BrushBitmap* rotated(double s, double fx, double fy, double angle, BrushBitmap* out, int* margin);
  // Resamples the input tip to size s at offset (fx, fy) in 0 … 1. The output is
  // out when it is large enough, else a new tip that the caller owns.
  BrushBitmap* resample(double s, double fx, double fy, BrushBitmap* out);
  // The same bytes by the plain two passes over whole buffers: the reference of
  // resample, which streams the rows.
  BrushBitmap* resample_plain(double s, double fx, double fy, BrushBitmap* out);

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
  tip_row_spreader spreader_;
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
