// Internal to the tip resampler (brush_tip_factory.h): its AVX2 forms in
// brush_tip_factory_avx2.cpp, which brush_tip_factory.cpp chooses where
// tip_row_spreader::has_vector_form(), and the AVX-512 form of
// brush_tip_factory_avx512.cpp.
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
// The streaming resampler's row loop with AVX-512, for inputs of up to 32
// values a row with a vector plan; false, with nothing done, where the
// processor lacks AVX-512 or the input or plan does not fit.
bool stream_tip_avx512(const BrushBitmap& in, int h, int u, const tip_row_spreader& spreader, BrushBitmap& tip,
                       int L);

}  // namespace paint::tip_forms
