// The normal kernel over a block of dab rows with AVX-512 (F, BW, VL) and
// BMI2, sixteen pixels at a time with one colour, stamp marking folded in: the
// bytes of kernel_normal_rows_plain (kernel_normal_plain on every row, then the
// stamp where coverage is not 0). The dab blit runs this form where the
// processor has it. The grey edition's normal kernel runs the same groups
// with a step of its own (blend_grey): over a block, the bytes of
// kernel_normal_grey_plain and the stamp row by row; over one row
// (kernel_normal_grey_avx512) also with a grey for each pixel from the colour
// elements (stride 2 or 4), gathered sixteen at a time.
//
// Every step works on all sixteen 32-bit lanes of a register: once 512-bit
// instructions run, the processor issues vector work to two ports whatever
// the width, so a half-filled register wastes half of each. A group's sixteen
// pixels are three 64-byte loads (48 dwords: A | B << 16, G | R << 16 and the
// flag dword of each pixel); two dword permutes each bring the colour dwords
// of the sixteen pixels into lanes, and three more put the results back, the
// stamp already in place. Byte-masked stores write the A, B, G, R bytes of the
// pixels the kernel changes and the stamp byte of the covered ones, nothing
// else. A row's last group reads its colour dwords with two masked gathers
// (masked loads are slow on lines still on their way from memory, which a
// scattered dab's are), so nothing past the row's last pixel is read or
// written. Rows of eight pixels or fewer (dabs of radius 3 and below) go
// several to a group, gathered the same way and each stored with its own
// masked stores, instead of leaving most lanes idle.
//
// Each channel's new value is the quotient floor(n / m) with
//   n = s × 256 × Cs + w × Cd + 65534,  m = s × 256 + w,  w = t × 256 − h
// (s = S(c), t = S(a), h = (t s × 257 + 128) >> 8 as in the plain form). Where
// s ≤ 255, w ≥ 0, so n ≥ 0 and n = m × Cs + x with x = w × (Cd − Cs) + 65534:
// the quotient is Cs + floor(x / m), m is 511 … 65535 and x is far smaller
// than n wherever the pixel is near the colour, as a stroke leaves it.
//
// Single precision, where |x| < 2^21: w and Cd − Cs are exact floats, so
// the fused x = w × (Cd − Cs) + 65534 is x exactly (below 2^24), and a
// rounded |x| ≥ 2^21 is never below 2^21. r, the reciprocal of m, comes from
// the 14-bit estimate and one Newton step: with r0 = (1 + δ) / m,
// |δ| < 2^-14, the fused 1 − m r0 is −δ within 2^-24 of δ, and the fused
// r0 + r0 (1 − m r0) is (1 − δ² − δ 2^-24 …) / m rounded, within
// 2^-24 + 2^-28 + 2^-38 < 6.4 × 10^-8 of 1 / m relatively. The fused
// q = x × r + r / 2 (r / 2 exact) is (x + 1/2) / m × (1 + ε) with
// |ε| < 6.4 × 10^-8 + 2^-24 + their product < 1.24 × 10^-7 (r's error and
// q's rounding), so q lies within (2^21 + 1/2) × 1.24 × 10^-7 / m < 0.27 / m
// of (x + 1/2) / m. That is (2x + 1) / 2m, an odd numerator: at least
// 1 / (2m) from every integer, and no integer k has x < k m ≤ x + 1/2; so
// floor(q) = floor((x + 1/2) / m) = floor(x / m). Adding 2^23 + Cs (exact)
// rounded down, the sum lying in 2^23 … 2^24 where floats are the integers,
// leaves 2^23 + Cs + floor(q) exactly: the bits of Cd' (kept to 16 bits, as
// the plain form's cast keeps it) are the float's low bits. Where S(a) = 0
// the reciprocal is set to 0, so q = 0 and the channel takes Cs.
//
// Full coverage (s = 256) has w = −t < 0, and the plain form's unsigned n
// wraps where n = m × Cs + x is negative, that is where Cs + floor(x / m) < 0.
// m = 65536 − t ≥ 65280 there, so with |x| < 2^21, floor(x / m) ≥ −33 and
// n ≥ 0 wherever Cs ≥ 33: the identity holds and so does the step above. A
// colour with a channel below 33 lets only s ≤ 255 take it.
//
// A group where some painted lane has |x| ≥ 2^21 in a channel, or an s the
// colour does not allow, takes the double form for its channels, and so does
// the rest of its row: groups that leave the range come in runs (a dab over
// other colours), and a run of them would otherwise each pay for a wrongly
// guessed branch. The rows of a small dab, several to a group, take the
// double form throughout. kernel_normal_lanes_avx512 runs the single-precision step
// on given lanes, which the tests check over its whole domain (every t, s
// and Cd − Cs with |x| < 2^21).
//
// Double precision, for every input: n and m become doubles by pairing their
// dwords with the exponent of 2^52 and taking 2^52 away. r, the reciprocal of
// m, comes from the 14-bit estimate and two Newton steps (relative error
// below 2^-51), raised by 2^-45 and rounded up: it is never below 1 / m and
// less than 2^-44 of it above (no divider, which a short dab row waits for).
// So n × r is never below n / m and at most (n / m) × 2^-44 < 2^-20.9 above
// it, less than the 1 / m ≥ 2^-17 by which a quotient that is not whole lies
// below the next integer; a fused n × r + 2^52 rounded down then leaves
// floor(n / m) in the low dword, exactly. The seeded tests compare this form
// with the plain one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "base/cpu_targets.h"
#include "base/lane_table.h"
#include "brush/kernels/brush_kernels.h"

