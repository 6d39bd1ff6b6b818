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
//   put_colour   writes a constant colour (r, g, b) into the colour bytes of a pixel
#pragma once

#include <cstdint>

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
  static void put_colour(uint8_t* px, uint8_t r, uint8_t g, uint8_t b) {
    px[0] = b;
    px[1] = g;
    px[2] = r;
  }
};

// One channel: coverage or alpha, one byte; no colour bytes and never packed.
template <>
struct t_pixel_format<1> {
  static constexpr int bytes = 1;
  static constexpr int alpha = 0;
  static constexpr bool packs = false;
  static constexpr bool alpha_kind = false;
  static void put_colour(uint8_t*, uint8_t, uint8_t, uint8_t) {}
};

}  // namespace paint
