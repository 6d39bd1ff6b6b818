// Tile managers: free lists of the three fixed block sizes of one pixel format.
//
// Each block is one pixel longer than its data (the spare pixel is never part of
// the image): colour 16388 / 516 / 4100 bytes for raw / kind-1 / kind-2 blocks,
// one-channel 4097 / 513 / 4097. Packed blocks have their exact length and never
// go on a free list. The application keeps one TileMgr and one ScTileMgr for the
// whole run (raster/tiles/services.h); every grid is given the manager it draws from.
// Managers are used on the GUI thread only; the lists are not locked.
#pragma once

#include <cstdint>

#include "base/ptrvector.h"
#include "raster/tiles/tile.h"

namespace paint {

template <int N, int BPP>
class t_tile_mgr {
public:
  using tile_type = t_tile<N, BPP>;
  static constexpr int raw_alloc = tile_type::raw_size + BPP;
  static constexpr int bits_alloc = tile_type::bits_size + BPP;
  static constexpr int alpha_alloc = tile_type::plane_size + BPP;

  ptrvector<unsigned char> free_raw;    // raw blocks
  ptrvector<unsigned char> free_bits;   // kind-1 blocks
  ptrvector<unsigned char> free_alpha;  // kind-2 blocks
  // Blocks alloc_tile took from the heap over the manager's life (a block
  // it reused from a free list is not counted).
  int64_t blocks_made = 0;

  t_tile_mgr() = default;
  virtual ~t_tile_mgr();  // frees every listed block to the heap
  t_tile_mgr(const t_tile_mgr&) = delete;
  t_tile_mgr& operator=(const t_tile_mgr&) = delete;

  // Gives a tile without a block a block for its kind: the last block of the
  // kind's free list, else a new one, counted in blocks_made (kv_bad_alloc
  // when the heap refuses). Sets
  // the data size of the kind; leaves the state and the (uncleared) contents.
  // A null tile or a tile with a block is left alone.
  void alloc_tile(tile_type* tile);

  // Takes a tile's block back: kind 1 and kind 2 to their lists, a raw-sized
  // block to the raw list, anything else (a packed block) to the heap. The tile
  // is then without a block, size 0, state 0; kind, colour and counter stay.
  void release_tile(tile_type* tile);

  // Frees the listed blocks to the heap, but the keep_raw raw blocks listed
  // last (the next to be taken): the blocks of a picture that went stay on
  // the lists otherwise, for the rest of the run.
  void trim(int keep_raw);

  // How many blocks each free list holds.
  struct free_counts {
    int raw = 0, bits = 0, alpha = 0;
  };
  free_counts listed() const { return {free_raw.size(), free_bits.size(), free_alpha.size()}; }
  // Whether some list holds more blocks than counted.
  bool lists_more_than(const free_counts& c) const {
    return free_raw.size() > c.raw || free_bits.size() > c.bits || free_alpha.size() > c.alpha;
  }
  // Frees listed blocks to the heap until no list holds more than counted,
  // those listed last staying (the next to be taken): what a passing piece
  // of work left listed goes, what was listed before it stays.
  void trim_to(const free_counts& keep);
};

// The colour and one-channel managers; they add nothing but their names.
class TileMgr : public t_tile_mgr<64, pixel_bytes> {};
class ScTileMgr : public t_tile_mgr<64, 1> {};

// A colour tile for the length of a scope, starting without a block: the
// block it gets (from the manager, or handed to it by a tile step) goes back
// to the manager when the scope ends.
struct c_scratch_tile {
  explicit c_scratch_tile(TileMgr* mgr) : mgr(mgr) {}
  ~c_scratch_tile() { mgr->release_tile(&tile); }
  c_scratch_tile(const c_scratch_tile&) = delete;
  c_scratch_tile& operator=(const c_scratch_tile&) = delete;
  TileMgr* mgr;
  t_tile<64, pixel_bytes> tile;
};

extern template class t_tile_mgr<64, 4>;
extern template class t_tile_mgr<64, 2>;
extern template class t_tile_mgr<64, 1>;

}  // namespace paint