#ifdef KV_HAVE_AVX2
#include <immintrin.h>
#endif

namespace paint {

#ifdef KV_HAVE_AVX2

// GCC 12's AVX-512 headers seed some results from a deliberately undefined
// value, which its flow analysis takes for an uninitialised one (for certain
// in a function that is not inlined into a loop).
#pragma GCC diagnostic push
#ifndef __clang__  // a GCC warning only
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
KV_AVX512_BEGIN

// A namespace of its own: a unity batch shares the unnamed one with the
// eight-pixel form's file, whose helpers have the same names.
namespace {
namespace rows16 {

// Lane i takes dword 3i (A | B << 16) or 3i + 1 (G | R << 16) of the group's
// 48: a two-source permute of the first 32 dwords, then lanes 11 … 15 from
// the third register (the same indices, whose low four bits are 3i − 32).
constexpr dword_table pick_ab = make_dword_table([](int i) { return 3 * i; });
constexpr dword_table pick_gr = make_dword_table([](int i) { return 3 * i + 1; });
constexpr __mmask16 third_register = 0xF800;

// The grey step's last group of a row of count (6 … 15) pixels, read without
// a gather: the group's first 64 bytes, the next 64 where the row has them
// (count ≥ 11), and its last 64 bytes, which hold dwords 3 count − 16 …
// 3 count − 1. Lane i takes dword 3i from the first two as pick_ab does, or,
// in the lanes take_last[count], dword from_last[count][i] of the last.
struct tail_tables {
  dword_table from_last[16];
  __mmask16 take_last[16];
};
constexpr tail_tables make_tail_tables() {
  tail_tables t{};
  for (int count = 6; count < 16; ++count) {
    unsigned m = 0;
    for (int i = 0; i < 16; ++i) {
      t.from_last[count].v[i] = uint32_t((3 * i - 3 * count + 16) & 15);
      if (i < count && i >= (count >= 11 ? 11 : 6)) m |= 1u << i;
    }
    t.take_last[count] = __mmask16(m);
  }
  return t;
}
constexpr tail_tables tail_from_last = make_tail_tables();

// Dword d of output register j is dword 16 j + d of the group: for pixel
// i = (16 j + d) / 3, its A | B lane (index i), its G | R lane (16 + i), or
// its flag dword, which takes the index itself (the stamp in its third byte).
constexpr int put_index(int j, int d) {
  const int w = 16 * j + d, i = w / 3;
  return w % 3 == 0 ? i : w % 3 == 1 ? 16 + i : 0;
}
constexpr __mmask16 put_lanes(int j) {
  unsigned m = 0;
  for (int d = 0; d < 16; ++d)
    if ((16 * j + d) % 3 != 2) m |= 1u << d;
  return __mmask16(m);
}
constexpr dword_table put0 = make_dword_table([](int d) { return put_index(0, d); });
constexpr dword_table put1 = make_dword_table([](int d) { return put_index(1, d); });
constexpr dword_table put2 = make_dword_table([](int d) { return put_index(2, d); });

// Doubles from dwords: lane 2k takes dword k (or 8 + k) of the first source,
// lane 2k + 1 a dword of the second (the high half of 2^52).
constexpr dword_table low_half = make_dword_table([](int j) { return j % 2 ? 16 : j / 2; });
constexpr dword_table high_half = make_dword_table([](int j) { return j % 2 ? 16 : 8 + j / 2; });
// The low dwords of two registers of eight doubles, in lane order.
constexpr dword_table low_dwords = make_dword_table([](int j) { return j < 8 ? 2 * j : 16 + 2 * (j - 8); });

// Bits of the byte masks of a group's three 64-byte blocks. Block 0 holds
// pixels 0 … 4 and A, B of pixel 5; block 1 G, R and the flags of pixel 5,
// pixels 6 … 9 and A, B, G, R of pixel 10; block 2 the flags of pixel 10 and
// pixels 11 … 15. A colour bit, times 0xFF, covers a pixel's eight colour
// bytes; a stamp bit is its byte 10.
constexpr uint64_t bits(std::initializer_list<int> at) {
  uint64_t m = 0;
  for (int b : at) m |= 1ull << b;
  return m;
}
constexpr uint64_t colour0 = bits({0, 12, 24, 36, 48, 60});  // pixels 0 … 5 (5: bytes 60 … 63)
constexpr uint64_t colour1 = bits({0, 8, 20, 32, 44, 56});   // pixels 5 … 10 (5: bytes 0 … 3 only)
constexpr uint64_t colour2 = bits({4, 16, 28, 40, 52});      // pixels 11 … 15
constexpr uint64_t flags_of_5 = 0xF0;                        // pixel 5's flag bytes in block 1
constexpr uint64_t stamp0 = bits({10, 22, 34, 46, 58});      // pixels 0 … 4
constexpr uint64_t stamp1 = bits({6, 18, 30, 42, 54});       // pixels 5 … 9
constexpr uint64_t stamp2 = bits({2, 14, 26, 38, 50, 62});   // pixels 10 … 15

inline __m512i table(const dword_table& t) { return _mm512_load_si512(t.v); }

// What stays the same over a block.
struct constants {
  __m512i cs_b, cs_g, cs_r;        // the colour
  __m512i put[3];                  // output permutes, the stamp in their third bytes
  __m512i pick_ab, pick_gr, low_half, high_half, low_dwords;
  __m512i exponent;                // the high dword of 2^52
  __m512d two52, one, raise;  // 2^52, 1, 1 + 2^-45
  __m512i element_words;      // the grey step's colour elements: lane × stride, in words
  bool stamp;
};

// What the single-precision step and the full groups of a row add to them
// (apart, so that a small dab's rows do not set them up).
struct colour_floats {
  __m512 cs[3];    // the colour B, G, R as floats
  __m512 key[3];   // 2^23 + each
  __m512i s_most;  // the largest s the single-precision step takes: 256, or 255 with a channel below 33
};
struct row_constants {
  colour_floats cf;
  uint64_t all_bytes[3];  // the bytes to store where all sixteen pixels of a row are painted
};

// S(v) = (v × 257 + 127) >> 16
inline __m512i scale256(__m512i v) {
  return _mm512_srli_epi32(_mm512_add_epi32(_mm512_add_epi32(_mm512_slli_epi32(v, 8), v), _mm512_set1_epi32(127)),
                           16);
}

// The exact doubles of the unsigned dwords 0 … 7 (lo) and 8 … 15 (hi) of v.
inline __m512d low_doubles(__m512i v, const constants& k) {
  return _mm512_sub_pd(_mm512_castsi512_pd(_mm512_permutex2var_epi32(v, k.low_half, k.exponent)), k.two52);
}
inline __m512d high_doubles(__m512i v, const constants& k) {
  return _mm512_sub_pd(_mm512_castsi512_pd(_mm512_permutex2var_epi32(v, k.high_half, k.exponent)), k.two52);
}

// 1 / m from the 14-bit estimate and two Newton steps (relative error below
// 2^-51), raised by 2^-45 and rounded up: never below 1 / m, less than
// 2^-44 of it above.
inline __m512d reciprocal_up(__m512d m, const constants& k) {
  __m512d r = _mm512_rcp14_pd(m);
  r = _mm512_fmadd_pd(r, _mm512_fnmadd_pd(m, r, k.one), r);
  r = _mm512_fmadd_pd(r, _mm512_fnmadd_pd(m, r, k.one), r);
  return _mm512_mul_round_pd(r, k.raise, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
}

// floor(n / m) of sixteen lanes, given r = 1 / m rounded up (see the top).
inline __m512i quotient(__m512i n, __m512d r_lo, __m512d r_hi, const constants& k) {
  const __m512d z_lo =
      _mm512_fmadd_round_pd(low_doubles(n, k), r_lo, k.two52, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  const __m512d z_hi =
      _mm512_fmadd_round_pd(high_doubles(n, k), r_hi, k.two52, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  return _mm512_permutex2var_epi32(_mm512_castpd_si512(z_lo), k.low_dwords, _mm512_castpd_si512(z_hi));
}

// A group's results: its three 64-byte blocks as they are to be stored, and
// the bytes of each to store (the A, B, G, R bytes of the pixels the kernel
// changes, the stamp byte of those it marks).
struct group_out {
  __m512i block[3];
  uint64_t bytes[3];
};

// What a lane's channels share: w = t × 256 − h and m = w + s × 256 with
// h = (t s × 257 + 128) >> 8 = t s + ((t s + 128) >> 8), s × 256, and the
// lanes where S(a) = 0 (they take the colour). t and s are at most 256, so
// t s is one multiply-add of their low words.
struct lane_terms {
  __m512i w, m, s256;
  __mmask16 bare;
};
inline lane_terms terms(__m512i t, __m512i s) {
  lane_terms l;
  const __m512i ts = _mm512_madd_epi16(t, s);
  const __m512i h = _mm512_add_epi32(ts, _mm512_srli_epi32(_mm512_add_epi32(ts, _mm512_set1_epi32(128)), 8));
  l.w = _mm512_sub_epi32(_mm512_slli_epi32(t, 8), h);
  l.s256 = _mm512_slli_epi32(s, 8);
  l.m = _mm512_add_epi32(l.w, l.s256);
  l.bare = _mm512_testn_epi32_mask(t, t);
  return l;
}

// The channels b, g, r of a group in single precision (see the top): the
// float bits of 2^23 + Cd' in each lane. Returns the lanes of paint whose x
// leaves the range the quotient is proven for, or whose s is above
// cf.s_most; their channels are to be taken in double precision.
__attribute__((always_inline)) inline __mmask16 channels_single(__m512i s, const __m512i (&cd)[3], const lane_terms& l,
                                                                __mmask16 paint, const colour_floats& cf,
                                                                __m512i (&q)[3]) {
  const __m512 wf = _mm512_cvtepi32_ps(l.w), mf = _mm512_cvtepi32_ps(l.m);
  const __m512 r0 = _mm512_rcp14_ps(mf);
  const __m512 e = _mm512_fnmadd_ps(mf, r0, _mm512_set1_ps(1.0f));
  const __m512 r = _mm512_maskz_fmadd_ps(__mmask16(~l.bare), r0, e, r0);
  const __m512 half = _mm512_mul_ps(r, _mm512_set1_ps(0.5f));
  __m512 most = _mm512_setzero_ps();  // the largest |x| of each lane
  for (int j = 0; j < 3; ++j) {
    const __m512 d = _mm512_sub_ps(_mm512_cvtepi32_ps(cd[j]), cf.cs[j]);
    const __m512 x = _mm512_fmadd_ps(wf, d, _mm512_set1_ps(65534.0f));
    const __m512 qf = _mm512_fmadd_ps(x, r, half);
    q[j] = _mm512_castps_si512(_mm512_add_round_ps(qf, cf.key[j], _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
    most = _mm512_max_ps(most, _mm512_abs_ps(x));
  }
  return _mm512_mask_cmp_ps_mask(paint, most, _mm512_set1_ps(2097152.0f), _CMP_GE_OQ) |
         _mm512_mask_cmpgt_epi32_mask(paint, s, cf.s_most);
}

// The channels b, g, r of a group in double precision, exact for every
// input: the quotient n / m by the rounded-up reciprocal (see the top), Cs
// where S(a) = 0.
__attribute__((always_inline)) inline void channels_double(const __m512i (&cd)[3], const lane_terms& l,
                                                           const constants& k, __m512i (&q)[3]) {
  const __m512i bias = _mm512_set1_epi32(65534);
  // Lanes that keep their quotient have m ≥ 511; the others may have m = 0.
  const __m512i m1 = _mm512_max_epi32(l.m, _mm512_set1_epi32(1));
  const __m512d r_lo = reciprocal_up(low_doubles(m1, k), k);
  const __m512d r_hi = reciprocal_up(high_doubles(m1, k), k);
  const __m512i cs[3] = {k.cs_b, k.cs_g, k.cs_r};
  for (int j = 0; j < 3; ++j) {
    const __m512i n =
        _mm512_add_epi32(_mm512_add_epi32(_mm512_mullo_epi32(l.s256, cs[j]), _mm512_mullo_epi32(cd[j], l.w)), bias);
    q[j] = _mm512_mask_blend_epi32(l.bare, quotient(n, r_lo, r_hi, k), cs[j]);
  }
}

// A group's new dwords A | B << 16 (ab2) and G | R << 16 (gr2) back into the
// pixels' three blocks, the flag dwords carrying the stamp, and the bytes of
// each to store: the A, B, G, R bytes of the lanes in paint, the stamp byte
// of those in mark. rk, where given, has the bytes of a group painted whole.
__attribute__((always_inline)) inline void put_group(__m512i ab2, __m512i gr2, uint32_t paint, uint32_t mark,
                                                     const constants& k, const row_constants* rk, group_out& out) {
  out.block[0] = _mm512_mask2_permutex2var_epi32(ab2, k.put[0], put_lanes(0), gr2);
  out.block[1] = _mm512_mask2_permutex2var_epi32(ab2, k.put[1], put_lanes(1), gr2);
  out.block[2] = _mm512_mask2_permutex2var_epi32(ab2, k.put[2], put_lanes(2), gr2);
  if (rk && paint == 0xFFFF) {  // all painted, so all marked where marking is on
    out.bytes[0] = rk->all_bytes[0];
    out.bytes[1] = rk->all_bytes[1];
    out.bytes[2] = rk->all_bytes[2];
    return;
  }
  const uint64_t p = paint, q = mark;
  out.bytes[0] = _pdep_u64(p, colour0) * 0xFF | _pdep_u64(q, stamp0);
  out.bytes[1] = (_pdep_u64(p >> 5, colour1) * 0xFF & ~flags_of_5) | _pdep_u64(q >> 5, stamp1);
  out.bytes[2] = _pdep_u64(p >> 11, colour2) * 0xFF | _pdep_u64(q >> 10, stamp2);
}

// The normal step on a group: coverage c, the lanes to paint and to mark
// (paint_lanes, mark_lanes), each lane's pixel dwords A | B << 16 (ab) and
// G | R << 16 (gr). With Single, the channels in single precision until a
// group leaves its range (exact then set, for the rest of the row); else
// always in double, as the short rows of a small dab take them, whose
// few groups would gain less than the colour's float constants cost.
template <bool Single>
__attribute__((always_inline)) inline void blend_group(__m512i c, uint32_t paint, uint32_t mark, __m512i ab,
                                                       __m512i gr, const constants& k, const row_constants* rk, bool& exact,
                                                       group_out& out) {
  const __m512i low16 = _mm512_set1_epi32(0xFFFF);
  const __m512i a = _mm512_and_si512(ab, low16);
  const __m512i cd[3] = {_mm512_srli_epi32(ab, 16), _mm512_and_si512(gr, low16), _mm512_srli_epi32(gr, 16)};
  // t = S(a); A = over16(a, c) = ((a + c) × 65536 − a × c) >> 16, which is at
  // least c − 1 > 0 where the pixel is painted (c ≥ 255), so the plain form's
  // case A = 0 (the channels kept) never arises here.
  const __m512i t = scale256(a);
  const __m512i A =
      _mm512_srli_epi32(_mm512_sub_epi32(_mm512_slli_epi32(_mm512_add_epi32(a, c), 16), _mm512_mullo_epi32(a, c)), 16);
  const __m512i s = scale256(c);
  const lane_terms l = terms(t, s);
  __m512i v[3];  // the new B, G, R
  if (Single && !exact) exact = channels_single(s, cd, l, __mmask16(paint), rk->cf, v) != 0;
  if (!Single || exact) channels_double(cd, l, k, v);
  // A | B << 16 and G | R << 16 (each kept to 16 bits).
  const __m512i ab2 = _mm512_or_si512(A, _mm512_slli_epi32(v[0], 16));
  const __m512i gr2 = _mm512_ternarylogic_epi32(v[1], low16, _mm512_slli_epi32(v[2], 16), 0xEA);  // (x & y) | z
  put_group(ab2, gr2, paint, mark, k, Single ? rk : nullptr, out);
}

// The grey edition's normal step on a group (the formula is in
// brush_kernel_normal_grey.cpp): coverage c, the lanes to paint and to mark,
// each lane's pixel dword A | G << 16 (ab) and grey painted S. With v = S(c)
// and h = S(a) the quotient is floor(n / m) with
//   n = v × 256 × S + w × G + 32768,  m = v × 256 + w,  w = h × (256 − v),
// which is the colour step's shape with another w and rounding term: where
// v and h are at least 1, m = 65536 − (256 − v) × (256 − h) is 511 … 65536
// and n < 2^32, so the double form's proof at the top holds as it stands.
// One quotient a lane, always in double. The new grey goes into all three
// colour words; S where h = 0. rk, where given, has the bytes of a group
// painted whole.
__attribute__((always_inline)) inline void blend_grey(__m512i c, uint32_t paint, uint32_t mark, __m512i ab,
                                                      __m512i S, const constants& k, const row_constants* rk,
                                                      group_out& out) {
  const __m512i low16 = _mm512_set1_epi32(0xFFFF);
  const __m512i a = _mm512_and_si512(ab, low16), G = _mm512_srli_epi32(ab, 16);
  // A = over16(a, c) ≠ 0 where the pixel is painted, as in blend_group.
  const __m512i h = scale256(a), v = scale256(c);
  const __m512i A =
      _mm512_srli_epi32(_mm512_sub_epi32(_mm512_slli_epi32(_mm512_add_epi32(a, c), 16), _mm512_mullo_epi32(a, c)), 16);
  // h and 256 − v are at most 256: w is one multiply-add of their low words.
  const __m512i w = _mm512_madd_epi16(h, _mm512_sub_epi32(_mm512_set1_epi32(256), v));
  const __m512i v256 = _mm512_slli_epi32(v, 8);
  const __m512i m1 = _mm512_max_epi32(_mm512_add_epi32(v256, w), _mm512_set1_epi32(1));  // m = 0 only unpainted
  const __m512i n = _mm512_add_epi32(_mm512_add_epi32(_mm512_mullo_epi32(v256, S), _mm512_mullo_epi32(w, G)),
                                     _mm512_set1_epi32(32768));
  const __m512i q = quotient(n, reciprocal_up(low_doubles(m1, k), k), reciprocal_up(high_doubles(m1, k), k), k);
  // Kept to 16 bits, as the plain form's cast keeps it.
  const __m512i grey = _mm512_and_si512(_mm512_mask_blend_epi32(_mm512_testn_epi32_mask(h, h), q, S), low16);
  put_group(_mm512_or_si512(A, _mm512_slli_epi32(grey, 16)), _mm512_or_si512(grey, _mm512_slli_epi32(grey, 16)),
            paint, mark, k, rk, out);
}

// The lanes to paint (S(c) ≠ 0, that is c ≥ 255; the others keep their
// colour and alpha) and to mark (c ≠ 0, with marking on) of coverage c.
inline uint32_t paint_lanes(__m512i c) { return _mm512_cmpge_epu32_mask(c, _mm512_set1_epi32(255)); }
inline uint32_t mark_lanes(__m512i c, const constants& k) {
  return k.stamp ? uint32_t(_mm512_test_epi32_mask(c, c)) : 0;
}

// One group of pixels of a row from px with coverage cov: sixteen when Full,
// three loads and dword permutes; else the row's last count (1 … 15), whose
// colour dwords two masked gathers read (a masked load would read no more,
// but it is slow on lines still on their way from memory, which a dab's
// pixels often are). With Grey, the grey step, which reads only the A | B
// dwords, with the grey of colour element e (k.element_words apart) or, for
// a null e, the one grey k.cs_b; its last 6 … 15 pixels are read with loads
// that stay inside the row (tail_from_last), faster than the gather on the
// rows of small dabs. Always inlined into the row loop.
template <bool Full, bool Grey>
__attribute__((always_inline)) inline void normal_group(be_pixel* px, const uint16_t* cov, const constants& k,
                                                        const row_constants& rk, int count, bool& exact,
                                                        const uint16_t* e = nullptr) {
  const __mmask16 lanes = Full ? __mmask16(0xFFFF) : __mmask16(_bzhi_u32(0xFFFF, unsigned(count)));
  const __m256i cov16 = Full ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cov))
                             : _mm256_maskz_loadu_epi16(lanes, cov);
  const __m512i c = _mm512_cvtepu16_epi32(cov16);
  uint8_t* bytes = reinterpret_cast<uint8_t*>(px);
  // Lanes past the row read coverage 0: they are neither painted nor marked.
  const uint32_t paint = paint_lanes(c), mark = mark_lanes(c, k);
  if ((paint | mark) == 0) return;
  __m512i ab, gr;
  if (Full) {
    const __m512i l0 = _mm512_loadu_si512(bytes), l1 = _mm512_loadu_si512(bytes + 64),
                  l2 = _mm512_loadu_si512(bytes + 128);
    ab = _mm512_mask_permutexvar_epi32(_mm512_permutex2var_epi32(l0, k.pick_ab, l1), third_register, k.pick_ab, l2);
    if (!Grey)
      gr = _mm512_mask_permutexvar_epi32(_mm512_permutex2var_epi32(l0, k.pick_gr, l1), third_register, k.pick_gr, l2);
  } else if (Grey && count >= 6) {
    const __m512i l0 = _mm512_loadu_si512(bytes), l1 = count >= 11 ? _mm512_loadu_si512(bytes + 64) : l0;
    const __m512i last = _mm512_loadu_si512(bytes + 12 * count - 64);
    ab = _mm512_mask_permutexvar_epi32(_mm512_permutex2var_epi32(l0, k.pick_ab, l1), tail_from_last.take_last[count],
                                       _mm512_load_si512(tail_from_last.from_last[count].v), last);
  } else {
    ab = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, k.pick_ab, bytes, 4);
    if (!Grey) gr = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, k.pick_ab, bytes + 4, 4);
  }
  group_out out;
  if constexpr (Grey) {
    // The dword at each element's first word holds its words 0 and 1 (a
    // stride of 2 or 4 keeps both within the element).
    const __m512i S = e ? _mm512_and_si512(_mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes,
                                                                        k.element_words, e, 2),
                                           _mm512_set1_epi32(0xFFFF))
                        : k.cs_b;
    blend_grey(c, paint, mark, ab, S, k, &rk, out);
  } else {
    blend_group<true>(c, paint, mark, ab, gr, k, &rk, exact, out);
  }
  if (out.bytes[0]) _mm512_mask_storeu_epi8(bytes, out.bytes[0], out.block[0]);
  if (out.bytes[1]) _mm512_mask_storeu_epi8(bytes + 64, out.bytes[1], out.block[1]);
  if (out.bytes[2]) _mm512_mask_storeu_epi8(bytes + 128, out.bytes[2], out.block[2]);
}

// Bits lo … hi − 1, less base, that fall in 0 … width − 1.
constexpr uint64_t span(int lo, int hi, int base, int width) {
  const int a = std::clamp(lo - base, 0, width), b = std::clamp(hi - base, 0, width);
  return (b == 64 ? ~0ull : (1ull << b) - 1) & ~(a == 64 ? ~0ull : (1ull << a) - 1);
}

// Rows of at most eight pixels, several to a group: row j of a group takes
// lanes j × count … (j + 1) × count − 1, so that a small dab does not leave
// most lanes idle. The masks of each row's lanes are the same for every group.
struct stacked_rows {
  int per_group = 1;               // rows a group takes
  uint16_t lanes[16] = {};         // row j's lanes
  uint16_t upto[17] = {};          // the lanes of rows 0 … j − 1
  uint64_t bytes[16][3] = {};      // row j's bytes of each 64-byte block
  ptrdiff_t shift[16] = {};        // j × count: row j's lane 0 is its pixel −shift
  __m512i dwords;                  // lane i's dword A | B << 16 from the group's first pixel

