// Internal to the colour mode (blend_modes.cpp): what its plain forms and its
// AVX-512 ones in colr_avx512.cpp share, the lists of the pixels left to
// colr's doubles (which the steps of colr_steps.h fill too) and the forms that
// fill or skip them.
#pragma once

#include <cstdint>

#include "base/cpu_targets.h"

namespace paint::blend_mode {

// The float form's pixels go by blocks; each pixel of a block is decided, or
// left to the doubles to compute again or to compare at the top.
constexpr int colr_block_pixels = 256;
constexpr int32_t colr_decided = 0, colr_again = 1, colr_top = 2;

// The pixels left to the doubles, by their index in the run, gathered over
// many blocks (or steps, colr_steps.h) so that the doubles run over full
// vectors: those to compute again (colr_again) and those to compare at the
// top (colr_top), their destination and source pixels in the same order, and
// the doubles' results. Flushed before a block or step could overflow them.
struct colr_lists {
  static constexpr int capacity = 1024;
  alignas(64) int32_t again[capacity + 16], top[capacity + 16];  // room for one vector past the end
  alignas(64) uint32_t again_d[capacity + 16], again_s[capacity + 16], top_d[capacity + 16], top_s[capacity + 16];
  alignas(64) uint32_t result[capacity];
  // The float form's: each pixel of its block decided or left, and the
  // lists' lengths (the steps keep theirs in registers).
  alignas(64) int32_t redo[colr_block_pixels];
  int again_count = 0, top_count = 0;
  // The steps': the values they gave the top pixels.
  alignas(64) uint32_t top_w[capacity + 16];
};

#if KV_HAVE_AVX2
// Appends a block's pixels of both kinds to their lists, 16 at a time with
// the processor's compress step; reached only after kv_cpu_has_avx512().
void colr_gather_wide(colr_lists& l, const uint8_t* d, const uint8_t* s, int first, int len);

// colr_pixels in the 16-pixel steps with the byte dot products (colr_steps.h);
// reached only where colr_has_byte_dot_products().
void colr_pixels_vnni(const uint8_t* d, const uint8_t* s, uint8_t* out, int n);
#endif

}  // namespace paint::blend_mode
