// Pixel formats of tiles, as a traits type chosen by bytes per pixel.
//
// Tile code is written against these traits, never against a literal byte
// count, so another format (the grey edition's grey + alpha, 2 bytes) is one more
// specialisation plus explicit instantiations of the tile templates.
//
// Each format gives:
//   bytes        bytes per pixel
//   alpha        index of the alpha (or coverage) byte within a pixel
//   packs        raw full-kind tiles may be run-length packed (one plane per byte)
//   alpha_kind   the alpha-plane-with-constant-colour kind exists for this format
//   colours      colour bytes before the alpha byte
//   put_colour   writes a constant colour (r, g, b) into the colour bytes of a pixel
//   from_bgra    a pixel from B, G, R, A bytes (what a DIB or a file holds)
//   to_bgra      B, G, R, A bytes of a pixel (a grey goes out as B = G = R)
//
// Layers, floating objects, undo records and composite tiles all use one format
// for the whole build: pixel_bytes, which the build gives each library variant
// as KV_PIXEL_BYTES (4 for the colour editions, 2 for the grey edition). Code
// that touches layer pixels goes through pixel_format and never names a byte
// count; what the grey edition does differently is a trait here, not a branch.
#pragma once

#include <cstdint>
#include <cstring>

namespace paint {

template <int BPP>
struct t_pixel_format;

// Colour: B, G, R, A at 8 bits each, straight (unpremultiplied) alpha.
template <>
struct t_pixel_format<4> {
  static constexpr int bytes = 4;
  static constexpr int alpha = 3;
  static constexpr bool packs = true;
  static constexpr bool alpha_kind = true;
  static constexpr int colours = 3;
  // The SSE2 normal blend may replace the plain one (blend_layer_run.h).
  static constexpr bool simd_normal = true;
  // The "colr" blend mode and the hue-mixing brush exist.
  static constexpr bool has_colour_mode = true;
  static void put_colour(uint8_t* px, uint8_t r, uint8_t g, uint8_t b) {
    px[0] = b;
    px[1] = g;
    px[2] = r;
  }
  static void from_bgra(uint8_t* px, const uint8_t* bgra) { std::memcpy(px, bgra, 4); }
  static void to_bgra(uint8_t* bgra, const uint8_t* px) { std::memcpy(bgra, px, 4); }
};

// Grey: the grey level (0 black … 255 white) then straight alpha. Where a colour
// meets a grey pixel without a rule of its own, the grey is the blue component.
template <>
struct t_pixel_format<2> {
  static constexpr int bytes = 2;
  static constexpr int alpha = 1;
  static constexpr bool packs = true;
  static constexpr bool alpha_kind = true;
  static constexpr int colours = 1;
  static constexpr bool simd_normal = false;
  static constexpr bool has_colour_mode = false;
  static void put_colour(uint8_t* px, uint8_t, uint8_t, uint8_t b) { px[0] = b; }
  static void from_bgra(uint8_t* px, const uint8_t* bgra) {
    px[0] = bgra[0];
    px[1] = bgra[3];
  }
  static void to_bgra(uint8_t* bgra, const uint8_t* px) {
    bgra[0] = bgra[1] = bgra[2] = px[0];
    bgra[3] = px[1];
  }
};

// One channel: coverage or alpha, one byte; no colour bytes and never packed.
template <>
struct t_pixel_format<1> {
  static constexpr int bytes = 1;
  static constexpr int alpha = 0;
  static constexpr bool packs = false;
  static constexpr bool alpha_kind = false;
  static constexpr int colours = 0;
  static void put_colour(uint8_t*, uint8_t, uint8_t, uint8_t) {}
};

inline constexpr int pixel_bytes = KV_PIXEL_BYTES;
using pixel_format = t_pixel_format<pixel_bytes>;

}  // namespace paint