  stacked_rows(int count, ptrdiff_t pixel_stride) : per_group(16 / count) {
    alignas(64) int32_t at[16] = {};
    for (int j = 0; j < per_group; ++j) {
      const int from = j * count, to = from + count;
      lanes[j] = uint16_t(span(from, to, 0, 16));
      upto[j + 1] = uint16_t(upto[j] | lanes[j]);
      for (int q = 0; q < 3; ++q) bytes[j][q] = span(12 * from, 12 * to, 64 * q, 64);
      shift[j] = from;
      for (int i = from; i < to; ++i) at[i] = int32_t(3 * (j * pixel_stride + (i - from)));
    }
    dwords = _mm512_load_si512(at);
  }
};

// Rows y … y + rows − 1 of the block (rows ≤ plan.per_group) as one group:
// its colour dwords read by two masked gathers (one with Grey, the grey
// step's), each row's pixels written by its own masked stores.
template <bool Grey>
__attribute__((always_inline)) inline void stacked_group(const stacked_rows& plan, const kernel_block& blk, int y,
                                                         int rows, const constants& k) {
  __m256i cov16 = _mm256_setzero_si256();
  for (int j = 0; j < rows; ++j)
    cov16 = _mm256_mask_loadu_epi16(cov16, plan.lanes[j],
                                    blk.coverage + (y + j) * blk.coverage_stride - plan.shift[j]);
  const __m512i c = _mm512_cvtepu16_epi32(cov16);
  const uint32_t paint = paint_lanes(c), mark = mark_lanes(c, k);
  if ((paint | mark) == 0) return;
  auto row = [&](int j) {
    return reinterpret_cast<uint8_t*>(blk.pixels + (y + j) * blk.pixel_stride - plan.shift[j]);
  };
  const uint8_t* first = reinterpret_cast<const uint8_t*>(blk.pixels + y * blk.pixel_stride);
  const __mmask16 lanes = plan.upto[rows];
  const __m512i ab = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, plan.dwords, first, 4);
  group_out out;
  if constexpr (Grey) {
    blend_grey(c, paint, mark, ab, k.cs_b, k, nullptr, out);
  } else {
    const __m512i gr = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), lanes, plan.dwords, first + 4, 4);
    bool exact = true;
    blend_group<false>(c, paint, mark, ab, gr, k, nullptr, exact, out);
  }
  for (int j = 0; j < rows; ++j) {
    uint8_t* px = row(j);
    for (int q = 0; q < 3; ++q)
      if (const uint64_t b = out.bytes[q] & plan.bytes[j][q]) _mm512_mask_storeu_epi8(px + 64 * q, b, out.block[q]);
  }
}

