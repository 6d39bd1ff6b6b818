// The blit kernels: one rectangle of a view's 24-bit buffer filled from a
// picture level (the flattened image or a reduced copy: a 24-bit DIB whose
// canvas pixel (x, y) lies at (x + 1, y + 1)) or from the work surface, through
// a rotated, scaled and mirrored 16.16 walk.
//
// The walk: for each output row the position starts at the row start; each
// output pixel samples the source at (sx >> 16, sy >> 16), then (sx, sy) moves
// by (dxx, dxy); after the row the row start moves by (dyx, dyy). A position is
// inside when sx >> 16 < source width − 1 and sy >> 16 < source height − 1,
// compared unsigned; outside positions write the outside colour. The output
// rectangle is clipped to the buffer, a negative origin advancing the start.
//
// Values are interpolated per colour channel of the build's pixel format: three
// bytes in colour; in the grey edition the level's three bytes are equal, so
// one interpolation on byte 0 (the surface's grey word) is written to all three
// bytes, and the outside colour's first component likewise. The selection tint
// then moves each byte halfway towards its tint component by the mask, so a
// tinted grey pixel is coloured.
//
// The kernels are reentrant and write only their rectangle: the view runs them
// on pool workers, one window tile each.
#pragma once

#include <cstdint>

#include "base/dib/dib.h"
#include "raster/surface/be_bitmap.h"

namespace paint {

// A walk in 16.16 source units. Positions advance with 32-bit wrap-around, so
// even absurd steps (a scale of 1e-9 makes them saturate) walk defined
// positions, which then fall outside the source.
struct blit_walk {
  int32_t sx = 0, sy = 0;    // the start, for output pixel (x0, y0)
  int32_t dxx = 0, dxy = 0;  // per output pixel
  int32_t dyx = 0, dyy = 0;  // per output row
};

// Steps of a view at an angle (radians) and step (source pixels per window
// pixel, divided by d): dxx = trunc(cos(a)·step·65536 / d), dxy = trunc(sin(a)·…),
// dyx and dyy likewise at a + π/2; mirror_h negates dxx and dxy, mirror_v dyx
// and dyy. The start is left at 0. Each truncation saturates at the 32-bit
// range and maps NaN to 0.
blit_walk blit_steps(double angle, double step, double d, bool mirror_h, bool mirror_v);

// The selection display while a selection tool is active: the 8-bit selection
// grid (canvas pixel (x, y) at (x + 1, y + 1), positions outside it read 0),
// and the tint components. Sampled level pixel (i, j) reads the grid at
// ((i·factor) >> shift, (j·factor) >> shift): factor is the canvas pixels per
// pixel of the caller's level, and a supersampling kernel that samples a level
// 2^shift times finer than that one says so by shift.
struct blit_tint {
  const uint8_t* mask = nullptr;  // null: no tint
  int mask_width = 0, mask_height = 0;
  std::ptrdiff_t mask_stride = 0;
  int factor = 1;
  int shift = 0;
  uint8_t colour[3] = {30, 20, 200};  // B, G, R (tool parameters 30406, 30405, 30404)
};

// The output rectangle and the colour written outside the source (B, G, R).
struct blit_target {
  c_dib24_base* buffer = nullptr;
  int x0 = 0, y0 = 0, width = 0, height = 0;
  uint8_t outside[3] = {117, 117, 117};
};

// Each level kernel comes in two forms that write the same bytes: the plain
// form tests every position, the other (the one the view calls) finds the run
// of a row that lies inside the source once and loops over it unchecked,
// falling back to the plain row where a row's positions would wrap. The seeded
// tests compare the two over random walks by a checksum of every output. The
// supersampling one also sums eight sub-samples at a time with AVX2 where the
// processor has it, and asks for the source rows a few output rows ahead
// (and further ahead into the second-level cache).

// Scale 1 without rotation: source pixel (ix + k·step_x, iy + j·step_y), steps
// ±1; the pixel's bytes copied.
void blt_copy_1to1(const blit_target& out, const c_dib24_base& level, int ix, int iy, int step_x, int step_y,
                   const blit_tint& tint);
void blt_copy_1to1_plain(const blit_target& out, const c_dib24_base& level, int ix, int iy, int step_x, int step_y,
                         const blit_tint& tint);
// Nearest sampling: the pixel at (sx >> 16, sy >> 16) copied.
void blt_rot_nearest(const blit_target& out, const c_dib24_base& level, const blit_walk& walk,
                     const blit_tint& tint);
void blt_rot_nearest_plain(const blit_target& out, const c_dib24_base& level, const blit_walk& walk,
                           const blit_tint& tint);
// One bilinear sample a pixel: fx = weights[(sx >> 8) & 255], fy likewise; w00 =
// (255 − fx)(255 − fy), w10 = fx(255 − fy), w01 = (255 − fx)fy, w11 = fx·fy; the
// value (Σ w·v) >> 16. The weights lie in 0 … 255.
void blt_rot_bilinear(const blit_target& out, const c_dib24_base& level, const blit_walk& walk,
                      const int32_t weights[256], const blit_tint& tint);
void blt_rot_bilinear_plain(const blit_target& out, const c_dib24_base& level, const blit_walk& walk,
                            const int32_t weights[256], const blit_tint& tint);
// n × n bilinear sub-samples a pixel (n = 2, 4 or 8), the walk stepping one
// sub-sample: sub-pixel (xs, ys) of output (xs / n, ys / n), the sum of a
// pixel's sub-samples shifted right by 2·log2 n. The tint reads the mask under
// the last sub-sample of the pixel, with that sample's weights (none when it
// fell outside). Each call keeps its own sums, so any buffer width works and
// concurrent calls share nothing.
void blt_rot_supersampled(const blit_target& out, const c_dib24_base& level, const blit_walk& walk, int n,
                          const int32_t weights[256], const blit_tint& tint);
void blt_rot_supersampled_plain(const blit_target& out, const c_dib24_base& level, const blit_walk& walk, int n,
                                const int32_t weights[256], const blit_tint& tint);

// The copy of a rectangle of one 24-bit buffer into the same place of
// another, clipped to both: every byte as c_dib24_base::copy_rect writes it
// (the plain form). This form writes around the cache: the target's old
// bytes are never read, so its lines need not be fetched from memory before
// they are written over. Its writes are complete for other threads once it
// returns.
void copy_rect_streaming(c_dib24_base& to, const c_dib24_base& from, int x, int y, int w, int h);

// The work surface, seen at the level's offsets (level pixel (i, j) is surface
// pixel (i − 1, j − 1)), composited over white; no tint. Nearest: with a the
// alpha word >> 8, each byte ((word >> 8)·a + (255 − a)·255) >> 8. Bilinear:
// fractions (sx >> 8) & 255 without a weight table, each neighbour first
// ((255 − a)·65280 + word·a) >> 16, then weighted as above.
void blt_surface_nearest(const blit_target& out, const be_bitmap& surface, const blit_walk& walk);
void blt_surface_bilinear(const blit_target& out, const be_bitmap& surface, const blit_walk& walk);

}  // namespace paint
