/*
 * Narrows rows of 16-bit surface pixels to bytes, with a processor check on each dispatching call
 * that chooses the AVX-512 kernel where the build has it and a plain loop otherwise.
 */
#include "raster/surface/surface_rows.h"

#include "base/cpu_targets.h"
#include "raster/surface/surface_rows_forms.h"

namespace paint {

namespace {

void to_bgra_plain(uint8_t* out, const be_pixel* in, int n) {
  for (int i = 0; i < n; i++, out += 4) {
    // The shift truncates and does not round: 0x80FF gives 0x80, and a tile value 200 loaded as
    // 51200 comes back as 200.
    out[0] = uint8_t(in[i].b >> 8);
    out[1] = uint8_t(in[i].g >> 8);
    out[2] = uint8_t(in[i].r >> 8);
    out[3] = uint8_t(in[i].a >> 8);
  }
}

void to_grey_plain(uint8_t* out, const be_pixel* in, int n) {
  for (int i = 0; i < n; i++, out += 2) {
    out[0] = uint8_t(in[i].b >> 8);
    out[1] = uint8_t(in[i].a >> 8);
  }
}

}  // namespace

bool surface_row_to_bgra_in_form(int form, uint8_t* out, const be_pixel* in, int n) {
  switch (form) {
    case 0: to_bgra_plain(out, in, n); return true;
#if KV_HAVE_AVX2
    case 1:
      // The check must come before the call, since an AVX-512 instruction faults on a processor
      // without it.
      if (!kv_cpu_has_avx512()) return false;
      surface_forms::to_bgra_avx512(out, in, n);
      return true;
#endif
    // Form 1 also ends here in a build without KV_HAVE_AVX2, with out untouched.
    default: return false;
  }
}

bool surface_row_to_grey_in_form(int form, uint8_t* out, const be_pixel* in, int n) {
  switch (form) {
    case 0: to_grey_plain(out, in, n); return true;
#if KV_HAVE_AVX2
    case 1:
      if (!kv_cpu_has_avx512()) return false;
      surface_forms::to_grey_avx512(out, in, n);
      return true;
#endif
    default: return false;
  }
}

void surface_row_to_bgra(uint8_t* out, const be_pixel* in, int n) {
#if KV_HAVE_AVX2
  if (kv_cpu_has_avx512()) return surface_forms::to_bgra_avx512(out, in, n);
#endif
  to_bgra_plain(out, in, n);
}

void surface_row_to_grey(uint8_t* out, const be_pixel* in, int n) {
#if KV_HAVE_AVX2
  if (kv_cpu_has_avx512()) return surface_forms::to_grey_avx512(out, in, n);
#endif
  to_grey_plain(out, in, n);
}

}  // namespace paint
