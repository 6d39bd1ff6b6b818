// The tip resampler's AVX2 forms (brush_tip_factory_forms.h): the row sums
// of the streaming resampler and the spreader's vector plan, reached only
// where tip_row_spreader::has_vector_form().
#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/cpu_targets.h"
#include "brush/tips/brush_tip_factory.h"
#include "brush/tips/brush_tip_factory_forms.h"

#ifdef KV_HAVE_AVX2
#include <immintrin.h>
#endif

namespace paint {

#ifdef KV_HAVE_AVX2
KV_AVX2_BEGIN
namespace {

// A row of n values as whole chunks of sixteen and the 32-bit words of the
// last few, which a masked load reads (in[n] at most, when n is odd).
struct row_chunks {
  explicit row_chunks(int n)
      : whole(n >> 4), rest(n & 15),
        tail(_mm256_cmpgt_epi32(_mm256_set1_epi32((rest + 1) >> 1), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))) {}
  int whole, rest;
  __m256i tail;
};

template <int Start>
inline void add_rows_avx2(const uint16_t* in, const row_chunks& chunks, __m256i w1, __m256i w0, uint16_t* acc0,
                          uint16_t* acc1) {
  const __m256i flip = _mm256_set1_epi16(short(0x8000));
  auto add = [&](int x, __m256i v) {
    __m256i* a0 = reinterpret_cast<__m256i*>(acc0 + x);
    __m256i* a1 = reinterpret_cast<__m256i*>(acc1 + x);
    _mm256_storeu_si256(a0, _mm256_add_epi16(Start == 2 ? flip : _mm256_loadu_si256(a0), _mm256_mullo_epi16(v, w1)));
    _mm256_storeu_si256(a1, _mm256_add_epi16(Start >= 1 ? flip : _mm256_loadu_si256(a1), _mm256_mullo_epi16(v, w0)));
  };
  int x = 0;
  for (int i = 0; i < chunks.whole; i++, x += 16)
    add(x, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x)));
  if (chunks.rest) add(x, _mm256_maskload_epi32(reinterpret_cast<const int*>(in + x), chunks.tail));
}

// Per group: the two windows side by side, the byte shuffles that put each
// column's inputs in pairs, madd (v0 × w0 + v1 × w1 per 32-bit lane, signed),
// the flip added back, >> 16 and packed to 16 bits. The sums are exact: with
// the flipped inputs −2^15 … 2^15 − 1 and weights ≤ 256 no lane overflows.
template <int K, bool Split>
inline void spread_groups_avx2(const tip_row_spreader::group* g, const tip_row_spreader::group* end,
                               const uint16_t* row, uint16_t* out) {
  for (; g != end; g++) {
    const __m256i v = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(row + g->window[1]),
                                          reinterpret_cast<const __m128i*>(row + g->window[0]));
    auto pair = [&](int k) {
      const __m256i pick = _mm256_load_si256(reinterpret_cast<const __m256i*>(g->pick[k]));
      const __m256i w = _mm256_load_si256(reinterpret_cast<const __m256i*>(g->weight[k]));
      return _mm256_madd_epi16(_mm256_shuffle_epi8(v, pick), w);
    };
    __m256i sum = pair(0);
    if (K > 2) sum = _mm256_add_epi32(sum, pair(1));
    sum = _mm256_add_epi32(sum, _mm256_load_si256(reinterpret_cast<const __m256i*>(g->unflip)));
    sum = _mm256_srli_epi32(sum, 16);
    const __m256i packed = _mm256_packus_epi32(sum, sum);  // per 128-bit half: its four, twice
    if (Split) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + g->column[0]), _mm256_castsi256_si128(packed));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + g->column[1]), _mm256_extracti128_si256(packed, 1));
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + g->column[0]),
                       _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
    }
  }
}

