// Plain per-pixel forms of both blend-kernel families, written as the formulas
// read (blend_layer_run.h, blend_run.h) with the mode functions of
// blend_modes.h. They are the reference the fast kernels are checked against.
#pragma once

#include <cstdint>

namespace paint {

// Run family. "norm" and "qass" use B = s, which is the SIMD form of the normal
// kernel; a key outside the table leaves the destination unchanged.
void blend_layer_run_reference(uint32_t key, uint8_t* dst, const uint8_t* src, const uint8_t* alpha,
                               int alpha_stride, int count);

// Compositing family; any key outside the table blends as normal (B = s).
void blend_run_reference(uint32_t key, uint8_t* out, const uint8_t* dst, const uint8_t* src, int count,
                         const uint8_t* dst_table, const uint8_t* src_table);

}  // namespace paint
