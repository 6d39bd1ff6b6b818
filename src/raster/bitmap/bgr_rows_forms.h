// Internal to the BGR row kernels (bgr_rows.h): the forms of bgr_rows.cpp and
// bgr_rows_avx512.cpp that the other file calls.
#pragma once

#include <cstdint>

#include "base/cpu_targets.h"

namespace paint::bgr_forms {

// reduce_bgr_rows one pixel at a time; the AVX-512 form ends a row with it.
void reduce_plain(uint8_t* out, const uint8_t* a, const uint8_t* b, int n);

#if KV_HAVE_AVX2
// Reached only after kv_cpu_has_avx512().
void pack_avx512(uint8_t* out, const uint8_t* in, int n);
void reduce_avx512(uint8_t* out, const uint8_t* a, const uint8_t* b, int n);
#endif

}  // namespace paint::bgr_forms
