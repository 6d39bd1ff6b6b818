// Pixel kernels of the colour filters: a tone curve (per-channel lookup tables
// followed by a master table) and a hue/saturation/value remap. Both read an
// unfiltered 64×64 block and write the filtered one; with a selection each
// pixel is mixed between the two by its selection byte.
#pragma once

#include <cstdint>

namespace paint {

// Every table starts as the identity.
struct c_tone_curve_tables {
  uint8_t master[256];  // applied to R, G, B after their own tables
  uint8_t red[256], green[256], blue[256], alpha[256];
  c_tone_curve_tables();
};

struct c_hsv_tables {
  int32_t hue[360];  // new hue 0 … 359 of each hue
  uint8_t saturation[256], value[256];
  c_hsv_tables();
};

// The selection bytes of one tile: row y of the tile at rows + y × stride.
// A null block means no selection.
struct c_selection_block {
  const uint8_t* rows = nullptr;
  int stride = 0;
};

// dst and src are raw 64×64 blocks of the build's pixels (they may be the same
// block).
//   No selection: R = master[red[R]], G = master[green[G]], B = master[blue[B]],
//   A = alpha[A]; a grey pixel: grey = master[grey], A = alpha[A].
//   Selection byte m: each channel u with filtered value f becomes
//   f + (((u − f) × (255 − m) × 257 + 256) >> 16), so m = 255 gives f and
//   m = 0 gives u exactly.
void tone_curve_block(uint8_t* dst, const uint8_t* src, const c_tone_curve_tables& t,
                      c_selection_block sel);

// (h, s, v) = rgb_to_hsv(R, G, B); (R', G', B') = hsv_to_rgb(hue[h],
// saturation[s], value[v]). Without a selection R, G, B become R', G', B';
// with one, pixels with m = 0 are left as they are in dst and the others get
// R' + (((R − R') × (255 − m) × 257 + 256) >> 16) per channel. Alpha is never
// written: dst keeps its own. A grey g is taken as (g, g, g); the grey becomes B'.
void hsv_block(uint8_t* dst, const uint8_t* src, const c_hsv_tables& t, c_selection_block sel);

}  // namespace paint
