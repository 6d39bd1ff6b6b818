#include "brush/tips/brush_tip_factory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "base/cpu_targets.h"
#include "brush/brush_settings.h"
#include "brush/tips/brush_tip_factory_forms.h"
#include "platform/core/clock.h"
#include "platform/core/debug.h"


namespace paint {

namespace {

constexpr int default_square_size = 400;

// Whether s is a size the samplers accept.
bool valid_size(double s, int largest) { return s >= 0 && s <= largest; }
bool valid_offset(double f) { return f >= 0 && f <= 1; }

// out when it can hold a tip of size n (its size set to n), else a new tip.
BrushBitmap* output_tip(BrushBitmap* out, int n) {
  if (out && n <= out->capacity()) {
    out->size = n;
    return out;
  }
  return new BrushBitmap(n);
}

}  // namespace

void spread_tip_row_plain(const uint16_t* src, int n, int t0, int h, int L, unsigned* out) {
  std::memset(out, 0, sizeof(unsigned) * (L + 1));
  int t = t0;
  for (int x = 0; x < n; x++, t += h) {
    const unsigned v = src[x], w = static_cast<unsigned>(std::min(h, 256 - (t & 255)));
    out[t >> 8] += v * w;
    out[(t >> 8) + 1] += v * (h - w);
  }
}

namespace {

template <int Start>
void add_tip_rows_scalar(const uint16_t* in, int n, unsigned k1, unsigned k0, uint16_t* acc0, uint16_t* acc1) {
  for (int x = 0; x < n; x++) {
    acc0[x] = uint16_t((Start == 2 ? 0x8000u : acc0[x]) + in[x] * k1);
    acc1[x] = uint16_t((Start >= 1 ? 0x8000u : acc1[x]) + in[x] * k0);
  }
}

void add_tip_rows_scalar(const uint16_t* in, int n, unsigned k1, unsigned k0, uint16_t* acc0, uint16_t* acc1,
                         int start) {
  if (start == 0) add_tip_rows_scalar<0>(in, n, k1, k0, acc0, acc1);
  else if (start == 1) add_tip_rows_scalar<1>(in, n, k1, k0, acc0, acc1);
  else add_tip_rows_scalar<2>(in, n, k1, k0, acc0, acc1);
}

// The streaming resampler's row loop over the input tip in, step h and start
// u: each input row is added into the two output rows it touches (acc0 and
// acc1, k1 and h − k1 as their weights); output row c is complete when the
// next input row starts below it, and is spread into tip row c. Rows the
// inputs do not reach, up to L, are zeroed.
void stream_tip_scalar(const BrushBitmap& in, int h, int u, uint16_t* acc0, uint16_t* acc1,
                       const tip_row_spreader& spreader, BrushBitmap& tip, int L) {
  const int n = in.size;
  auto emit = [&](const uint16_t* acc, int row) { spreader.spread(acc, tip.row(row), L, false); };
  // The inputs start in row 0 or 1 (an offset of a whole pixel) and end
  // before row L (u + n × h ≤ 256 × (s + fy)).
  int c = u >> 8;
  if (c > 0) std::fill_n(tip.row(0), L + 1, uint16_t(0));
  for (int y = 0; y < n; y++, u += h) {
    int start = y == 0 ? 2 : 0;  // a row starts with the first input that reaches it
    if (y > 0 && (u >> 8) != c) {
      emit(acc0, c);
      std::swap(acc0, acc1);
      c = u >> 8;
      start = 1;
    }
    const unsigned k1 = static_cast<unsigned>(std::min(h, 256 - (u & 255)));
    add_tip_rows_scalar(in.row(y), n, k1, h - k1, acc0, acc1, start);
  }
  emit(acc0, c);
  if (c + 1 < L) emit(acc1, c + 1);
  for (int row = c + 2; row < L; row++) std::fill_n(tip.row(row), L + 1, uint16_t(0));  // rows below
}

}  // namespace

void add_tip_rows(const uint16_t* in, int n, unsigned k1, unsigned k0, uint16_t* acc0, uint16_t* acc1, int start,
                  bool vector) {
#ifdef KV_HAVE_AVX2
  if (vector && tip_row_spreader::has_vector_form()) {
    tip_forms::add_tip_rows_avx2(in, n, k1, k0, acc0, acc1, start);
    return;
  }
#endif
  (void)vector;
  add_tip_rows_scalar(in, n, k1, k0, acc0, acc1, start);
}

bool tip_row_spreader::plan(int n, int t0, int h) {
  if (n == n_ && t0 == t0_ && h == h_) return ok_;
  n_ = n, t0_ = t0, h_ = h;
  ok_ = vector_ok_ = false;
  if (n <= 0 || h <= 0 || h >= 256 || t0 < 0 || t0 > 256) return false;
  // Input x lands at t = t0 + x × h and reaches column t >> 8 with weight w =
  // min(h, 256 − (t & 255)) and the next with h − w when that is not 0, as in
  // the plain form; a column's inputs are consecutive, so the k-th to reach it
  // is x − its first. The inputs end inside column C − 1.
  const int C = (t0 + n * h + 255) >> 8;
  columns_ = C;
  first_.assign(C, 0);
  count_.assign(C, 0);
  weight_.assign(size_t(C) * most_inputs, 0);
  int* first = first_.data();
  uint8_t* count = count_.data();
  uint16_t* weight = weight_.data();
  auto reach = [&](int col, int x, int w) {
    const int k = count[col];
    if (k == most_inputs) return false;
    count[col] = uint8_t(k + 1);
    if (k == 0) first[col] = x;
    weight[size_t(col) * most_inputs + k] = uint16_t(w);
    return true;
  };
  for (int x = 0, t = t0; x < n; x++, t += h) {
    const int col = t >> 8, w = std::min(h, 256 - (t & 255));
    if (!reach(col, x, w) || (w < h && !reach(col + 1, x, h - w))) return false;
  }
  int most = 1;
  for (int j = 0; j < C; j++) most = std::max(most, int(count[j]));
  inputs_ = most;
  ok_ = true;
  switch (most) {
    case 1: scalar_form_ = spread_k<1>; break;
    case 2: scalar_form_ = spread_k<2>; break;
    case 3: scalar_form_ = spread_k<3>; break;
    default: scalar_form_ = spread_k<4>; break;
  }
  form_ = scalar_form_;

  // Vector groups of eight columns cover 0 … C, the last one ending at C
  // (overlapping the one before where C + 1 is no multiple of eight), so that
  // no store passes the first zero column; below eight columns two halves of
  // four overlap.
  const int columns = C + 1;
  split_ = columns < 8;
  if (columns < 4) return true;
  groups_.resize(split_ ? 1 : (columns + 7) / 8);
  for (size_t i = 0; i < groups_.size(); i++) {
    group& g = groups_[i];
    const int lo = split_ ? 0 : std::min(8 * int(i), columns - 8), hi = split_ ? columns - 4 : lo + 4;
    if (!plan_half(g, 0, lo) || !plan_half(g, 1, hi)) return true;
  }
  vector_ok_ = true;
  if (has_vector_form()) {
    if (split_)
      form_ = most > 2 ? spread_avx2<4, true> : spread_avx2<2, true>;
    else
      form_ = most > 2 ? spread_avx2<4, false> : spread_avx2<2, false>;
  }
  return true;
}

// Half 0 or 1 of g: columns column … column + 3, lanes 4 × half … 4 × half + 3.
// False when their inputs do not fit one window of eight.
bool tip_row_spreader::plan_half(group& g, int half, int column) {
  const int* first = first_.data();
  const uint8_t* counts = count_.data();
  const uint16_t* weights = weight_.data();
  const int columns = columns_;
  // First inputs grow with the column, so the window starts at the first one.
  const int window = column < columns ? first[column] : 0;
  g.window[half] = window;
  g.column[half] = column;
  static const uint16_t none[most_inputs] = {};
  for (int i = 0; i < 4; i++) {
    const int j = column + i, e = 2 * (4 * half + i);
    const int count = j < columns ? counts[j] : 0;
    const int at = count ? first[j] - window : 0;
    if (at + count > 8) return false;
    const uint16_t* w = count ? weights + size_t(j) * most_inputs : none;
    // Input k of the column sits in element e + (k & 1) of pick[k >> 1], as the
    // byte pair 2 (at + k), 2 (at + k) + 1; an input a column does not have
    // has weight 0, so whatever its pick reads adds nothing.
    const uint32_t picks = uint32_t(at) * 0x02020202u + 0x03020100u;
    const uint32_t picks23 = picks + 0x04040404u;
    std::memcpy(&g.pick[0][e], &picks, 4);
    std::memcpy(&g.pick[1][e], &picks23, 4);
    std::memcpy(&g.weight[0][e], w, 4);
    std::memcpy(&g.weight[1][e], w + 2, 4);
    g.unflip[e / 2] = int32_t(0x8000u * (w[0] + w[1] + w[2] + w[3]));
  }
  return true;
}

template <int K>
void tip_row_spreader::spread_k(const tip_row_spreader& sp, const uint16_t* row, uint16_t* out) {
  const int* first = sp.first_.data();
  const uint16_t* w = sp.weight_.data();
  const int columns = sp.columns_;
  for (int j = 0; j < columns; j++, w += most_inputs) {
    const uint16_t* p = row + first[j];
    unsigned sum = (p[0] ^ 0x8000u) * w[0];
    for (int k = 1; k < K; k++) sum += (p[k] ^ 0x8000u) * w[k];
    out[j] = uint16_t(sum >> 16);
  }
  out[columns] = 0;
}

int rotation_margin(double s, double angle) {
  double c = std::cos(angle), sn = std::sin(angle);
  double g = std::ceil(std::max(std::fabs(c - sn), std::fabs(c + sn)) - 1) * s * 0.5;
  return g > 0 ? static_cast<int>(g) : 0;
}

BrushBitmap_factory::BrushBitmap_factory() {
  double m = get_max_brush_size();
  int n = static_cast<int>(1.5 * m + 2);
  largest_ = static_cast<int>(1.5 * m);
  chain_.resize(n);
  cap_ = n;
  a_.resize(size_t(n) * n);
  b_.resize(size_t(n) * n);
  rows_.resize(2 * size_t((n + 7 + 15) & ~15));
  spreaders_.resize(257);
  work_tip_ = std::make_unique<BrushBitmap>(n);
}

BrushBitmap_factory::~BrushBitmap_factory() = default;

BrushBitmap* BrushBitmap_factory::default_square() {
  if (!default_square_) {
    default_square_ = std::make_unique<BrushBitmap>(default_square_size);
    for (int y = 0; y < default_square_size; y++)
      std::fill_n(default_square_->row(y), default_square_size, uint16_t(255));
  }
  return default_square_.get();
}

void BrushBitmap_factory::set_src_bitmap(BrushBitmap* tip) {
  if (tip == source_) return;
  uint32_t start = timeGetTime();
  source_ = tip;
  for (auto& e : chain_) e.reset();
  if (!tip) return;
  int n = tip->size;
  if (n >= chain_length()) chain_.resize(n + 1);
  if (n > 0) chain_[n].reset(tip->clone());
  get_or_build(n / 2);
  build_chain(320);
  build_chain(240);
  build_chain(200);
  dputs("set_src_bitmap:" + std::to_string(timeGetTime() - start));
}

void BrushBitmap_factory::set_override(BrushBitmap* tip, int count) {
  override_ = tip;
  override_count_ = count;
  if (count <= 0) override_ = nullptr;
}

BrushBitmap* BrushBitmap_factory::take_override() {
  if (!override_) return nullptr;
  BrushBitmap* t = override_;
  if (--override_count_ <= 0) override_ = nullptr;
  return t;
}

BrushBitmap* BrushBitmap_factory::get_cached(int n) const {
  if (n <= 0 || n >= chain_length()) return nullptr;
  return chain_[n].get();
}

BrushBitmap* BrushBitmap_factory::get_or_build(int n) {
  if (n <= 0 || n >= chain_length()) return nullptr;
  if (chain_[n]) return chain_[n].get();
  BrushBitmap* big = get_cached(2 * n);
  if (big && big->size >= 2 * n) {
    // out = mean of the 2 × 2 block
    auto half = std::make_unique<BrushBitmap>(n);
    for (int y = 0; y < n; y++) {
      const uint16_t* r0 = big->row(2 * y);
      const uint16_t* r1 = big->row(2 * y + 1);
      uint16_t* o = half->row(y);
      for (int x = 0; x < n; x++) o[x] = (r0[2 * x] + r0[2 * x + 1] + r1[2 * x] + r1[2 * x + 1]) >> 2;
    }
    chain_[n] = std::move(half);
  } else {
    // Chain entries are copies of the source: a pending override is kept for
    // the dab that asked for it (the first tip request may build the chain).
    BrushBitmap* pending = override_;
    const int count = override_count_;
    override_ = nullptr;
    std::unique_ptr<BrushBitmap> built;
    try {
      built.reset(resample(n, 0, 0, nullptr));
    } catch (...) {
      override_ = pending, override_count_ = count;
      throw;
    }
    override_ = pending, override_count_ = count;
    chain_[n] = std::move(built);
  }
  return chain_[n].get();
}

void BrushBitmap_factory::build_chain(int k) {
  get_or_build(k);
  while (k > 2) {
    k /= 2;
    get_or_build(k);
  }
}

void BrushBitmap_factory::ensure_source() {
  if (!source_) set_src_bitmap(default_square());
}

BrushBitmap* BrushBitmap_factory::resample_input(double s) {
  ensure_source();
  BrushBitmap* in = take_override();
  if (!in && valid_size(s, largest_)) {
    int first = static_cast<int>(std::max(2.0, 1.2 * s));
    for (int i = std::max(first, 1); i < chain_length() && !in; i++) in = chain_[i].get();
  }
  return in ? in : source_;
}

BrushBitmap* BrushBitmap_factory::resample(double s, double fx, double fy, BrushBitmap* out) {
  BrushBitmap* in = resample_input(s);
  if (!in || !valid_size(s, largest_) || !valid_offset(fx) || !valid_offset(fy)) return nullptr;
  const int n = in->size;
  const int cap = cap_;
  if (n <= 0 || n + 2 > cap) return nullptr;
  const int h = static_cast<int>(s * 256 / n);
  // A step of a whole pixel or more can skip output rows; such tips are rare.
  if (h >= 256) return resample_two_pass(in, s, fx, fy, out);
  const int L = static_cast<int>(std::ceil(s + std::max(fx, fy)));
  if (L + 1 > cap) return nullptr;

  // The vertical pass first, 16 bits wide, then the horizontal pass over each
  // finished output row straight into the tip: only two rows of n values are
  // kept, and the horizontal pass runs on the L + 1 output rows instead of the
  // n input rows.
  const int t0 = static_cast<int>(fx * 256);
  tip_row_spreader& spreader = spreaders_[t0];
  const int u = static_cast<int>(fy * 256);
  // The inputs end before column and row L (t0 + n × h ≤ 256 × (s + fx), and
  // the same for u).
  if (!spreader.plan(n, t0, h) || spreader.columns() > L || u + n * h > 256 * L)
    return resample_two_pass(in, s, fx, fy, out);
  BrushBitmap* tip = output_tip(out, L);
  // The spreader reads up to n + 7; what lies past n is never picked.
  const int width = (n + 7 + 15) & ~15;
  uint16_t* acc0 = rows_.data();
  uint16_t* acc1 = rows_.data() + width;
  // The AVX-512 form takes the small inputs, the AVX2 form the others.
  bool streamed = vector_forms_ && widest_forms_ && tip_forms::stream_tip_avx512(*in, h, u, spreader, *tip, L);
#ifdef KV_HAVE_AVX2
  if (!streamed && vector_forms_ && tip_row_spreader::has_vector_form()) {
    tip_forms::stream_tip_avx2(*in, h, u, acc0, acc1, spreader, *tip, L);
    streamed = true;
  }
#endif
  if (!streamed) stream_tip_scalar(*in, h, u, acc0, acc1, spreader, *tip, L);
  std::fill_n(tip->row(L) - 1, L + 2, uint16_t(0));
  return tip;
}

BrushBitmap* BrushBitmap_factory::resample_plain(double s, double fx, double fy, BrushBitmap* out) {
  BrushBitmap* in = resample_input(s);
  if (!in || !valid_size(s, largest_) || !valid_offset(fx) || !valid_offset(fy)) return nullptr;
  return resample_two_pass(in, s, fx, fy, out);
}

BrushBitmap* BrushBitmap_factory::resample_two_pass(BrushBitmap* in, double s, double fx, double fy,
                                                     BrushBitmap* out) {
  const int n = in->size;
  const int cap = cap_;
  if (n <= 0 || n + 2 > cap) return nullptr;

  // Box weights of one input pixel spread over two output pixels, 8.8 fixed point.
  const int h = static_cast<int>(s * 256 / n);
  const int L = static_cast<int>(std::ceil(s + std::max(fx, fy)));
  // Writes reach column and row L at most (the steps sum to less than s + f), so
  // L + 1 columns and rows must fit the buffers.
  if (L + 1 > cap) return nullptr;

  // Horizontal pass: A[y][col] for the n input rows.
  const int t0 = static_cast<int>(fx * 256);
  for (int y = 0; y < n; y++) spread_tip_row_plain(in->row(y), n, t0, h, L, a_.data() + size_t(y) * cap);
  // Vertical pass: B[row][x], with the same weights down the rows.
  for (int y = 0; y <= L; y++) std::memset(b_.data() + size_t(y) * cap, 0, sizeof(unsigned) * (L + 1));
  // Row by row, so that both buffers are read along their rows.
  int u = static_cast<int>(fy * 256);
  for (int y = 0; y < n; y++, u += h) {
    const unsigned* ar = a_.data() + size_t(y) * cap;
    unsigned* b0 = b_.data() + size_t(u >> 8) * cap;
    unsigned* b1 = b0 + cap;
    const unsigned k1 = static_cast<unsigned>(std::min(h, 256 - (u & 255))), k0 = h - k1;
    for (int x = 0; x <= L; x++) {
      b0[x] += ar[x] * k1;
      b1[x] += ar[x] * k0;
    }
  }

  BrushBitmap* tip = output_tip(out, L);
  for (int y = 0; y < L; y++) {
    const unsigned* br = b_.data() + size_t(y) * cap;
    uint16_t* o = tip->row(y);
    for (int x = 0; x < L; x++) o[x] = static_cast<uint16_t>(br[x] >> 16);
    o[L] = 0;  // keep the frame zero when a reused tip shrinks
  }
  std::fill_n(tip->row(L) - 1, L + 2, uint16_t(0));
  return tip;
}

BrushBitmap* BrushBitmap_factory::scaled(double s, double fx, double fy) {
  if (fx < 0) fx += 1;
  if (fy < 0) fy += 1;
  if (!override_ && s > 60) {
    if (!(s <= largest_)) return nullptr;
    return get_or_build(static_cast<int>(s));
  }
  return resample(s, fx, fy, work_tip_.get());
}

BrushBitmap* BrushBitmap_factory::rotated(double s, double fx, double fy, double angle,
                                          BrushBitmap* out, int* margin) {
  // The step is input size / s: below 1/256 pixel it no longer fits the fixed
  // point (and such a dab covers nothing).
  if (!valid_size(s, largest_) || s < 1.0 / 256 || !valid_offset(fx) || !valid_offset(fy) ||
      !std::isfinite(angle))
    return nullptr;
  int e = static_cast<int>(std::max(1.0, s));
  BrushBitmap* in = take_override();
  if (!in) in = get_or_build(e);
  if (!in) in = source_;
  if (!in || in->size <= 0) return nullptr;
  in->clear_frame();
  const int n = in->size;
  const double k = n / s;

  const int g = rotation_margin(s, angle);
  if (margin) *margin = g;
  const int N = g + static_cast<int>(s + 3) + g;
  if (out && out == work_tip_.get()) out->reserve(N);
  BrushBitmap* tip = output_tip(out, N);

  // rotate_point(x, y; centre c, frame s × s; angle; scale 1 / k)
  const double c = n * 0.5, cs = std::cos(angle), sn = std::sin(angle);
  const double o = (1 - fx - g - s / 2) * k, r = (1 - fy - g - s / 2) * k;
  // 16.16 fixed point; 64-bit so that no size can overflow the walk.
  int64_t I0 = static_cast<int64_t>((o * cs - r * sn + c) * 65536);
  int64_t J0 = static_cast<int64_t>((o * sn + r * cs + c) * 65536);
  const int64_t dI = static_cast<int64_t>(cs * k * 65536), dJ = static_cast<int64_t>(sn * k * 65536);
  const int64_t dI2 = static_cast<int64_t>(std::cos(angle + std::numbers::pi / 2) * k * 65536);
  const int64_t dJ2 = static_cast<int64_t>(std::sin(angle + std::numbers::pi / 2) * k * 65536);

  for (int y = 0; y < N; y++, I0 += dI2, J0 += dJ2) {
    uint16_t* dst = tip->row(y);
    int64_t I = I0, J = J0;
    for (int x = 0; x < N; x++, I += dI, J += dJ) {
      int64_t col = (I >> 16) - 1, row = (J >> 16) - 1;
      if (col < -1 || col >= n || row < -1 || row >= n) {
        dst[x] = 0;
        continue;
      }
      unsigned a = (I >> 8) & 255, b = (J >> 8) & 255;
      const uint16_t* r0 = in->row(static_cast<int>(row)) + col;
      const uint16_t* r1 = in->row(static_cast<int>(row) + 1) + col;
      // bilinear, weights 255 − a, a and 255 − b, b
      unsigned v = (r0[0] * (255 - a) * (255 - b) + r0[1] * a * (255 - b) + r1[0] * (255 - a) * b +
                    r1[1] * a * b) >> 16;
      dst[x] = static_cast<uint16_t>(v & 255);
    }
    dst[N] = 0;
  }
  std::fill_n(tip->row(N) - 1, N + 2, uint16_t(0));
  return tip;
}

BrushBitmap_factory* BrushBitmapFactory::get() {
  if (!current_) {
    if (factories_.empty()) factories_.push_back(std::make_unique<BrushBitmap_factory>());
    current_ = factories_.front().get();
  }
  return current_;
}

}  // namespace paint
