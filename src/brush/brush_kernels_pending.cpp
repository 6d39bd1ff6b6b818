// Placeholder bodies for the brush pixel kernels so that brushes can bind them by
// name before the kernel arithmetic exists. The kernel module replaces this file.
#include "brush/brush_kernel.h"

namespace paint {

void kernel_normal(kernel_row&) {}
void kernel_multiply(kernel_row&) {}
void kernel_screen(kernel_row&) {}
void kernel_linear_burn(kernel_row&) {}
void kernel_darken(kernel_row&) {}
void kernel_lighten(kernel_row&) {}
void kernel_difference(kernel_row&) {}
void kernel_linear_light(kernel_row&) {}
void kernel_add(kernel_row&) {}
void kernel_overlay(kernel_row&) {}
void kernel_hard_light(kernel_row&) {}
void kernel_pin_light(kernel_row&) {}
void kernel_hue(kernel_row&) {}
void kernel_flat(kernel_row&) {}
void kernel_border(kernel_row&) {}
void kernel_none(kernel_row&) {}
void kernel_erase(kernel_row&) {}
void kernel_add_alpha(kernel_row&) {}
void kernel_fine_normal(kernel_row&) {}
void kernel_fine_multiply(kernel_row&) {}
void kernel_fine_screen(kernel_row&) {}

}  // namespace paint
