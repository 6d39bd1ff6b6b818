// Blend keys: the 4-character layer blend-mode keys of the PSD format, packed
// into 32 bits with the first character in the lowest byte (the key's bytes in
// reading order, as they stand in a file). Keys compare case-sensitively.
#pragma once

#include <cstdint>

namespace paint {

constexpr uint32_t make_blend_key(char c0, char c1, char c2, char c3) {
  return uint32_t(uint8_t(c0)) | uint32_t(uint8_t(c1)) << 8 | uint32_t(uint8_t(c2)) << 16 |
         uint32_t(uint8_t(c3)) << 24;
}

// blend_key("mul ") — exactly four characters.
constexpr uint32_t blend_key(const char (&k)[5]) { return make_blend_key(k[0], k[1], k[2], k[3]); }

namespace blend_keys {
inline constexpr uint32_t norm = blend_key("norm");
inline constexpr uint32_t qass = blend_key("qass");  // a mode of a blend plug-in library
// The separable modes.
#define KV_BLEND_MODE(name, text) inline constexpr uint32_t name = blend_key(text);
#include "raster/blend/blend_modes.inc"
inline constexpr uint32_t colr = blend_key("colr");  // colour, the one mode that is not separable
inline constexpr uint32_t pass = blend_key("pass");  // a folder whose layers blend with what is below it
inline constexpr uint32_t slit = blend_key("sLit");  // soft light: named in the mode lists, no kernel
}  // namespace blend_keys

}  // namespace paint
