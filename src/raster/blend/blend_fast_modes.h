// Internal to the blend kernels: the mode functions of blend_modes.h rewritten
// for 16-bit vector lanes, so that a plain loop over bytes vectorises. Every
// intermediate of a taken branch stays within 0 … 65535; the branch not taken
// may wrap (unsigned), and its value is discarded by the select. Where a mode
// divides by a channel value, the quotient is taken in float: numerator and
// denominator are small exact integers, and the quotient's distance from the
// next integer (at least 1 / denominator) is larger than a float's spacing
// there, so truncation gives the exact integer quotient. The exhaustive and
// random tests compare every function here with its plain form.
#pragma once

#include <cstdint>

#include "base/cpu_targets.h"

#define KV_ALWAYS_INLINE inline __attribute__((always_inline))

// KV_BLEND_FORMS(ret, name, (params), (args), body) defines `ret name(params)`
// as KV_AVX2_FORMS does, with a third form compiled for AVX-512 (16 bytes of
// 32-bit lanes, 32 of 16-bit lanes a step) chosen first where the processor
// runs it. The blend files are compiled without floating-point contraction, so
// the wider form's fused multiply-adds cannot change a result.
#if KV_HAVE_AVX2
// The target of the AVX-512 form. GCC's generic tuning vectorises such a
// function's loops 256 bits wide unless told otherwise; clang has no such
// target option (it drops an attribute naming it whole) and already goes to
// 512 bits.
#if defined(__clang__)
#define KV_BLEND_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,bmi2")))
#else
#define KV_BLEND_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,bmi2,prefer-vector-width=512")))
#endif
#define KV_BLEND_FORMS(ret, name, params, args, body)                                                          \
  KV_BLEND_AVX512_TARGET static ret name##_avx512_form params { return body args; }                            \
  __attribute__((target("avx2"))) static ret name##_avx2_form params { return body args; }                     \
  static ret name##_base_form params { return body args; }                                                     \
  ret name params {                                                                                            \
    static ret(*const form) params = kv_cpu_has_avx512() ? name##_avx512_form                                  \
                                     : kv_cpu_has_avx2() ? name##_avx2_form                                    \
                                                         : name##_base_form;                                   \
    return form args;                                                                                          \
  }
#else
#define KV_BLEND_FORMS(ret, name, params, args, body) KV_AVX2_FORMS(ret, name, params, args, body)
#endif

