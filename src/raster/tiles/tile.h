// One 64×64 tile: its record, pixel kinds and storage states.
//
// Kinds:  0 full pixels; 1 one-bit coverage with a constant colour (a set bit is
//         alpha 255); 2 alpha plane with a constant colour.
// States: 0 raw (or no block); 1 raw and found incompressible (never packed again
//         while it keeps this block); 3 one colour for every pixel and an alpha
//         plane (read only: files and older records hold it, nothing writes it);
//         4 run-length packed, one plane per pixel byte.
//
// Block forms (N = 64, B = bytes per pixel):
//   kind 0, state 0/1   N·N·B raw bytes, row-major, pixel (x, y) at (y·N + x)·B
//   kind 0, state 3     3 colour bytes (B, G, R; the grey edition reads the first
//                       as its grey), then N·N alpha bytes
//   kind 0, state 4     the planes packed back to back (rle.h); less than half
//                       the raw size; formats with packs = true only
//   kind 1              N·N/8 bytes; pixel i is bit 7 − i%8 of byte i/8
//   kind 2              N·N alpha bytes; formats with alpha_kind = true only
// A tile without a block is fully transparent (all bytes 0).
//
// Blocks come from kv_alloc (platform/core/kv_alloc.h); grids hand them out and
// take them back through their tile manager (tile_mgr.h). The tile record does not
// allocate except in make_raw, compress and store_packed.
#pragma once

#include <cstdint>

#include "raster/pixel_format.h"

namespace paint {

enum : uint8_t { tile_raw = 0, tile_incompressible = 1, tile_plane = 3, tile_packed = 4 };
enum : uint8_t { tile_kind_full = 0, tile_kind_bits = 1, tile_kind_alpha = 2 };

template <int N, int BPP>
class t_tile {
public:
  using format = t_pixel_format<BPP>;
  static constexpr int pixels = N * N;
  static constexpr int raw_size = pixels * BPP;   // bytes of a raw block
  static constexpr int bits_size = pixels / 8;    // bytes of a kind-1 block
  static constexpr int plane_size = pixels;       // bytes of a kind-2 block
  static constexpr int pack_limit = raw_size / 2; // packed totals from here stay raw
  static_assert(N % 8 == 0, "the bit plane needs whole bytes per row");

  int32_t size = 0;           // bytes of data in the block; 0 without a block
  uint8_t state = tile_raw;
  uint8_t kind = tile_kind_full;
  uint8_t r = 0, g = 0, b = 0;  // the constant colour of kinds 1 and 2
  int32_t change_count = 0;   // raised by every write view; wraps
  uint8_t* data = nullptr;    // owned block, or null

  t_tile() = default;
  ~t_tile();  // frees the block to the heap, not to a free list
  t_tile(const t_tile&) = delete;
  t_tile& operator=(const t_tile&) = delete;

  // The tile exists and has a block.
  static bool has_data(const t_tile* tile) { return tile && tile->data; }
  // The block must be decoded before its pixels can be read in place.
  bool encoded() const { return state == tile_packed || state == tile_plane; }

  // Packs a raw full-kind tile in state 0: a packed total below pack_limit
  // replaces the raw block (freed to the heap) by an exact-size packed block in
  // state 4; otherwise the tile is marked incompressible (state 1). Does nothing
  // in any other case, and for formats that do not pack.
  void compress();

  // A full-kind tile without a block takes the raw pixels `raw` (raw_size
  // bytes) packed (state 4) where they pack below pack_limit, else in a raw
  // block of the heap (state 1 where the format packs). Pixels known to
  // pack small (a tile of one colour: a few hundred bytes) so never take a
  // raw block. Does nothing for other kinds or a tile with a block.
  void store_packed(const uint8_t* raw);
  // A tile without a block takes a block of its own holding what `from`
  // holds as stored (raw or packed), and from's kind, colour and state.
  // Nothing when `from` has no block.
  void store_copy(const t_tile& from);

  // A packed (or state-3) tile becomes raw in place (state 0, raw_size bytes);
  // otherwise nothing. Corrupt packed data throws "error" and leaves the tile as it was.
  void make_raw();

  // Decodes a packed or state-3 tile into buf (raw_size bytes) without changing
  // the tile; nothing for other states. Corrupt packed data throws "error"; buf may then be
  // partly written, but never outside its raw_size bytes.
  void decompress_to(uint8_t* buf) const;

  // Kind 1 to raw pixels: the constant colour with alpha 0, then alpha 255 where
  // the bit is set. Nothing without a block.
  void expand_bits(uint8_t* buf) const;
  // Raw pixels to the kind-1 block: bit set where alpha is not 0.
  void pack_bits(const uint8_t* buf);
  // Kind 2 to raw pixels: the constant colour, alpha from the plane. Nothing
  // without a block or for formats without the alpha kind.
  void expand_alpha(uint8_t* buf) const;
  // Raw pixels to the kind-2 plane: each pixel's alpha (colour bytes dropped).
  void pack_alpha(const uint8_t* buf);

private:
  // The bytes the planes of raw pixels pack to, or some count from
  // pack_limit on once they are known to stay raw.
  static int packed_size(const uint8_t* raw);
  // A new block of the planes packed, total bytes long.
  static uint8_t* pack(const uint8_t* raw, int total);
};

extern template class t_tile<64, 4>;
extern template class t_tile<64, 2>;
extern template class t_tile<64, 1>;

}  // namespace paint