// Hints the cache lines of n pixels from p for writing; changes nothing.
inline void prefetch_row(const be_pixel* p, int n) {
  const char* b = reinterpret_cast<const char*>(p);
  const char* e = reinterpret_cast<const char*>(p + n);
  for (; b < e; b += 64) _mm_prefetch(b, _MM_HINT_T0);
  _mm_prefetch(e - 1, _MM_HINT_T0);
}

// The constants of a block or row: the colour B, G, R of src (the grey
// src[0] alone with Grey), the stamp where marking.
template <bool Grey>
inline void set_up(constants& k, const uint16_t* src, bool marking, uint8_t stamp_value) {
  k.cs_b = _mm512_set1_epi32(src[0]);
  k.cs_g = _mm512_set1_epi32(Grey ? 0 : src[1]);
  k.cs_r = _mm512_set1_epi32(Grey ? 0 : src[2]);
  k.stamp = marking;
  const __m512i stamp = _mm512_set1_epi32(int32_t(uint32_t(stamp_value) << 16));
  k.put[0] = _mm512_or_si512(table(put0), stamp);
  k.put[1] = _mm512_or_si512(table(put1), stamp);
  k.put[2] = _mm512_or_si512(table(put2), stamp);
  k.pick_ab = table(pick_ab);
  k.pick_gr = table(pick_gr);
  k.low_half = table(low_half);
  k.high_half = table(high_half);
  k.low_dwords = table(low_dwords);
  k.exponent = _mm512_set1_epi32(0x43300000);
  k.two52 = _mm512_set1_pd(4503599627370496.0);
  k.one = _mm512_set1_pd(1.0);
  k.raise = _mm512_set1_pd(1.0 + 1.0 / 35184372088832.0);
}

