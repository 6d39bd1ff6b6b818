// Mirroring a layer's pixels left-right or top-bottom. One row (or column) of
// tiles at a time goes through a strip, so the memory needed is one strip,
// not the canvas; tiles left fully transparent give their blocks back.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "picture/layer.h"
#include "picture/layer_edit.h"
#include "picture/layer_image.h"
#include "picture/undo/layer_struct_records.h"
#include "picture/pic.h"
#include "platform/core/errors.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"

namespace paint {

namespace {

// One pixel of the strip, moved whole by the mirrors: B, G, R, A, or grey and
// alpha in the grey edition.
struct c_rev_pixel {
  uint8_t bytes[pixel_bytes];
  bool opaque() const { return bytes[pixel_format::alpha] != 0; }
};
static_assert(sizeof(c_rev_pixel) == pixel_bytes);

// A tile without a block reads as white with alpha 0.
constexpr c_rev_pixel clear_pixel = [] {
  c_rev_pixel p{};
  for (uint8_t& b : p.bytes) b = 255;
  p.bytes[pixel_format::alpha] = 0;
  return p;
}();

constexpr int row_bytes = 64 * pixel_bytes;

// The strip: columns × 64 pixels wide (or 64 wide and rows × 64 high for the
// vertical mirror).
std::unique_ptr<c_rev_pixel[]> new_strip(size_t pixels) {
  std::unique_ptr<c_rev_pixel[]> strip(new (std::nothrow) c_rev_pixel[pixels]);
  if (!strip) throw kv_bad_alloc();
  return strip;
}

// Copies tile (col, row) into the strip area starting at origin (stride in
// pixels) or out of it; direction by `into`. Returns whether the area has a
// pixel with non-zero alpha (when copying out).
void read_tile(t_tile<64, pixel_bytes>* tile, c_rev_pixel* origin, size_t stride) {
  t_tile_r<64, pixel_bytes> view(tile);
  for (int y = 0; y < 64; y++) {
    c_rev_pixel* dst = origin + y * stride;
    if (view.data)
      std::memcpy(dst, view.data + y * row_bytes, row_bytes);
    else
      std::fill(dst, dst + 64, clear_pixel);
  }
}

void write_tile(Pic* picture, Layer* layer, int col, int row, const c_rev_pixel* origin,
                size_t stride) {
  bool opaque_somewhere = false;
  for (int y = 0; y < 64 && !opaque_somewhere; y++)
    for (int x = 0; x < 64; x++)
      if (origin[y * stride + x].opaque()) {
        opaque_somewhere = true;
        break;
      }
  t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
  if (opaque_somewhere) {
    if (!tile->data) {
      tile->kind = tile_kind_full;
      picture->tile_mgr->alloc_tile(tile);
    }
    t_tile_w<64, pixel_bytes> view(tile);
    for (int y = 0; y < 64; y++) std::memcpy(view.data + y * row_bytes, origin + y * stride, row_bytes);
  } else if (tile->data) {
    picture->tile_mgr->release_tile(tile);
  }
  picture->mark_layer_tile(layer, col, row);
}

}  // namespace

UndoData* apply_hflip(Pic* picture, Layer* layer) {
  if (!picture || !layer) throw_error();
  const int columns = picture->tile_cols;
  const size_t stride = size_t(columns) * 64;
  auto strip = new_strip(stride * 64);
  auto record = std::make_unique<UndoHReverseLayer>(layer);
  picture->refresh_layer_tiles(layer);
  for (int row = 0; row < picture->tile_rows; row++) {
    for (int col = 0; col < columns; col++) read_tile(layer->get_tile(col, row), &strip[col * 64], stride);
    // About the canvas width: pixels past it in the last tile column stay.
    for (int y = 0; y < 64; y++) std::reverse(&strip[y * stride], &strip[y * stride + picture->width]);
    for (int col = 0; col < columns; col++) write_tile(picture, layer, col, row, &strip[col * 64], stride);
  }
  picture->refresh_layer_tiles(layer);
  return record.release();
}

UndoData* apply_vflip(Pic* picture, Layer* layer) {
  if (!picture || !layer) throw_error();
  const int rows = picture->tile_rows;
  const size_t stride = 64;
  auto strip = new_strip(size_t(rows) * 64 * stride);
  auto record = std::make_unique<UndoVReverseLayer>(layer);
  picture->refresh_layer_tiles(layer);
  const int h = picture->height;
  for (int col = 0; col < picture->tile_cols; col++) {
    for (int row = 0; row < rows; row++)
      read_tile(layer->get_tile(col, row), &strip[size_t(row) * 64 * stride], stride);
    for (int y = 0; y < h / 2; y++)
      std::swap_ranges(&strip[y * stride], &strip[y * stride + 64], &strip[(h - 1 - y) * stride]);
    for (int row = 0; row < rows; row++)
      write_tile(picture, layer, col, row, &strip[size_t(row) * 64 * stride], stride);
  }
  picture->refresh_layer_tiles(layer);
  return record.release();
}

void hreverse_layer(Pic* picture, Layer* layer) {
  if (!picture || !layer || picture->pending_record) return;
  picture->push_undo(apply_hflip(picture, layer));
  picture->end_stroke();
}

void vreverse_layer(Pic* picture, Layer* layer) {
  if (!picture || !layer || picture->pending_record) return;
  picture->push_undo(apply_vflip(picture, layer));
  picture->end_stroke();
}

}  // namespace paint
