// Internal to the layer run (blend_layer_run.h): the forms of
// blend_layer_run_avx512.cpp that blend_layer_run.cpp chooses among.
#pragma once

#include <cstdint>

#include "base/cpu_targets.h"

namespace paint::blend_forms {

#if KV_HAVE_AVX2
// The normal run in colour pixels at a layer opacity (0 … 255), sixteen pixels
// a step with the alphas spread over their colour bytes in registers, the
// destination's pixels read from under (which may be dst); reached only after
// kv_cpu_has_avx512().
void normal_run_avx512(uint8_t* dst, const uint8_t* under, const uint8_t* src, const uint8_t* alpha,
                       int alpha_stride, int count, int opacity);

// The run of each separable mode (raster/blend/blend_modes.inc) in colour
// pixels at a layer opacity, in the normal run's steps: the mode's value is
// found in the same 16-bit lanes it is painted in; reached only after
// kv_cpu_has_avx512().
#define KV_BLEND_MODE(name, text)                                                                     \
  void name##_run_avx512(uint8_t* dst, const uint8_t* under, const uint8_t* src, const uint8_t* alpha,    \
                         int alpha_stride, int count, int opacity);
#include "raster/blend/blend_modes.inc"

// The colour mode's run in colour pixels, painted in the steps that find its
// values; reached only where blend_mode::colr_has_byte_dot_products().
void colr_run_fused(uint8_t* dst, const uint8_t* src, const uint8_t* alpha, int alpha_stride, int count,
                    int opacity);
#endif

}  // namespace paint::blend_forms