// The bytes of a group whose sixteen lanes are all painted: every lane's bits
// deposited, each mask whole.
inline void set_all_bytes(row_constants& rk, bool marking) {
  rk.all_bytes[0] = colour0 * 0xFF | (marking ? stamp0 : 0);
  rk.all_bytes[1] = (colour1 * 0xFF & ~flags_of_5) | (marking ? stamp1 : 0);
  rk.all_bytes[2] = colour2 * 0xFF | (marking ? stamp2 : 0);
}

// A block of rows with one colour: the colour step, or with Grey the grey one.
template <bool Grey>
void normal_rows_avx512(const kernel_block& blk) {
  constants k;
  const uint16_t* src = blk.color_source;
  set_up<Grey>(k, src, blk.stamp, blk.stamp_value);
  const int n = blk.count;
  if (n <= 8 && blk.rows > 1) {
    // A small dab's rows are few: they go without prefetching.
    const int rows = blk.rows;
    const stacked_rows plan(n, blk.pixel_stride);
    for (int y = 0; y < rows; y += plan.per_group)
      stacked_group<Grey>(plan, blk, y, std::min(plan.per_group, rows - y), k);
    return;
  }
  row_constants rk;
  if constexpr (!Grey) {
    for (int j = 0; j < 3; ++j) {
      rk.cf.cs[j] = _mm512_set1_ps(float(src[j]));
      rk.cf.key[j] = _mm512_set1_ps(8388608.0f + float(src[j]));
    }
    rk.cf.s_most = _mm512_set1_epi32(std::min({src[0], src[1], src[2]}) >= 33 ? 256 : 255);
  }
  set_all_bytes(rk, blk.stamp);
  for (int y = 0; y < blk.rows; ++y) {
    be_pixel* px = blk.pixels + y * blk.pixel_stride;
    const uint16_t* cov = blk.coverage + y * blk.coverage_stride;
    const int ahead = y + blk.prefetch_rows;
    if (blk.prefetch_rows > 0 && ahead < blk.rows && ahead >= blk.prefetched_rows)
      prefetch_row(px + blk.prefetch_rows * blk.pixel_stride, n);
    int i = 0;
    bool exact = false;
    for (; i + 16 <= n; i += 16) normal_group<true, Grey>(px + i, cov + i, k, rk, 16, exact);
    if (i < n) normal_group<false, Grey>(px + i, cov + i, k, rk, n - i, exact);
  }
}

