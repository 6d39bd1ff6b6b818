#include "brush/brush_tip_factory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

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

void spread_tip_row(const uint16_t* src, int n, int t0, int h, int L, unsigned* out) {
  // A step of a whole pixel or more can skip columns; such tips are rare.
  if (h >= 256 || n <= 0) {
    spread_tip_row_plain(src, n, t0, h, L, out);
    return;
  }
  int c = t0 >> 8;
  for (int j = 0; j < c; j++) out[j] = 0;
  unsigned lo = 0, hi = 0;  // columns c and c + 1
  int t = t0;
  for (int x = 0; x < n; x++, t += h) {
    // The column advances by 0 or 1; on advancing, column c is complete.
    const int cx = t >> 8;
    const unsigned step = 0u - static_cast<unsigned>(cx - c);
    out[c] = lo;
    lo = (lo & ~step) | (hi & step);
    hi &= ~step;
    c = cx;
    const unsigned v = src[x], w = static_cast<unsigned>(std::min(h, 256 - (t & 255)));
    lo += v * w;
    hi += v * (h - w);
  }
  out[c] = lo;
  out[c + 1] = hi;
  for (int j = c + 2; j <= L; j++) out[j] = 0;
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

BrushBitmap* BrushBitmap_factory::resample(double s, double fx, double fy, BrushBitmap* out) {
  if (!source_) set_src_bitmap(default_square());
  BrushBitmap* in = take_override();
  if (!in && valid_size(s, largest_)) {
    int first = static_cast<int>(std::max(2.0, 1.2 * s));
    for (int i = std::max(first, 1); i < chain_length() && !in; i++) in = chain_[i].get();
  }
  if (!in) in = source_;
  if (!in || !valid_size(s, largest_) || !valid_offset(fx) || !valid_offset(fy)) return nullptr;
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
  for (int y = 0; y < n; y++) spread_tip_row(in->row(y), n, t0, h, L, a_.data() + size_t(y) * cap);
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