// stream_tip_scalar with the vector passes, the row loop kept in one piece
// and the horizontal pass inline (K: 2 or 4 inputs a column at most, 0 for a
// plan without a vector form, through its row form).
template <int K, bool Split>
void stream_rows_avx2(const BrushBitmap& in, int h, int u, uint16_t* acc0, uint16_t* acc1,
                     const tip_row_spreader& spreader, BrushBitmap& tip, int L) {
  const int n = in.size, u0 = u;
  const row_chunks chunks(n);
  const tip_row_spreader::row_form form = spreader.form(true);
  const tip_row_spreader::group* groups = spreader.groups().data();
  const tip_row_spreader::group* groups_end = groups + spreader.groups().size();
  auto emit = [&](const uint16_t* acc, int row) {
    if (K == 0) form(spreader, acc, tip.row(row));
    else spread_groups_avx2<K, Split>(groups, groups_end, acc, tip.row(row));
  };
  int c = u >> 8;
  if (c > 0) std::fill_n(tip.row(0), L + 1, uint16_t(0));  // an offset of a whole pixel
  for (int y = 0; y < n; y++, u += h) {
    const int k1 = std::min(h, 256 - (u & 255));
    const __m256i w1 = _mm256_set1_epi16(short(k1)), w0 = _mm256_set1_epi16(short(h - k1));
    if (y == 0) {
      add_rows_avx2<2>(in.row(y), chunks, w1, w0, acc0, acc1);
    } else if ((u >> 8) != c) {
      emit(acc0, c);
      std::swap(acc0, acc1);
      c = u >> 8;
      add_rows_avx2<1>(in.row(y), chunks, w1, w0, acc0, acc1);
    } else {
      add_rows_avx2<0>(in.row(y), chunks, w1, w0, acc0, acc1);
    }
  }
  emit(acc0, c);
  if (c + 1 < L) emit(acc1, c + 1);
  // The columns past the plan's, zero like the rows below.
  if (spreader.columns() < L)
    for (int row = u0 >> 8; row <= c + 1 && row < L; row++) spreader.zero_tail(tip.row(row), L);
  for (int row = c + 2; row < L; row++) std::fill_n(tip.row(row), L + 1, uint16_t(0));
}

}  // namespace

void tip_forms::add_tip_rows_avx2(const uint16_t* in, int n, unsigned k1, unsigned k0, uint16_t* acc0,
                                  uint16_t* acc1, int start) {
  const row_chunks chunks(n);
  const __m256i w1 = _mm256_set1_epi16(short(k1)), w0 = _mm256_set1_epi16(short(k0));
  if (start == 0) add_rows_avx2<0>(in, chunks, w1, w0, acc0, acc1);
  else if (start == 1) add_rows_avx2<1>(in, chunks, w1, w0, acc0, acc1);
  else add_rows_avx2<2>(in, chunks, w1, w0, acc0, acc1);
}

void tip_forms::stream_tip_avx2(const BrushBitmap& in, int h, int u, uint16_t* acc0, uint16_t* acc1,
                                const tip_row_spreader& spreader, BrushBitmap& tip, int L) {
  auto run = [&](auto stream) { stream(in, h, u, acc0, acc1, spreader, tip, L); };
  if (!spreader.vector_planned()) run(stream_rows_avx2<0, false>);
  else if (spreader.split()) spreader.inputs() > 2 ? run(stream_rows_avx2<4, true>) : run(stream_rows_avx2<2, true>);
  else spreader.inputs() > 2 ? run(stream_rows_avx2<4, false>) : run(stream_rows_avx2<2, false>);
}

template <int K, bool Split>
void tip_row_spreader::spread_avx2(const tip_row_spreader& sp, const uint16_t* row, uint16_t* out) {
  spread_groups_avx2<K, Split>(sp.groups_.data(), sp.groups_.data() + sp.groups_.size(), row, out);
}
// Instantiated here, so that they are compiled for AVX2.
template void tip_row_spreader::spread_avx2<2, false>(const tip_row_spreader&, const uint16_t*, uint16_t*);
template void tip_row_spreader::spread_avx2<4, false>(const tip_row_spreader&, const uint16_t*, uint16_t*);
template void tip_row_spreader::spread_avx2<2, true>(const tip_row_spreader&, const uint16_t*, uint16_t*);
template void tip_row_spreader::spread_avx2<4, true>(const tip_row_spreader&, const uint16_t*, uint16_t*);
KV_AVX2_END

bool tip_row_spreader::has_vector_form() { return kv_cpu_has_avx2(); }
#else
template <int K, bool Split>
void tip_row_spreader::spread_avx2(const tip_row_spreader&, const uint16_t*, uint16_t*) {}
template void tip_row_spreader::spread_avx2<2, false>(const tip_row_spreader&, const uint16_t*, uint16_t*);
template void tip_row_spreader::spread_avx2<4, false>(const tip_row_spreader&, const uint16_t*, uint16_t*);
template void tip_row_spreader::spread_avx2<2, true>(const tip_row_spreader&, const uint16_t*, uint16_t*);
template void tip_row_spreader::spread_avx2<4, true>(const tip_row_spreader&, const uint16_t*, uint16_t*);
bool tip_row_spreader::has_vector_form() { return false; }
#endif

}  // namespace paint
