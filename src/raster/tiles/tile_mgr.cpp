/*
 * Hands blocks to tiles and takes them back, keeping returned standard-size blocks in three free
 * lists, one for each kind, so that later tiles can reuse them. Both alloc_tile and release_tile
 * pick the list from the tile's kind, so the kind must be set before the first and stay the same
 * until the second.
 */
#include "raster/tiles/tile_mgr.h"

#include <algorithm>

#include "platform/core/kv_alloc.h"

namespace paint {

namespace {

void free_all(ptrvector<unsigned char>& list) {
  for (int i = 0; i < list.size(); ++i) kv_free(list.at(i));
  list.resize(0);
}

}  // namespace

template <int N, int BPP>
t_tile_mgr<N, BPP>::~t_tile_mgr() {
  free_all(free_raw);
  free_all(free_bits);
  free_all(free_alpha);
}

template <int N, int BPP>
void t_tile_mgr<N, BPP>::alloc_tile(tile_type* tile) {
  if (!tile || tile->data) return;
  ptrvector<unsigned char>* list = &free_raw;
  int alloc = raw_alloc, size = tile_type::raw_size;
  if (tile->kind == tile_kind_bits) {
    list = &free_bits;
    alloc = bits_alloc;
    size = tile_type::bits_size;
  } else if (tile->kind == tile_kind_alpha) {
    list = &free_alpha;
    alloc = alpha_alloc;
    size = tile_type::plane_size;
  }
  uint8_t* block;
  // A reused block still has its old bytes; nothing here clears them.
  if (!list->empty()) {
    block = list->back();
    list->pop_back();
  } else {
    block = static_cast<uint8_t*>(kv_alloc(alloc));
    ++blocks_made;
  }
  tile->data = block;
  tile->size = size;
}

template <int N, int BPP>
void t_tile_mgr<N, BPP>::release_tile(tile_type* tile) {
  if (!tile || !tile->data) return;
  // A full-kind block of another size is packed or in state 3 and would be too short for a tile
  // that takes it from the raw list, so it goes to the heap.
  if (tile->kind == tile_kind_bits)
    free_bits.push_back(tile->data);
  else if (tile->kind == tile_kind_alpha)
    free_alpha.push_back(tile->data);
  else if (tile->size == tile_type::raw_size)
    free_raw.push_back(tile->data);
  else
    kv_free(tile->data);
  tile->data = nullptr;
  tile->size = 0;
  tile->state = tile_raw;
}

namespace {

// Frees the blocks listed first until the list holds keep.
void free_all_but(ptrvector<unsigned char>& list, int keep) {
  const int count = list.size(), freed = std::max(0, count - std::max(0, keep));
  if (freed == 0) return;
  void** slots = list.data();
  for (int i = 0; i < freed; ++i) kv_free(slots[i]);
  // Moves the kept tail to the front: with count 10 and keep 4, slots 6 to 9 go to 0 to 3, and the
  // resize then drops the stale pointers.
  std::move(slots + freed, slots + count, slots);
  list.resize(unsigned(count - freed));
}

}  // namespace

template <int N, int BPP>
void t_tile_mgr<N, BPP>::trim(int keep_raw) {
  trim_to({keep_raw, 0, 0});
}

template <int N, int BPP>
void t_tile_mgr<N, BPP>::trim_to(const free_counts& keep) {
  free_all_but(free_raw, keep.raw);
  free_all_but(free_bits, keep.bits);
  free_all_but(free_alpha, keep.alpha);
}

template class t_tile_mgr<64, 4>;
template class t_tile_mgr<64, 2>;
template class t_tile_mgr<64, 1>;

}  // namespace paint
