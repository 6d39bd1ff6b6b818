/*
 * Turns a blend-mode name into the row kernel that paints it. The first function looks the name up
 * and replaces two kernels in the grey edition; the second calls it and, for mix mode 5 alone,
 * trades the result for a fine kernel. An unknown name is no error: it ends as the normal kernel,
 * or as the fine normal one in mode 5.
 */
#include "brush/record/brush_kernel.h"

#include <map>

#include "raster/pixel_format.h"

namespace paint {

brush_kernel select_brush_kernel(const std::string& name) {
  // Built once, on the first call, and only read afterwards, so concurrent calls need no lock.
  // Keys match byte for byte, so "Multiply" with a capital finds nothing.
  static const std::map<std::string, brush_kernel> by_name = {
      {"通常", kernel_normal},
      {"normal", kernel_normal},
      {"乗算", kernel_multiply},
      {"multiply", kernel_multiply},
      {"multi", kernel_multiply},
      {"スクリーン", kernel_screen},
      {"screen", kernel_screen},
      {"焼き込み(リニア)", kernel_linear_burn},
      {"linear burn", kernel_linear_burn},
      {"比較(暗)", kernel_darken},
      {"darken", kernel_darken},
      {"比較(明)", kernel_lighten},
      {"lighten", kernel_lighten},
      {"差の絶対値", kernel_difference},
      {"diff", kernel_difference},
      {"リニアライト", kernel_linear_light},
      {"linearlight", kernel_linear_light},
      {"加算", kernel_add},
      {"add", kernel_add},
      {"オーバーレイ", kernel_overlay},
      {"overlay", kernel_overlay},
      {"ハードライト", kernel_hard_light},
      {"hardlight", kernel_hard_light},
      {"ピンライト", kernel_pin_light},
      {"pinlight", kernel_pin_light},
      {"hsv", kernel_hue},
      {"ベタ", kernel_flat},
      {"beta", kernel_flat},
      {"境界", kernel_border},
      {"border", kernel_border},
      {"なし", kernel_none},
      {"none", kernel_none},
      {"消去", kernel_erase},
      {"erase", kernel_erase},
      {"α加算", kernel_add_alpha},
      {"add α", kernel_add_alpha},
  };
  auto it = by_name.find(name);
  const brush_kernel k = it == by_name.end() ? kernel_normal : it->second;
  // The grey edition has no hue mixing, and its alpha-adding kernel is "beta".
  if constexpr (!pixel_format::has_colour_mode) {
    if (k == kernel_hue) return kernel_normal;
    if (k == kernel_add_alpha) return kernel_flat;
  }
  return k;
}

brush_kernel select_brush_kernel2(const std::string& name, int mix_mode) {
  brush_kernel k = select_brush_kernel(name);
  if (mix_mode != 5) return k;
  if (k == kernel_multiply) return kernel_fine_multiply;
  if (k == kernel_screen) return kernel_fine_screen;
  // Takes every remaining kernel, not just normal: "overlay" in mode 5 gives kernel_fine_normal,
  // and its own blend is dropped.
  return kernel_fine_normal;
}

}  // namespace paint
