// Choosing the blit for one rectangle of the render buffer: the 1:1 copy, the
// nearest, bilinear or supersampled resampling of a picture level, or the work
// surface; with the selection tint while a selection tool is active.
#include <algorithm>
#include <cmath>

#include "base/debug_log.h"
#include "base/settings/param_registry.h"
#include "base/math/truncate.h"
#include "picture/cpicture.h"
#include "raster/bitmap/bitmap.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/op_kind.h"
#include "view/blit_kernels.h"
#include "view/pic_view.h"

namespace paint {

namespace {

constexpr double no_rotation = 0.006135923151542565;  // π/512

// The registry's table holds the defaults (red 200, green 20, blue 30).
uint8_t tint_component(int param) { return uint8_t(std::clamp(get_param_int(param), 0, 255)); }

}  // namespace

void PicView::blit_picture(const c_dib24_base* level, double a, double step, double ox, double oy, int x0, int y0,
                           int w, int h, int factor, const c_dib24_base* second, int mode) {
  if (!level || !level->bits || !render_buffer || !render_buffer->bits) return;
  // Once a fixed accumulator row bounded the buffer; each blit now sizes its
  // own, but a buffer this tall still deserves a line in the log.
  if (render_buffer->height > 10000) dputs("error");

  blit_tint tint;
  if (is_selection_op(uint16_t(tool_id)) && pic) {
    const c_bitmap_shift<unsigned char>* mask = pic->get_selection_mask();
    if (mask && mask->bitmap) {
      tint.mask = mask->bitmap->data;
      tint.mask_width = mask->bitmap->width;
      tint.mask_height = mask->bitmap->height;
      tint.mask_stride = mask->bitmap->row_bytes;
      tint.factor = factor;
      tint.colour[0] = tint_component(30406);
      tint.colour[1] = tint_component(30405);
      tint.colour[2] = tint_component(30404);
    }
  }
  const blit_target out{render_buffer.get(), x0, y0, w, h};

  if (std::fabs(a) < no_rotation && step == 1.0) {
    blt_copy_1to1(out, *level, trunc_to_int(std::floor(ox) + 1.0), trunc_to_int(std::floor(oy) + 1.0),
                  mirror_h ? -1 : 1, mirror_v ? -1 : 1, tint);
    return;
  }
  if (interactive || !antialias) {
    blit_walk walk = blit_steps(a, step, 1.0, mirror_h, mirror_v);
    walk.sx = trunc_to_int((ox + 1.0) * 65536);
    walk.sy = trunc_to_int((oy + 1.0) * 65536);
    blt_rot_nearest(out, *level, walk, tint);
    return;
  }
  if (blit_reads_second(a, step, mode, second && second->bits)) {
    // The sub-samples live in the second level, k times finer than the level
    // (ox, oy and step are in level units). When both are the same level, two
    // sub-samples a window pixel half a pixel apart: k = 1 with steps halved.
    const int k = mode == 4 ? 4 : second->width == level->width ? 1 : 2;
    const double d = k == 1 ? 2.0 : 1.0;
    const double c = mode == 4 ? 1.5 : 0.5;
    blit_walk walk = blit_steps(a, step, d, mirror_h, mirror_v);
    const double sx = trunc_to_int((ox + 0.5 / k) * 65536 * k), sy = trunc_to_int((oy + 0.5 / k) * 65536 * k);
    // The grid of sub-samples centred on (sx, sy).
    walk.sx = trunc_to_int(sx - c * (double(walk.dxx) + walk.dyx));
    walk.sy = trunc_to_int(sy - c * (double(walk.dxy) + walk.dyy));
    tint.shift = k == 4 ? 2 : k == 2 ? 1 : 0;
    blt_rot_supersampled(out, *second, walk, mode, magnify_table, tint);
    return;
  }
  blit_walk walk = blit_steps(a, step, 1.0, mirror_h, mirror_v);
  walk.sx = trunc_to_int((ox + 0.5 * step) * 65536);
  walk.sy = trunc_to_int((oy + 0.5 * step) * 65536);
  blt_rot_bilinear(out, *level, walk, magnify_table, tint);
}

bool PicView::blit_reads_second(double a, double step, int mode, bool has_second) const {
  if ((std::fabs(a) < no_rotation && step == 1.0) || interactive || !antialias) return false;
  return (mode == 4 || mode == 2) && has_second;
}

void PicView::blit_work_surface(const be_bitmap* surface, double a, double step, double ox, double oy, int x0,
                                int y0, int w, int h) {
  if (!surface || !render_buffer || !render_buffer->bits) return;
  if (render_buffer->height > 10000) dputs("error");
  const blit_target out{render_buffer.get(), x0, y0, w, h};
  blit_walk walk = blit_steps(a, step, 1.0, mirror_h, mirror_v);
  if (interactive || !antialias) {
    walk.sx = trunc_to_int((ox + 1.0) * 65536);
    walk.sy = trunc_to_int((oy + 1.0) * 65536);
    blt_surface_nearest(out, *surface, walk);
  } else {
    walk.sx = trunc_to_int((ox + 0.5 * step) * 65536);
    walk.sy = trunc_to_int((oy + 0.5 * step) * 65536);
    blt_surface_bilinear(out, *surface, walk);
  }
}

}  // namespace paint
