// Every processor-specific section form around an instruction that only its
// target has: a form whose pragma the compiler does not take fails to build
// here (GCC and clang spell them differently, and the fuzzing tree builds this
// with clang), and a form that builds but targets the wrong features gives
// another result than the plain loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "base/cpu_targets.h"

#if KV_HAVE_AVX2
#include <immintrin.h>

namespace {

using lanes = std::vector<int32_t>;

// 64 bytes of input: 0, 1, … 63.
struct input {
  alignas(64) uint8_t bytes[64];
  input() {
    for (int i = 0; i < 64; ++i) bytes[i] = uint8_t(i);
  }
};

lanes words(const void* p, int n) {
  lanes out(size_t(n), 0);
  std::memcpy(out.data(), p, 4 * size_t(n));
  return out;
}

// GCC 12 takes the intrinsics' undefined upper operands for uninitialised reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#ifndef __clang__  // a GCC warning only
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
KV_AVX2_BEGIN
lanes avx2_sums(const input& in) {  // the two halves' 32-bit words added
  const __m256i* v = reinterpret_cast<const __m256i*>(in.bytes);
  alignas(32) int32_t out[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(out), _mm256_add_epi32(_mm256_load_si256(v), _mm256_load_si256(v + 1)));
  return words(out, 8);
}
KV_AVX2_END

KV_AVX2_FMA_BEGIN
lanes fma_products(const input& in) {  // b × b + 1 over the first eight bytes, exact in float
  __m256 b = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in.bytes))));
  alignas(32) int32_t out[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(out), _mm256_cvtps_epi32(_mm256_fmadd_ps(b, b, _mm256_set1_ps(1))));
  return words(out, 8);
}
KV_AVX2_FMA_END

KV_AVX512_BEGIN
lanes avx512_masked(const input& in) {  // 16-bit sums of the two halves in the odd words only, then bzhi
  const __m512i v = _mm512_load_si512(in.bytes);
  const __m256i lo = _mm512_castsi512_si256(v), hi = _mm512_extracti64x4_epi64(v, 1);
  const __m256i sum = _mm256_mask_add_epi16(lo, 0xAAAA, lo, hi);  // VL and BW
  alignas(32) int32_t out[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(out), sum);
  lanes r = words(out, 8);
  r.push_back(int32_t(_bzhi_u32(0xFFFFFFFFu, 7)));  // BMI2
  return r;
}
KV_AVX512_END

KV_AVX512_VBMI_BEGIN
lanes vbmi_reversed(const input& in) {  // the 64 bytes in reverse order, by a byte permute
  alignas(64) uint8_t index[64];
  for (int i = 0; i < 64; ++i) index[i] = uint8_t(63 - i);
  alignas(64) int32_t out[16];
  _mm512_store_si512(out, _mm512_permutexvar_epi8(_mm512_load_si512(index), _mm512_load_si512(in.bytes)));
  return words(out, 16);
}
KV_AVX512_VBMI_END

KV_TARGET_BEGIN("avx512f,avx512bw,avx512vl,avx512vnni,bmi2")
lanes vnni_dots(const input& in) {  // each word's four bytes dotted with themselves, plus 1
  const __m512i v = _mm512_load_si512(in.bytes);
  alignas(64) int32_t out[16];
  _mm512_store_si512(out, _mm512_dpbusd_epi32(_mm512_set1_epi32(1), v, v));
  return words(out, 16);
}
KV_TARGET_END
#pragma GCC diagnostic pop

lanes plain_avx2_sums(const input& in) {
  const lanes w = words(in.bytes, 16);
  lanes out;
  for (size_t i = 0; i < 8; ++i) out.push_back(w[i] + w[i + 8]);
  return out;
}

lanes plain_fma_products(const input& in) {
  lanes out;
  for (int i = 0; i < 8; ++i) out.push_back(in.bytes[i] * in.bytes[i] + 1);
  return out;
}

lanes plain_avx512_masked(const input& in) {
  uint16_t w[16];
  std::memcpy(w, in.bytes, 32);
  for (int i = 1; i < 16; i += 2) {
    uint16_t h;
    std::memcpy(&h, in.bytes + 32 + 2 * i, 2);
    w[i] = uint16_t(w[i] + h);
  }
  lanes r = words(w, 8);
  r.push_back(0x7F);
  return r;
}

lanes plain_vbmi_reversed(const input& in) {
  uint8_t r[64];
  for (int i = 0; i < 64; ++i) r[i] = in.bytes[63 - i];
  return words(r, 16);
}

lanes plain_vnni_dots(const input& in) {
  lanes out;
  for (int i = 0; i < 16; ++i) {
    int32_t sum = 1;
    for (int k = 0; k < 4; ++k) sum += in.bytes[4 * i + k] * in.bytes[4 * i + k];
    out.push_back(sum);
  }
  return out;
}

TEST(CpuTargets, EverySectionFormRunsTheInstructionsOfItsTarget) {
  struct form {
    const char* name;
    bool runs;
    std::function<lanes(const input&)> section, plain;
  };
  const form forms[] = {
      {"avx2", kv_cpu_has_avx2(), avx2_sums, plain_avx2_sums},
      {"avx2,fma", kv_cpu_has_avx2() && __builtin_cpu_supports("fma"), fma_products, plain_fma_products},
      {"avx512", kv_cpu_has_avx512(), avx512_masked, plain_avx512_masked},
      {"avx512 vbmi", kv_cpu_has_avx512() && __builtin_cpu_supports("avx512vbmi"), vbmi_reversed, plain_vbmi_reversed},
      {"avx512 vnni", kv_cpu_has_avx512() && __builtin_cpu_supports("avx512vnni"), vnni_dots, plain_vnni_dots},
  };
  const input in;
  int ran = 0;
  for (const form& f : forms) {
    SCOPED_TRACE(f.name);
    if (!f.runs) continue;
    EXPECT_EQ(f.section(in), f.plain(in));
    ++ran;
  }
  if (ran < int(std::size(forms))) GTEST_SKIP() << ran << " of " << std::size(forms) << " forms run on this processor";
}

}  // namespace
#endif
