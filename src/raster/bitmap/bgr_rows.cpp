/*
 * Packs 4-byte pixels into 3-byte ones and halves pairs of 3-byte rows. The two row functions pick
 * a form on each call: AVX-512 when it is compiled in and the processor has it, otherwise 64-bit
 * words for packing and the plain form for reducing. The *_in_form functions take the form by
 * number instead.
 */
#include "raster/bitmap/bgr_rows.h"

#include <bit>
#include <cstring>

#include "base/cpu_targets.h"
#include "raster/bitmap/bgr_rows_forms.h"

namespace paint {

namespace {

void pack_plain(uint8_t* out, const uint8_t* in, int n) {
  for (int i = 0; i < n; i++)
    for (int c = 0; c < 3; c++) out[3 * i + c] = in[4 * i + c];
}

// Eight pixels a step, their B, G, R bytes packed into three 64-bit words;
// the rest one by one.
void pack_words(uint8_t* out, const uint8_t* in, int n) {
  static_assert(std::endian::native == std::endian::little, "pixel words are read as B, G, R, A bytes");
  for (; n >= 8; n -= 8, in += 32, out += 24) {
    uint64_t c[8];
    for (int i = 0; i < 8; i++) {
      uint32_t px;
      std::memcpy(&px, in + 4 * i, 4);
      // Clears the fourth byte, which would otherwise be ORed into the next pixel's first byte.
      c[i] = px & 0xFFFFFF;
    }
    // Each pixel fills 24 bits, so some straddle two words: pixel 2 starts at bit 48, leaving 16
    // bits in the first word, and c[2] >> 16 puts its last byte at the start of the second.
    const uint64_t w[3] = {c[0] | c[1] << 24 | c[2] << 48, c[2] >> 16 | c[3] << 8 | c[4] << 32 | c[5] << 56,
                           c[5] >> 8 | c[6] << 16 | c[7] << 40};
    std::memcpy(out, w, 24);
  }
  pack_plain(out, in, n);
}

}  // namespace

void bgr_forms::reduce_plain(uint8_t* out, const uint8_t* a, const uint8_t* b, int n) {
  // The bytes add up as int: four times 255 gives 1020, and 1020 >> 2 is 255 again.
  for (int x = 0; x < n; x++, a += 6, b += 6, out += 3)
    for (int c = 0; c < 3; c++) out[c] = uint8_t((a[c] + a[c + 3] + b[c] + b[c + 3]) >> 2);
}

bool pack_bgr_row_in_form(int form, uint8_t* out, const uint8_t* in, int n) {
  switch (form) {
    case 0: pack_plain(out, in, n); return true;
    case 1: pack_words(out, in, n); return true;
#if KV_HAVE_AVX2
    case 2:
      if (!kv_cpu_has_avx512()) return false;
      bgr_forms::pack_avx512(out, in, n);
      return true;
#endif
    default: return false;
  }
}

bool reduce_bgr_rows_in_form(int form, uint8_t* out, const uint8_t* a, const uint8_t* b, int n) {
  switch (form) {
    case 0:
    case 1: bgr_forms::reduce_plain(out, a, b, n); return true;
#if KV_HAVE_AVX2
    case 2:
      if (!kv_cpu_has_avx512()) return false;
      bgr_forms::reduce_avx512(out, a, b, n);
      return true;
#endif
    default: return false;
  }
}

void pack_bgr_row(uint8_t* out, const uint8_t* in, int n) {
#if KV_HAVE_AVX2
  if (kv_cpu_has_avx512()) return bgr_forms::pack_avx512(out, in, n);
#endif
  pack_words(out, in, n);
}

void reduce_bgr_rows(uint8_t* out, const uint8_t* a, const uint8_t* b, int n) {
#if KV_HAVE_AVX2
  if (kv_cpu_has_avx512()) return bgr_forms::reduce_avx512(out, a, b, n);
#endif
  bgr_forms::reduce_plain(out, a, b, n);
}

}  // namespace paint
