// One row of a dab as the brush pixel kernels see it.
//
// The caller (a brush type, the fills) fills a kernel_row for each row of a dab
// and hands it to the brush's kernel, possibly on a worker thread. A kernel
// touches nothing but the row's pixels, the colour-buffer elements of the row,
// the selection-plane row, and for the alpha-mixing kernel the record it is
// given.
//
// The pixels are the work surface's (be_pixel): A, B, G, R as 16-bit values
// (colours use 65280 = 255 × 256 as full scale, alpha and coverage 0 … 65535);
// the border kernels keep their inner coverage in flag0 and their outer
// coverage in flag1, and the stroke stamp of the line eraser goes into aux.
#pragma once

#include <cstdint>

#include "raster/surface/be_bitmap.h"

namespace paint {

class c_brush;

struct kernel_row {
  uint16_t* coverage = nullptr;  // dab coverage per pixel, 0 … 65535
  be_pixel* pixels = nullptr;    // the row's first work-surface pixel
  uint16_t* floor = nullptr;     // the alpha-floor row; not read by the kernels
  uint8_t* plane = nullptr;      // the selection-mask row of the selection kernels
  int32_t count = 0;             // pixels in the row
  int32_t x = 0, y = 0;          // canvas position of the first pixel
  uint16_t color[3] = {0, 0, 0};  // the dab colour: R, G, B
  // Per-pixel colour elements B, G, R and a fourth value (alpha in the colour
  // buffer), advanced by color_stride words per pixel: 0 = one colour for the
  // whole row, 4 = the colour buffer.
  uint16_t* color_source = nullptr;
  uint16_t* color_source2 = nullptr;  // the colour buffer's second plane
  int32_t color_stride = 0;
  c_brush* brush = nullptr;  // source of the per-brush constants, may be null
};

}  // namespace paint
