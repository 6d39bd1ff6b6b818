// Code compiled for AVX2 beside the baseline build, for the pixel loops that
// gain from it. Two forms:
//   KV_AVX2_FORMS(ret, name, (params), (args), body) defines `ret name(params)`
//     that calls `body(args)` compiled twice, once for AVX2 and once for the
//     baseline; the first call asks the processor and keeps the chosen form in a
//     function pointer. The body is usually an always-inline function or
//     template instance, so each form gets its own vector code. The choice is
//     made at first use, never while the program is loaded (as load-time
//     resolvers would), so it works under every sanitizer and with any
//     signature and pixel format.
//   KV_AVX2_BEGIN … KV_AVX2_END around hand-written intrinsics: the functions
//     between are compiled for AVX2 and must be reached only after
//     kv_cpu_has_avx2(). KV_HAVE_AVX2 says the compiler and target can build
//     such a section at all. KV_AVX2_FMA_BEGIN … KV_AVX2_FMA_END are the same
//     with the fused multiply-adds, reached only once the processor
//     is known to have both.
// KV_AVX512_BEGIN … KV_AVX512_END do the same for AVX-512 (F, BW, VL) with
// BMI2, reached only after kv_cpu_has_avx512(); KV_AVX512_VBMI_BEGIN …
// KV_AVX512_VBMI_END add the byte permutes (VBMI), which the caller asks the
// processor for itself. KV_TARGET_BEGIN(features) … KV_TARGET_END is the
// general form for another feature list. They exist wherever KV_HAVE_AVX2 is
// set, and tests/base/cpu_targets_test.cpp compiles every one.
#pragma once

#if defined(__GNUC__) && defined(__x86_64__)
#define KV_HAVE_AVX2 1
// The pragma text is made by stringizing, so that the feature list is written
// once and needs no escaped quotes: _Pragma takes one string literal, and
// literals placed side by side are not joined before it reads them.
#define KV_PRAGMA(text) _Pragma(#text)
#if defined(__clang__)  // clang ignores GCC's target pragmas
#define KV_TARGET_BEGIN(features) KV_PRAGMA(clang attribute push(__attribute__((target(features))), apply_to = function))
#define KV_TARGET_END _Pragma("clang attribute pop")
#else
#define KV_TARGET_BEGIN(features) _Pragma("GCC push_options") KV_PRAGMA(GCC target(features))
#define KV_TARGET_END _Pragma("GCC pop_options")
#endif
#define KV_AVX2_BEGIN KV_TARGET_BEGIN("avx2")
#define KV_AVX2_END KV_TARGET_END
#define KV_AVX2_FMA_BEGIN KV_TARGET_BEGIN("avx2,fma")
#define KV_AVX2_FMA_END KV_TARGET_END
#define KV_AVX512_BEGIN KV_TARGET_BEGIN("avx512f,avx512bw,avx512vl,bmi2")
#define KV_AVX512_END KV_TARGET_END
#define KV_AVX512_VBMI_BEGIN KV_TARGET_BEGIN("avx512f,avx512bw,avx512vl,avx512vbmi,bmi2")
#define KV_AVX512_VBMI_END KV_TARGET_END

// The processor runs the AVX2 sections (asked once).
inline bool kv_cpu_has_avx2() {
  static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
  return yes;
}

// The processor and the system run the AVX-512 sections (asked once).
inline bool kv_cpu_has_avx512() {
  static const bool yes = (__builtin_cpu_init(), __builtin_cpu_supports("avx512f")) &&
                          __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
                          __builtin_cpu_supports("bmi2");
  return yes;
}

#define KV_AVX2_FORMS(ret, name, params, args, body)                                            \
  __attribute__((target("avx2"))) static ret name##_avx2_form params { return body args; }      \
  static ret name##_base_form params { return body args; }                                      \
  ret name params {                                                                             \
    static ret(*const form) params = kv_cpu_has_avx2() ? name##_avx2_form : name##_base_form;   \
    return form args;                                                                           \
  }
#else
inline bool kv_cpu_has_avx2() { return false; }
#define KV_AVX2_FORMS(ret, name, params, args, body) \
  ret name params { return body args; }
#endif
