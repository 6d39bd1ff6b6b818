// Brush pixel kernels reached by direct call rather than through a blend-mode
// name: the brush types and the engine pick these themselves (the border's inner
// pass, the selection pen, the line eraser, the pressure eraser, alpha mixing,
// painting on a layer mask). The named kernels and the name → kernel selection
// are in brush_kernel.h.
//
// Every kernel works on one kernel_row (kernel_row.h) and is reentrant: rows of
// one dab may run on several threads at once.
#pragma once

#include <cstdint>

#include "brush/record/brush_kernel.h"
#include "brush/kernels/kernel_row.h"

namespace paint {

// The engine's alpha-mixing state. The kernel adds every pixel's alpha to sum
// and one to count (atomically, rows run in parallel) and pulls alpha toward
// target by the coverage-weighted strength; a is not read here.
struct c_alpha_mix {
  // 64 bits: a dab of 182 × 182 opaque pixels (65025 each) already passes 2^31.
  int64_t sum = 0;
  int32_t count = 0;
  int32_t target = 0;
  int32_t a = 0;
  int32_t strength = 0;
};

// The normal kernel's plain scalar form: the reference of its faster form.
void kernel_normal_plain(kernel_row& row);
// The normal kernel eight pixels at a time with AVX2 or AVX-512 (the same
// bytes as the plain form); false, with nothing done, where the processor lacks
// that extension or the colour stride is neither 0 nor 4. kernel_normal runs
// the widest one the processor has.
bool kernel_normal_avx2(kernel_row& row);
bool kernel_normal_avx512(kernel_row& row);

// Inner coverage byte of the border kernel, drawn before the outer dab.
void kernel_border_inner(kernel_row& row);
// The selection pen: adds or removes coverage >> 8 in the row's plane.
void kernel_selection_add(kernel_row& row);
void kernel_selection_subtract(kernel_row& row);
// Writes the current stroke stamp into every covered pixel: the AVX-512 form
// where the processor has it, else the plain one. The AVX-512 form returns
// false, with nothing done, where the processor lacks it.
void kernel_stamp_mark(kernel_row& row);
void kernel_stamp_mark_plain(kernel_row& row);
bool kernel_stamp_mark_avx512(kernel_row& row);
// Erases only the pixels that carry the target stamp.
void kernel_line_erase(kernel_row& row);
// Erases by pressure k (0 … 4096) with strength 0 … 256 (brush parameter 51).
void kernel_erase_pressure(kernel_row& row, int32_t k, int32_t strength);
void kernel_alpha_mix(kernel_row& row, c_alpha_mix& mix);
// Paints the colour manager's layer-mask grey into the alpha words.
void kernel_layer_mask(kernel_row& row);

}  // namespace paint
