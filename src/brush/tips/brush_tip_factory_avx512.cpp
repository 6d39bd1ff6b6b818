// The streaming tip resampler with AVX-512 (BW, VL), reached only where
// kv_cpu_has_avx512(): the AVX2 form's passes and arithmetic (brush_tip_factory_avx2.cpp),
// for inputs of up to 32 values a row, with the two rows being summed kept in
// registers instead of memory. The AVX2 form writes each sum row and at once
// reads it back at the windows of the horizontal pass, at offsets no store
// matches, and a load that spans a store still on its way to the cache waits
// for it; here a word permute takes each window from the registers. The
// seeded tests compare the forms with the plain two passes.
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
KV_AVX512_BEGIN
namespace {

// A sum row of up to 32 values: 0 … 15 in lo, 16 … 31 in hi (used when Two).
struct sum_row {
  __m256i lo, hi;
};

// add_rows_avx2 into registers: the row's n values (read with masks, nothing
// past them) times w1 into a0 and times w0 into a1, each begun at the flip
// where Start says so (2: both, 1: a1).
template <int Start, bool Two>
inline void add_row(const uint16_t* in, __mmask16 lo_lanes, __mmask16 hi_lanes, __m256i w1, __m256i w0, sum_row& a0,
                    sum_row& a1) {
  const __m256i flip = _mm256_set1_epi16(short(0x8000));
  const __m256i v = _mm256_maskz_loadu_epi16(lo_lanes, in);
  a0.lo = _mm256_add_epi16(Start == 2 ? flip : a0.lo, _mm256_mullo_epi16(v, w1));
  a1.lo = _mm256_add_epi16(Start >= 1 ? flip : a1.lo, _mm256_mullo_epi16(v, w0));
  if (Two) {
    const __m256i u = _mm256_maskz_loadu_epi16(hi_lanes, in + 16);
    a0.hi = _mm256_add_epi16(Start == 2 ? flip : a0.hi, _mm256_mullo_epi16(u, w1));
    a1.hi = _mm256_add_epi16(Start >= 1 ? flip : a1.hi, _mm256_mullo_epi16(u, w0));
  }
}

// spread_groups_avx2 on a sum row in registers: each group's two windows of
// eight values (window[0] in the low half, window[1] in the high) come from a
// word permute with the group's index vector; past the row's values the
// windows hold whatever the permute picks, which only weights of 0 meet.
template <int K, bool Split, bool Two>
inline void spread_row(const tip_row_spreader::group* g, const __m256i* windows, int groups, const sum_row& a,
                       uint16_t* out) {
  for (int i = 0; i < groups; i++, g++) {
    const __m256i v = Two ? _mm256_permutex2var_epi16(a.lo, windows[i], a.hi) : _mm256_permutexvar_epi16(windows[i], a.lo);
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

// stream_rows_avx2 with the sum rows in registers.
template <int K, bool Split, bool Two>
void stream_rows(const BrushBitmap& in, int h, int u, const tip_row_spreader& spreader, BrushBitmap& tip, int L) {
  const int n = in.size, u0 = u;
  const __mmask16 lo_lanes = __mmask16(_bzhi_u32(0xFFFF, unsigned(std::min(n, 16))));
  const __mmask16 hi_lanes = __mmask16(_bzhi_u32(0xFFFF, unsigned(std::max(n - 16, 0))));
  const std::vector<tip_row_spreader::group>& plan = spreader.groups();
  const int groups = int(plan.size());
  // Inputs up to 32 and eight output columns a group: at most five groups.
  __m256i windows[8];
  const __m256i ramp = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
  for (int i = 0; i < groups; i++)
    windows[i] = _mm256_add_epi16(
        ramp, _mm256_set_m128i(_mm_set1_epi16(short(plan[i].window[1])), _mm_set1_epi16(short(plan[i].window[0]))));
  auto emit = [&](const sum_row& a, int row) {
    spread_row<K, Split, Two>(plan.data(), windows, groups, a, tip.row(row));
  };
  sum_row a0{_mm256_setzero_si256(), _mm256_setzero_si256()}, a1 = a0;
  int c = u >> 8;
  if (c > 0) std::fill_n(tip.row(0), L + 1, uint16_t(0));  // an offset of a whole pixel
  for (int y = 0; y < n; y++, u += h) {
    const int k1 = std::min(h, 256 - (u & 255));
    const __m256i w1 = _mm256_set1_epi16(short(k1)), w0 = _mm256_set1_epi16(short(h - k1));
    if (y == 0) {
      add_row<2, Two>(in.row(y), lo_lanes, hi_lanes, w1, w0, a0, a1);
    } else if ((u >> 8) != c) {
      emit(a0, c);
      std::swap(a0, a1);
      c = u >> 8;
      add_row<1, Two>(in.row(y), lo_lanes, hi_lanes, w1, w0, a0, a1);
    } else {
      add_row<0, Two>(in.row(y), lo_lanes, hi_lanes, w1, w0, a0, a1);
    }
  }
  emit(a0, c);
  if (c + 1 < L) emit(a1, c + 1);
  // The columns past the plan's, zero like the rows below.
  if (spreader.columns() < L)
    for (int row = u0 >> 8; row <= c + 1 && row < L; row++) spreader.zero_tail(tip.row(row), L);
  for (int row = c + 2; row < L; row++) std::fill_n(tip.row(row), L + 1, uint16_t(0));
}

}  // namespace

bool tip_forms::stream_tip_avx512(const BrushBitmap& in, int h, int u, const tip_row_spreader& spreader,
                                  BrushBitmap& tip, int L) {
  if (!kv_cpu_has_avx512() || !spreader.vector_planned() || in.size > 32 || spreader.groups().size() > 8)
    return false;
  auto run = [&](auto stream) { stream(in, h, u, spreader, tip, L); };
  const bool four = spreader.inputs() > 2, two = in.size > 16;
  if (spreader.split()) {
    if (two) four ? run(stream_rows<4, true, true>) : run(stream_rows<2, true, true>);
    else four ? run(stream_rows<4, true, false>) : run(stream_rows<2, true, false>);
  } else {
    if (two) four ? run(stream_rows<4, false, true>) : run(stream_rows<2, false, true>);
    else four ? run(stream_rows<4, false, false>) : run(stream_rows<2, false, false>);
  }
  return true;
}

KV_AVX512_END
#else
bool tip_forms::stream_tip_avx512(const BrushBitmap&, int, int, const tip_row_spreader&, BrushBitmap&, int) {
  return false;
}
#endif

}  // namespace paint
