/*
 * Gives the rest of the raster code plain pixels for a tile in any storage form, and builds the
 * tile copies and fills on top of that. A view's constructor either points at the tile's own block
 * or expands into its buffer; the write view's destructor packs that buffer back and counts the
 * change. Helpers therefore write through w.data and let the end of the scope store the result.
 */
#include "raster/tiles/tile_view.h"

#include <cstring>

#include "platform/core/errors.h"
#include "raster/tiles/tile_mgr.h"

namespace paint {

template <int N, int BPP>
t_tile_r<N, BPP>::t_tile_r(const tile_type* t) : tile(t) {
  if (!tile || !tile->data) return;
  if (tile->kind == tile_kind_bits) {
    tile->expand_bits(buffer);
  } else if (tile->kind == tile_kind_alpha) {
    tile->expand_alpha(buffer);
  } else if (tile->encoded()) {
    tile->decompress_to(buffer);
  } else {
    // Seen in place, so the tile's block must not be released while the view lives.
    data = tile->data;
    size = tile->size;
    return;
  }
  data = buffer;
  size = tile_type::raw_size;
}

template <int N, int BPP>
t_tile_w<N, BPP>::t_tile_w(tile_type* t) : tile(t) {
  if (!tile || !tile->data) return;
  if (tile->kind == tile_kind_bits) {
    tile->expand_bits(buffer);
  } else if (tile->kind == tile_kind_alpha) {
    tile->expand_alpha(buffer);
  } else {
    // The pointer and size are taken after this step, since it turns a packed block into a raw
    // one.
    tile->make_raw();
    data = tile->data;
    size = tile->size;
    return;
  }
  data = buffer;
  size = tile_type::raw_size;
}

template <int N, int BPP>
t_tile_w<N, BPP>::~t_tile_w() {
  if (!tile) return;
  // The kind and block are looked at again here, so neither may change while the view is open;
  // otherwise a buffer that was not expanded could be packed.
  if (tile->data) {
    if (tile->kind == tile_kind_bits)
      tile->pack_bits(buffer);
    else if (tile->kind == tile_kind_alpha)
      tile->pack_alpha(buffer);
  }
  // Added as unsigned, because signed overflow at INT32_MAX would be undefined.
  tile->change_count = static_cast<int32_t>(static_cast<uint32_t>(tile->change_count) + 1u);
}

template class t_tile_r<64, 4>;
template class t_tile_r<64, 2>;
template class t_tile_r<64, 1>;
template class t_tile_w<64, 4>;
template class t_tile_w<64, 2>;
template class t_tile_w<64, 1>;

namespace {

template <int N, int BPP>
void copy_pixels(t_tile<N, BPP>* dst, const t_tile<N, BPP>* src, bool clear_missing) {
  t_tile_w<N, BPP> w(dst);
  // Returns before the source is looked at, so a missing source is no error when there is nothing
  // to write into.
  if (!w.data) return;
  t_tile_r<N, BPP> r(src);
  if (r.data)
    std::memmove(w.data, r.data, w.size);  // dst may be src
  else if (clear_missing)
    std::memset(w.data, 0, w.size);
  else
    throw_error("error");
}

}  // namespace

void copy_tile(t_tile<64, pixel_bytes>* dst, const t_tile<64, pixel_bytes>* src) { copy_pixels(dst, src, false); }
void copy_mask_tile(t_tile<64, 1>* dst, const t_tile<64, 1>* src) { copy_pixels(dst, src, false); }
void assign_tile(t_tile<64, pixel_bytes>* dst, const t_tile<64, pixel_bytes>* src) { copy_pixels(dst, src, true); }

void clone_tile(t_tile_mgr<64, pixel_bytes>* mgr, t_tile<64, pixel_bytes>* dst, const t_tile<64, pixel_bytes>* src) {
  // The kind must be set before alloc_tile, which chooses the block by it. With an existing block
  // alloc_tile would do nothing, leaving a block of the old kind under the new one.
  dst->kind = src->kind;
  dst->r = src->r;
  dst->g = src->g;
  dst->b = src->b;
  mgr->alloc_tile(dst);
  copy_tile(dst, src);
}

void clone_mask_tile(t_tile_mgr<64, 1>* mgr, t_tile<64, 1>* dst, const t_tile<64, 1>* src) {
  dst->kind = src->kind;
  mgr->alloc_tile(dst);
  copy_mask_tile(dst, src);
}

void fill_tile(t_tile<64, pixel_bytes>* tile, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  t_tile_w<64, pixel_bytes> w(tile);
  if (!w.data) return;
  uint8_t px[pixel_bytes];
  pixel_format::put_colour(px, r, g, b);
  px[pixel_format::alpha] = a;
  for (int i = 0; i < w.size; i += pixel_bytes) std::memcpy(w.data + i, px, pixel_bytes);
}

void fill_mask_tile(t_tile<64, 1>* tile, uint8_t value) {
  t_tile_w<64, 1> w(tile);
  if (w.data) std::memset(w.data, value, w.size);
}

}  // namespace paint
