// Brush pixel kernels reached by direct call rather than through a blend-mode
// name: the brush types and the engine pick these themselves (the border's inner
// pass, the selection pen, the line eraser, the pressure eraser, alpha mixing,
// painting on a layer mask). The named kernels and the name → kernel selection
// are in brush_kernel.h.
//
// Every kernel works on one kernel_row (kernel_row.h) and is reentrant: rows of
// one dab may run on several threads at once.
#pragma once

#include <cstddef>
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

// The normal kernel is the edition's (kernel_normal, brush_kernel.h): the
// colour editions' form below, or in the grey edition the grey form further
// down. kernel_normal_colour runs the fastest colour form the processor has.
void kernel_normal_colour(kernel_row& row);
// The colour normal kernel's plain scalar form: the reference of its faster forms.
void kernel_normal_plain(kernel_row& row);
// The normal kernel eight pixels at a time with AVX2, or with AVX-512 (sixteen
// at a time where the row has one colour, through kernel_normal_rows_avx512);
// the same bytes as the plain form. False, with nothing done, where the
// processor lacks that extension or the colour stride is neither 0 nor 4.
// kernel_normal runs the widest one the processor has.
bool kernel_normal_avx2(kernel_row& row);
bool kernel_normal_avx512(kernel_row& row);

// A block of rows of one dab for the normal kernel with one colour: row y's
// coverage is coverage + y × coverage_stride, its pixels pixels + y ×
// pixel_stride. With stamp set, every pixel whose coverage is not 0 also takes
// stamp_value in its stamp byte (stamp marking folded into the same pass).
struct kernel_block {
  const uint16_t* coverage = nullptr;
  ptrdiff_t coverage_stride = 0;  // coverage elements from one row to the next
  be_pixel* pixels = nullptr;
  ptrdiff_t pixel_stride = 0;  // pixels from one row to the next
  int32_t count = 0;           // pixels in each row
  int32_t rows = 0;
  const uint16_t* color_source = nullptr;  // B, G, R of the colour
  bool stamp = false;
  uint8_t stamp_value = 0;
  // Rows ahead whose pixels a vector form asks the memory for while it blends
  // a row (0: none), leaving out the first prefetched_rows rows, which the
  // caller asked for already; changes no byte.
  int32_t prefetch_rows = 0;
  int32_t prefetched_rows = 0;
};

// The normal kernel on every row of the block, then the stamp where asked.
// kernel_normal_rows is the edition's normal kernel so; the colour forms give
// the same bytes as kernel_normal_plain and kernel_stamp_mark_plain row by
// row: kernel_normal_colour_rows runs the AVX-512 form where the processor has
// it, else kernel_normal_colour and the plain marking row by row; the AVX-512
// form returns false, with nothing done, where the processor lacks it.
void kernel_normal_rows(const kernel_block& block);
void kernel_normal_colour_rows(const kernel_block& block);
void kernel_normal_rows_plain(const kernel_block& block);
bool kernel_normal_rows_avx512(const kernel_block& block);
// Any row kernel on every row of the block (with its one colour), then the
// stamp where asked.
void kernel_block_by_rows(const kernel_block& block, brush_kernel row_kernel);

// The grey edition's normal kernel (brush_kernel_normal_grey.cpp has the
// formula): the grey of the first colour word and of the colour source's word
// 0, written into all three colour words. kernel_normal_grey runs the fastest
// form the processor has, kernel_normal_grey_plain is the plain scalar form,
// the reference of the others. The AVX2 form (eight pixels at a time) and the
// AVX-512 one (sixteen) give the same bytes as the plain form; false, with
// nothing done, where the processor lacks that extension or the colour stride
// is not 0, 2 or 4.
void kernel_normal_grey(kernel_row& row);
void kernel_normal_grey_plain(kernel_row& row);
bool kernel_normal_grey_avx2(kernel_row& row);
bool kernel_normal_grey_avx512(kernel_row& row);
// The grey normal kernel on every row of a block, then the stamp where asked:
// the bytes of kernel_normal_grey_plain and kernel_stamp_mark_plain row by
// row. kernel_normal_grey_rows runs the AVX-512 form where the processor has
// it, else kernel_normal_grey and the plain marking row by row; the AVX-512
// form returns false, with nothing done, where the processor lacks it.
void kernel_normal_grey_rows(const kernel_block& block);
bool kernel_normal_grey_rows_avx512(const kernel_block& block);

// One channel of sixteen pixels through the AVX-512 block form's
// single-precision step, each lane with its own alpha, coverage, pixel value
// cd and colour value cs: out takes the new value where the step keeps it,
// and slow has the bit of every painted lane the step leaves to the exact
// double form. False, with nothing done, where the processor lacks AVX-512.
struct kernel_lanes {
  uint16_t alpha[16], coverage[16], cd[16], cs[16];
  uint16_t out[16];
  uint16_t slow;
};
bool kernel_normal_lanes_avx512(kernel_lanes& lanes);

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
