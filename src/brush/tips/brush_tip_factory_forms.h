// Internal to the tip resampler (brush_tip_factory.h): its AVX2 forms in
// brush_tip_factory_avx2.cpp, which brush_tip_factory.cpp chooses where
// tip_row_spreader::has_vector_form().
#pragma once

#include <cstdint>

#include "base/cpu_targets.h"
#include "brush/tips/brush_tip_factory.h"

namespace paint::tip_forms {

#ifdef KV_HAVE_AVX2
// add_tip_rows' vector form.
void add_tip_rows_avx2(const uint16_t* in, int n, unsigned k1, unsigned k0, uint16_t* acc0, uint16_t* acc1,
                       int start);
// The streaming resampler's row loop (stream_tip_scalar) with the vector
// passes and the spreader's vector plan inline.
void stream_tip_avx2(const BrushBitmap& in, int h, int u, uint16_t* acc0, uint16_t* acc1,
                     const tip_row_spreader& spreader, BrushBitmap& tip, int L);
#endif

}  // namespace paint::tip_forms