// A row of the grey step whose greys come from colour elements (word 0 of
// each, color_stride words apart), sixteen pixels a group as in a block.
void grey_row_avx512(const kernel_row& row) {
  constants k;
  const uint16_t* src = row.color_source;
  set_up<true>(k, src, false, 0);
  k.element_words = _mm512_mullo_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                       _mm512_set1_epi32(row.color_stride));
  row_constants rk;
  set_all_bytes(rk, false);
  be_pixel* px = row.pixels;
  const uint16_t* cov = row.coverage;
  const int n = row.count;
  const size_t stride = size_t(row.color_stride);
  int i = 0;
  bool exact = false;
  for (; i + 16 <= n; i += 16) normal_group<true, true>(px + i, cov + i, k, rk, 16, exact, src + i * stride);
  if (i < n) normal_group<false, true>(px + i, cov + i, k, rk, n - i, exact, src + i * stride);
}

// kernel_normal_lanes_avx512's work: one channel of sixteen lanes, each with
// a colour of its own, through the steps blend_group takes.
inline __m512i load(const uint16_t* v) {
  return _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(v)));
}
void single_lanes(kernel_lanes& lanes) {
  const __m512i c = load(lanes.coverage), cs = load(lanes.cs);
  const __m512i cd[3] = {load(lanes.cd), load(lanes.cd), load(lanes.cd)};
  colour_floats cf;
  cf.cs[0] = cf.cs[1] = cf.cs[2] = _mm512_cvtepi32_ps(cs);
  cf.key[0] = cf.key[1] = cf.key[2] = _mm512_add_ps(cf.cs[0], _mm512_set1_ps(8388608.0f));
  cf.s_most = _mm512_mask_blend_epi32(_mm512_cmpge_epi32_mask(cs, _mm512_set1_epi32(33)), _mm512_set1_epi32(255),
                                      _mm512_set1_epi32(256));
  const __m512i s = scale256(c);
  __m512i q[3];
  lanes.slow = channels_single(s, cd, terms(scale256(load(lanes.alpha)), s), paint_lanes(c), cf, q);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes.out), _mm512_cvtepi32_epi16(q[0]));
}

}  // namespace rows16
}  // namespace

