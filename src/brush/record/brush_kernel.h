// Brush pixel kernels as the brush record sees them: a function per blend mode
// that composites one row of dab coverage onto one row of the work surface, and
// the selection of a brush's two kernels from its blend-mode name and mix mode.
#pragma once

#include <string>

namespace paint {

struct kernel_row;  // one row of coverage, pixels and colour; defined with the kernels
using brush_kernel = void (*)(kernel_row& row);

// The kernels reached through the blend-mode name. The normal kernel is the
// edition's: the grey edition's has a grey formula of its own.
void kernel_normal(kernel_row& row);
void kernel_multiply(kernel_row& row);
void kernel_screen(kernel_row& row);
void kernel_linear_burn(kernel_row& row);
void kernel_darken(kernel_row& row);
void kernel_lighten(kernel_row& row);
void kernel_difference(kernel_row& row);
void kernel_linear_light(kernel_row& row);
void kernel_add(kernel_row& row);
void kernel_overlay(kernel_row& row);
void kernel_hard_light(kernel_row& row);
void kernel_pin_light(kernel_row& row);
void kernel_hue(kernel_row& row);
void kernel_flat(kernel_row& row);
void kernel_border(kernel_row& row);
void kernel_none(kernel_row& row);
void kernel_erase(kernel_row& row);
void kernel_add_alpha(kernel_row& row);
// The second family, chosen by mix mode 5.
void kernel_fine_normal(kernel_row& row);
void kernel_fine_multiply(kernel_row& row);
void kernel_fine_screen(kernel_row& row);

// Name → kernel; names compare byte for byte, any unknown name gives normal.
brush_kernel select_brush_kernel(const std::string& name);
// With mix mode 5 the fine family (normal, multiply, screen; fine normal for any
// other name), else select_brush_kernel.
brush_kernel select_brush_kernel2(const std::string& name, int mix_mode);

}  // namespace paint
