// Code compiled for AVX2 beside the baseline build, for the pixel loops that
// gain from it. Two forms:
//   KV_AVX2_CLONES before a function: one AVX2 and one baseline copy, chosen
//     once when the program is loaded (GCC only; elsewhere one copy).
//   KV_AVX2_BEGIN … KV_AVX2_END around hand-written intrinsics: the functions
//     between are compiled for AVX2 and must be reached only after asking the
//     processor (__builtin_cpu_supports("avx2")). KV_HAVE_AVX2 says the
//     compiler and target can build such a section at all.
// KV_AVX512_BEGIN … KV_AVX512_END do the same for AVX-512 (F, BW, VL) with
// BMI2, reached only after kv_cpu_has_avx512(); they exist wherever
// KV_HAVE_AVX2 is set.
#pragma once

#if defined(__GNUC__) && defined(__x86_64__)
#define KV_HAVE_AVX2 1
#if defined(__clang__)  // clang ignores GCC's target pragmas
#define KV_AVX2_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define KV_AVX2_END _Pragma("clang attribute pop")
#define KV_AVX2_CLONES
#define KV_AVX512_BEGIN \
  _Pragma("clang attribute push(__attribute__((target(\"avx512f,avx512bw,avx512vl,bmi2\"))), apply_to = function)")
#define KV_AVX512_END _Pragma("clang attribute pop")
#else
#define KV_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define KV_AVX2_END _Pragma("GCC pop_options")
#define KV_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#define KV_AVX512_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f,avx512bw,avx512vl,bmi2\")")
#define KV_AVX512_END _Pragma("GCC pop_options")
#endif

// The processor and the system run the AVX-512 sections (asked once).
inline bool kv_cpu_has_avx512() {
  static const bool yes = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("bmi2");
  return yes;
}
#else
#define KV_AVX2_CLONES
#endif
