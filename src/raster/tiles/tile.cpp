#include "raster/tiles/tile.h"

#include <cstring>
#include <memory>

#include "platform/core/errors.h"
#include "platform/core/kv_alloc.h"
#include "raster/tiles/rle.h"

namespace paint {

namespace {

struct kv_deleter {
  void operator()(uint8_t* p) const { kv_free(p); }
};
using block_ptr = std::unique_ptr<uint8_t, kv_deleter>;

}  // namespace

template <int N, int BPP>
t_tile<N, BPP>::~t_tile() {
  kv_free(data);
}

template <int N, int BPP>
int t_tile<N, BPP>::packed_size(const uint8_t* raw) {
  // Counting stops once the pixels are known to stay raw: noise tiles are
  // common and the remaining planes cannot change the outcome.
  int total = 0;
  for (int plane = 0; plane < BPP && total < pack_limit; ++plane) total += rle_packed_size(raw + plane, pixels, BPP);
  return total;
}

template <int N, int BPP>
uint8_t* t_tile<N, BPP>::pack(const uint8_t* raw, int total) {
  uint8_t* packed = static_cast<uint8_t*>(kv_alloc(total));
  int at = 0;
  for (int plane = 0; plane < BPP; ++plane) at += rle_pack(packed + at, raw + plane, pixels, BPP);
  return packed;
}

template <int N, int BPP>
void t_tile<N, BPP>::compress() {
  if constexpr (format::packs) {
    if (kind != tile_kind_full || !data || state != tile_raw) return;
    const int total = packed_size(data);
    if (total >= pack_limit) {
      state = tile_incompressible;
      return;
    }
    uint8_t* packed = pack(data, total);
    kv_free(data);
    data = packed;
    size = total;
    state = tile_packed;
  }
}

template <int N, int BPP>
void t_tile<N, BPP>::store_packed(const uint8_t* raw) {
  if (kind != tile_kind_full || data) return;
  if constexpr (format::packs) {
    const int total = packed_size(raw);
    if (total < pack_limit) {
      data = pack(raw, total);
      size = total;
      state = tile_packed;
      return;
    }
  }
  // One pixel longer than its data, as make_raw's blocks.
  data = static_cast<uint8_t*>(kv_alloc(raw_size + BPP));
  std::memcpy(data, raw, raw_size);
  size = raw_size;
  state = format::packs ? tile_incompressible : tile_raw;
}

template <int N, int BPP>
void t_tile<N, BPP>::store_copy(const t_tile& from) {
  if (data || !from.data) return;
  // Blocks of the managers' sizes are one pixel longer than their data;
  // packed blocks have their exact length.
  const bool standard = from.kind != tile_kind_full || !from.encoded();
  const size_t bytes = size_t(from.size) + (standard ? BPP : 0);
  data = static_cast<uint8_t*>(kv_alloc(bytes));
  std::memcpy(data, from.data, size_t(from.size));
  size = from.size;
  state = from.state;
  kind = from.kind;
  r = from.r, g = from.g, b = from.b;
}

template <int N, int BPP>
void t_tile<N, BPP>::decompress_to(uint8_t* buf) const {
  if constexpr (format::packs) {
    if (!data) return;
    if (state == tile_plane) {
      if (size < 3 + pixels) throw_error("error");
      for (int i = 0; i < pixels; ++i) {
        uint8_t* px = buf + i * BPP;
        format::put_colour(px, data[2], data[1], data[0]);
        px[format::alpha] = data[3 + i];
      }
      return;
    }
    if (state != tile_packed) return;
    int at = 0;
    for (int plane = 0; plane < BPP; ++plane)
      at += rle_unpack(buf + plane, data + at, size - at, pixels, BPP);
  }
}

template <int N, int BPP>
void t_tile<N, BPP>::make_raw() {
  if constexpr (format::packs) {
    if (!encoded() || !data) return;
    // One pixel longer than its data, like every raw block of a manager, so the
    // block can go to a raw free list later.
    block_ptr raw(static_cast<uint8_t*>(kv_alloc(raw_size + BPP)));
    decompress_to(raw.get());
    // The old block is packed (or state 3), and by the block-return rule a block
    // not of a standard size always goes back to the heap, so no manager is
    // involved.
    kv_free(data);
    data = raw.release();
    size = raw_size;
    state = tile_raw;
  }
}

template <int N, int BPP>
void t_tile<N, BPP>::expand_bits(uint8_t* buf) const {
  if (!data) return;
  for (int i = 0; i < pixels; ++i) {
    uint8_t* px = buf + i * BPP;
    format::put_colour(px, r, g, b);
    px[format::alpha] = (data[i >> 3] & (0x80 >> (i & 7))) ? 255 : 0;
  }
}

template <int N, int BPP>
void t_tile<N, BPP>::pack_bits(const uint8_t* buf) {
  if (!data) return;
  for (int i = 0; i < bits_size; ++i) {
    const uint8_t* px = buf + i * 8 * BPP + format::alpha;
    uint8_t bits = 0;
    for (int k = 0; k < 8; ++k)
      if (px[k * BPP]) bits |= 0x80 >> k;
    data[i] = bits;
  }
}

template <int N, int BPP>
void t_tile<N, BPP>::expand_alpha(uint8_t* buf) const {
  if constexpr (format::alpha_kind) {
    if (!data) return;
    for (int i = 0; i < pixels; ++i) {
      uint8_t* px = buf + i * BPP;
      format::put_colour(px, r, g, b);
      px[format::alpha] = data[i];
    }
  }
}

template <int N, int BPP>
void t_tile<N, BPP>::pack_alpha(const uint8_t* buf) {
  if constexpr (format::alpha_kind) {
    if (!data) return;
    for (int i = 0; i < pixels; ++i) data[i] = buf[i * BPP + format::alpha];
  }
}

template class t_tile<64, 4>;
template class t_tile<64, 2>;
template class t_tile<64, 1>;

}  // namespace paint
