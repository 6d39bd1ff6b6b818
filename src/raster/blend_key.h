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
inline constexpr uint32_t lddg = blend_key("lddg");
inline constexpr uint32_t sub = blend_key("sub ");
inline constexpr uint32_t mul = blend_key("mul ");
inline constexpr uint32_t scrn = blend_key("scrn");
inline constexpr uint32_t over = blend_key("over");
inline constexpr uint32_t hlit = blend_key("hLit");
inline constexpr uint32_t vlit = blend_key("vLit");
inline constexpr uint32_t llit = blend_key("lLit");
inline constexpr uint32_t plit = blend_key("pLit");
inline constexpr uint32_t div = blend_key("div ");
inline constexpr uint32_t idiv = blend_key("idiv");
inline constexpr uint32_t lbrn = blend_key("lbrn");
inline constexpr uint32_t dark = blend_key("dark");
inline constexpr uint32_t lite = blend_key("lite");
inline constexpr uint32_t diff = blend_key("diff");
inline constexpr uint32_t smud = blend_key("smud");
inline constexpr uint32_t colr = blend_key("colr");
}  // namespace blend_keys

}  // namespace paint
