// The edition's normal kernel: the grey edition composites its grey by a
// formula of its own (brush_kernel_normal_grey.cpp), the colour editions by
// theirs (brush_kernels.cpp). Every other kernel is the same in both.
#include "brush/kernels/brush_kernels.h"
#include "raster/pixel_format.h"

namespace paint {

namespace {
constexpr bool normal_kernel_is_grey = pixel_format::colours == 1;
}  // namespace

void kernel_normal(kernel_row& row) {
  if constexpr (normal_kernel_is_grey)
    kernel_normal_grey(row);
  else
    kernel_normal_colour(row);
}

void kernel_normal_rows(const kernel_block& block) {
  if constexpr (normal_kernel_is_grey)
    kernel_normal_grey_rows(block);
  else
    kernel_normal_colour_rows(block);
}

}  // namespace paint