namespace paint::blend_fast {

using u16 = uint16_t;

// x / 255 rounded down; equals div255 for 0 <= x <= 65025.
KV_ALWAYS_INLINE u16 d255(u16 x) { return u16(x / 255u); }

// Quotient n / d of small non-negative integers (see above), d >= 1.
KV_ALWAYS_INLINE u16 fdiv(u16 n, u16 d) { return u16(int(float(n) / float(d))); }

struct normal { static KV_ALWAYS_INLINE u16 f(u16, u16 s) { return s; } };
struct lddg {
  static KV_ALWAYS_INLINE u16 f(u16 d, u16 s) { u16 t = u16(d + s); return t < 255 ? t : u16(255); }
};
struct sub {
  static KV_ALWAYS_INLINE u16 f(u16 d, u16 s) { return d > s ? u16(d - s) : u16(0); }
};
struct mul { static KV_ALWAYS_INLINE u16 f(u16 d, u16 s) { return d255(u16(d * s)); } };
// Screen: (255 − d)(255 − s) = 255 (255 − d − s) + d s, and the first term is a
// multiple of 255, so 255 − ⌊(255 − d)(255 − s) / 255⌋ = d + s − ⌊d s / 255⌋:
// the multiply's product, with no complements (a complement of bytes compiled
// to a three-operand logic step that waited on the last iteration's result).
struct scrn {
  static KV_ALWAYS_INLINE u16 f(u16 d, u16 s) { return u16(d + s - d255(u16(d * s))); }
};
// Overlay and hard light: with x the test channel (d, or s) and m = 255 where
// x >= 128 (else 0), 255 − y = y ^ 255 for a byte, so both branches are one:
// m ^ d255(2 (d ^ m)(s ^ m)), whose product stays below 2 × 127 × 255.
KV_ALWAYS_INLINE u16 light(u16 d, u16 s, u16 x) {
  const u16 m = u16(-(x >> 7) & 255);
  return u16(m ^ d255(u16(2 * (d ^ m) * (s ^ m))));
}
struct over { static KV_ALWAYS_INLINE u16 f(u16 d, u16 s) { return light(d, s, d); } };
struct hlit { static KV_ALWAYS_INLINE u16 f(u16 d, u16 s) { return light(d, s, s); } };
struct vlit {
  static KV_ALWAYS_INLINE u16 f(u16 d, u16 s) {
    // s >= 128: d < 510 - 2s ? 255d / (510 - 2s) : 255
    u16 den_hi = u16(510 - 2 * s);  // 0 … 254 when taken; wraps otherwise
    u16 hi = d < den_hi ? fdiv(u16(255 * d), den_hi | u16(den_hi == 0)) : u16(255);
    // s < 128: d > 255 - 2s ? 255(d + 2s - 255) / 2s : 0
    u16 den_lo = u16(2 * s);
    u16 lo = u16(d + 2 * s) > 255 ? fdiv(u16(255 * u16(d + 2 * s - 255)), den_lo | u16(den_lo == 0))
                                  : u16(0);
    return s >= 128 ? hi : lo;
  }
};
struct llit {
  static KV_ALWAYS_INLINE u16 f(u16 d, u16 s) {
    u16 t = u16(d + 2 * s);  // d + 2s - 255 clamped to 0 … 255
    t = t > 255 ? u16(t - 255) : u16(0);
    return t < 255 ? t : u16(255);
  }
};
struct plit {
  static KV_ALWAYS_INLINE u16 f(u16 d, u16 s) {
    u16 s2 = u16(2 * s);
    u16 hi = s2 > 255 ? u16(s2 - 255) : u16(0);
    hi = d > hi ? d : hi;
    u16 lo = d < s2 ? d : s2;
    return s >= 128 ? hi : lo;
  }
};
struct div {
  static KV_ALWAYS_INLINE u16 f(u16 d, u16 s) {
    // min(255, 256d / (256 - s)): the quotient reaches 255 exactly when
    // 256d >= 255(256 - s); below that it is < 255 and exact in float.
    u16 den = u16(256 - s);
    u16 q = fdiv(u16(256 * d), den);
    return u16(256 * d) >= u16(255 * den) ? u16(255) : q;
  }
};
struct idiv {
  static KV_ALWAYS_INLINE u16 f(u16 d, u16 s) {
    u16 q = u16(255 - fdiv(u16(255 * (255 - d)), s | u16(s == 0)));
    u16 r = s > 0 ? q : u16(255);
    return u16(d + s) < 255 ? u16(0) : r;
  }
};
struct lbrn {
  static KV_ALWAYS_INLINE u16 f(u16 d, u16 s) {
    u16 t = u16(d + s);
    return t >= 255 ? u16(t - 255) : u16(0);
  }
};
struct dark { static KV_ALWAYS_INLINE u16 f(u16 d, u16 s) { return d < s ? d : s; } };
struct lite { static KV_ALWAYS_INLINE u16 f(u16 d, u16 s) { return d > s ? d : s; } };
struct diff {
  static KV_ALWAYS_INLINE u16 f(u16 d, u16 s) { return d > s ? u16(d - s) : u16(s - d); }
};
struct smud {
  static KV_ALWAYS_INLINE u16 f(u16 d, u16 s) { return d255(u16((255 - s) * d + (255 - d) * s)); }
};

}  // namespace paint::blend_fast
