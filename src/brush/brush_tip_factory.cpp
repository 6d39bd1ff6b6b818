#include "brush/brush_tip_factory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "base/cpu_targets.h"
#ifdef KV_HAVE_AVX2
#include <immintrin.h>
#endif

#include "brush/brush_settings.h"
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

// acc0[x] += row[x] × k1 and acc1[x] += row[x] × k0 for x < count.
KV_AVX2_CLONES void add_weighted_rows(const unsigned* __restrict row, int count, unsigned k1, unsigned k0,
                                    unsigned* __restrict acc0, unsigned* __restrict acc1) {
  for (int x = 0; x < count; x++) {
    acc0[x] += row[x] * k1;
    acc1[x] += row[x] * k0;
  }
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

bool tip_row_spreader::plan(int n, int t0, int h, int L) {
  if (n <= 0 || h <= 0 || h >= 256 || L < 0) return false;
  columns_ = L + 1;
  first_.assign(columns_, -1);
  last_.assign(columns_, -1);
  auto reach = [&](int x, int col) {
    if (first_[col] < 0) first_[col] = x;
    last_[col] = x;
  };
  int t = t0;
  for (int x = 0; x < n; x++, t += h) {
    const int w = std::min(h, 256 - (t & 255));
    reach(x, t >> 8);
    if (h - w != 0) reach(x, (t >> 8) + 1);
  }
  inputs_ = 1;
  for (int j = 0; j < columns_; j++)
    if (first_[j] >= 0) inputs_ = std::max(inputs_, last_[j] - first_[j] + 1);
  if (inputs_ > most_inputs) return false;
  // A column's inputs start at first and stay inside the row (n ≥ inputs, as
  // every input of a column is a different one). Weights are kept input by
  // input (row k holds every column's k-th weight), rows padded to whole groups
  // of eight columns with weight 0.
  stride_ = (columns_ + 7) & ~7;
  weight_.assign(size_t(stride_) * most_inputs, 0);
  first_.resize(stride_, 0);
  for (int j = 0; j < columns_; j++) first_[j] = std::clamp(first_[j], 0, n - inputs_);
  t = t0;
  for (int x = 0; x < n; x++, t += h) {
    const int w = std::min(h, 256 - (t & 255)), col = t >> 8;
    weight_[size_t(x - first_[col]) * stride_ + col] = unsigned(w);
    if (h - w != 0) weight_[size_t(x - first_[col + 1]) * stride_ + col + 1] = unsigned(h - w);
  }
  return true;
}

template <int K>
void tip_row_spreader::spread_k(const uint16_t* src, unsigned* out) const {
  const int* first = first_.data();
  const unsigned* w = weight_.data();
  for (int j = 0; j < columns_; j++) {
    const uint16_t* p = src + first[j];
    unsigned sum = p[0] * w[j];
    for (int k = 1; k < K; k++) sum += p[k] * w[size_t(k) * stride_ + j];
    out[j] = sum;
  }
}

#ifdef KV_HAVE_AVX2
KV_AVX2_BEGIN
// Eight columns at a time: each input is read as the 32-bit word at its place
// (scale 2 on the 16-bit row) and masked to its low half.
void tip_row_spreader::spread_avx2(const uint16_t* src, unsigned* out) const {
  const int* src_words = reinterpret_cast<const int*>(src);
  const __m256i low16 = _mm256_set1_epi32(0xFFFF);
  for (int j = 0; j < columns_; j += 8) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first_.data() + j));
    __m256i sum = _mm256_setzero_si256();
    for (int k = 0; k < inputs_; k++) {
      const __m256i at = _mm256_add_epi32(first, _mm256_set1_epi32(k));
      const __m256i v = _mm256_and_si256(_mm256_i32gather_epi32(src_words, at, 2), low16);
      const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weight_.data() + size_t(k) * stride_ + j));
      sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(v, w));
    }
    if (j + 8 <= columns_) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), sum);
    } else {
      const __m256i keep = _mm256_cmpgt_epi32(_mm256_set1_epi32(columns_ - j), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
      _mm256_maskstore_epi32(reinterpret_cast<int*>(out + j), keep, sum);
    }
  }
}
KV_AVX2_END

bool tip_row_spreader::has_vector_form() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}
#else
void tip_row_spreader::spread_avx2(const uint16_t*, unsigned*) const {}
bool tip_row_spreader::has_vector_form() { return false; }
#endif

void tip_row_spreader::spread(const uint16_t* src, unsigned* out, bool vector) const {
  if (vector && has_vector_form()) {
    spread_avx2(src, out);
    return;
  }
  switch (inputs_) {
    case 1: spread_k<1>(src, out); break;
    case 2: spread_k<2>(src, out); break;
    case 3: spread_k<3>(src, out); break;
    default: spread_k<4>(src, out); break;
  }
}

int rotation_margin(double s, double angle) {
  double c = std::cos(angle), sn = std::sin(angle);
  double g = std::ceil((std::max(std::fabs(c - sn), std::fabs(c + sn)) - 1) * s * 0.5);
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

BrushBitmap* BrushBitmap_factory::resample_input(double s) {
  if (!source_) set_src_bitmap(default_square());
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

  // Each input row is spread over the columns, then added into the two output
  // rows it touches (k1 and k0 as the columns' weights). Output row c is
  // complete when the next input row starts below it, and goes out at once, so
  // only one spread row and two output rows are ever kept.
  BrushBitmap* tip = output_tip(out, L);
  unsigned* spread = a_.data();
  unsigned* acc0 = b_.data();
  unsigned* acc1 = b_.data() + cap;
  std::fill_n(acc0, L + 1, 0u);
  std::fill_n(acc1, L + 1, 0u);
  int next = 0;  // the first tip row not yet written
  auto emit = [&](const unsigned* acc, int row) {
    for (; next < std::min(row, L); next++) std::fill_n(tip->row(next), L + 1, uint16_t(0));
    if (row >= L) return;
    uint16_t* o = tip->row(row);
    for (int x = 0; x < L; x++) o[x] = static_cast<uint16_t>(acc[x] >> 16);
    o[L] = 0;  // keep the frame zero when a reused tip shrinks
    next = row + 1;
  };
  const int t0 = static_cast<int>(fx * 256);
  int u = static_cast<int>(fy * 256);
  int c = u >> 8;
  const bool planned = spreader_.plan(n, t0, h, L);
  for (int y = 0; y < n; y++, u += h) {
    if (planned)
      spreader_.spread(in->row(y), spread);
    else
      spread_tip_row_plain(in->row(y), n, t0, h, L, spread);
    if ((u >> 8) != c) {  // one row further down
      emit(acc0, c);
      std::swap(acc0, acc1);
      std::fill_n(acc1, L + 1, 0u);
      c = u >> 8;
    }
    const unsigned k1 = static_cast<unsigned>(std::min(h, 256 - (u & 255)));
    add_weighted_rows(spread, L + 1, k1, h - k1, acc0, acc1);
  }
  emit(acc0, c);
  emit(acc1, c + 1);
  emit(acc1, L);  // clears the rows below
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