KV_AVX512_END
#pragma GCC diagnostic pop

bool kernel_normal_rows_avx512(const kernel_block& block) {
  if (!kv_cpu_has_avx512()) return false;
  if (block.count > 0 && block.rows > 0) rows16::normal_rows_avx512<false>(block);
  return true;
}

bool kernel_normal_grey_rows_avx512(const kernel_block& block) {
  if (!kv_cpu_has_avx512()) return false;
  if (block.count > 0 && block.rows > 0) rows16::normal_rows_avx512<true>(block);
  return true;
}

bool kernel_normal_grey_avx512(kernel_row& row) {
  if (!kv_cpu_has_avx512() || (row.color_stride != 0 && row.color_stride != 2 && row.color_stride != 4)) return false;
  if (row.count <= 0) return true;
  if (row.color_stride != 0) {
    rows16::grey_row_avx512(row);
    return true;
  }
  // One grey: the block form, one row.
  kernel_block block;
  block.coverage = row.coverage;
  block.pixels = row.pixels;
  block.count = row.count;
  block.rows = 1;
  block.color_source = row.color_source;
  rows16::normal_rows_avx512<true>(block);
  return true;
}

bool kernel_normal_lanes_avx512(kernel_lanes& lanes) {
  if (!kv_cpu_has_avx512()) return false;
  rows16::single_lanes(lanes);
  return true;
}

#else

bool kernel_normal_rows_avx512(const kernel_block&) { return false; }
bool kernel_normal_grey_rows_avx512(const kernel_block&) { return false; }
bool kernel_normal_grey_avx512(kernel_row&) { return false; }
bool kernel_normal_lanes_avx512(kernel_lanes&) { return false; }

#endif

}  // namespace paint
