#include "platform/core/sse2_probe.h"

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#endif

namespace paint {

void sse2_test() {
#if defined(__x86_64__) || defined(__i386__)
  volatile int in = 1;
  __m128i v = _mm_add_epi32(_mm_set1_epi32(in), _mm_set1_epi32(in));
  volatile int out = _mm_cvtsi128_si32(v);
  (void)out;
#endif
}

// Asking the processor's feature bits answers the same question as running the
// instruction under a fault guard, without catching an illegal-instruction
// signal; the instruction is only run once the answer is yes.
bool probe_sse2() {
#if defined(__x86_64__) || defined(__i386__)
  if (!__builtin_cpu_supports("sse2")) return false;
  sse2_test();
  return true;
#else
  return false;
#endif
}

bool has_sse2() {
  static const bool answer = probe_sse2();
  return answer;
}

}  // namespace paint
