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
// BMI2, reached only after kv_cpu_has_avx512(); they exist wherever
// KV_HAVE_AVX2 is set.
#pragma once

#if defined(__GNUC__) && defined(__x86_64__)
#define KV_HAVE_AVX2 1
#if defined(__clang__)  // clang ignores GCC's target pragmas
#define KV_AVX2_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define KV_AVX2_END _Pragma("clang attribute pop")
#define KV_AVX2_FMA_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2,fma\"))), apply_to = function)")
#define KV_AVX2_FMA_END _Pragma("clang attribute pop")
#define KV_AVX512_BEGIN \
  _Pragma("clang attribute push(__attribute__((target(\"avx512f,avx512bw,avx512vl,bmi2\"))), apply_to = function)")
#define KV_AVX512_END _Pragma("clang attribute pop")
#define KV_AVX512_VBMI_BEGIN                                                                             \
  _Pragma("clang attribute push(__attribute__((target(\"avx512f,avx512bw,avx512vl,avx512vbmi,bmi2\"))), " \
          "apply_to = function)")
#define KV_AVX512_VBMI_END _Pragma("clang attribute pop")
#else
#define KV_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define KV_AVX2_END _Pragma("GCC pop_options")
#define KV_AVX2_FMA_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,fma\")")
#define KV_AVX2_FMA_END _Pragma("GCC pop_options")
#define KV_AVX512_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f,avx512bw,avx512vl,bmi2\")")
#define KV_AVX512_END _Pragma("GCC pop_options")
#define KV_AVX512_VBMI_BEGIN \
  _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f,avx512bw,avx512vl,avx512vbmi,bmi2\")")
#define KV_AVX512_VBMI_END _Pragma("GCC pop_options")
#endif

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
