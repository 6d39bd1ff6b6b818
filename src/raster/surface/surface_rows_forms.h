// Internal to the work-surface row kernels (surface_rows.h): the AVX-512
// forms of surface_rows_avx512.cpp that surface_rows.cpp calls.
#pragma once

#include <cstdint>

#include "base/cpu_targets.h"
#include "raster/surface/be_bitmap.h"

namespace paint::surface_forms {

#if KV_HAVE_AVX2
// Reached only after kv_cpu_has_avx512().
void to_bgra_avx512(uint8_t* out, const be_pixel* in, int n);
void to_grey_avx512(uint8_t* out, const be_pixel* in, int n);
#endif

}  // namespace paint::surface_forms
