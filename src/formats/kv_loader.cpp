#include "formats/kv_loader.h"

#include <memory>
#include <vector>

#include "base/debug_log.h"
#include "base/files/stream.h"
#include "base/text/text_helpers.h"
#include "brush/engine/brush_engine.h"
#include "formats/vector_replay.h"
#include "picture/layer_image.h"
#include "picture/vector/pen_points.h"
#include "picture/pic.h"
#include "platform/core/errors.h"
#include "raster/pixel_format.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"

namespace paint {

namespace {

// A tile's pixels as the body stores them: one 4096-byte plane per pixel byte
// of the edition that wrote it. The grey edition also opens a colour edition's
// tiles (four planes B, G, R, A) and keeps their blue plane as its grey.
constexpr int tile_pixels = 64 * 64;
constexpr int tile_planes = pixel_bytes;
constexpr int colour_planes = t_pixel_format<4>::bytes;

// The smallest stroke: its tag and its point count.
constexpr int64_t min_stroke = 1 + 4;

}  // namespace

void copy_bytes_strided(uint8_t* destination, int destination_step, const uint8_t* source,
                        int source_step, int count) {
  for (int i = 0; i < count; i++) destination[i * destination_step] = source[i * source_step];
}

c_kv_loader::c_kv_loader(TileMgr* tile_mgr, c_read_stream* stream, PsdForm* window)
    : PsdLoader(tile_mgr, stream, keep_caption, window) {}

c_kv_loader::~c_kv_loader() = default;

void c_kv_loader::read_layer_and_mask() {
  read_layer_records();
  progress.set_min(0);
  progress.set_max(layer_count);
  progress.set_position(0);
  for (int i = 0; i < layer_count; i++) read_layer_body(picture_->get_layer(i));

  for (int i = 0; i < layer_count; i++) {
    Layer* layer = picture_->get_layer(i);
    progress.set_label(layer->name);
    progress.repaint();
    progress.check_cancel();
    prepare_mask_tiles(layer);
    Layer::c_psd_data& data = layer->psd_data;
    for (int c = 0; c < data.channels.size(); c++) {
      Layer::c_psd_channel* channel = data.channels[c];
      int compression = read_i16();
      if (compression != 0 && compression != 1) throw_error("nop");
      if (compression == 1) dputs("channelid " + int_to_text(channel->id));
      // The colour and alpha channels carry nothing here: the body held them.
      if (channel->id == -2) read_layer_channel(layer, channel, compression);
    }
    read_layer_channels(layer);
    progress.set_position(progress.get_position() + 1);
    progress.repaint_bar();
  }
}

int c_kv_loader::check_layer_data(int64_t) {
  int count = 0;
  const std::vector<layer_claim> claims = check_layer_records(count);
  const int64_t tiles = int64_t((width + 63) / 64) * int64_t((height + 63) / 64);
  for (size_t i = 0; i < claims.size(); i++) {
    if (stream_->read_uchar() != 0) {
      const int64_t strokes = read_u32();
      need(strokes * min_stroke);
      for (int64_t k = 0; k < strokes; k++) {
        if (k % 4096 == 0) progress.check_cancel();
        stream_->read_uchar();
        const int64_t points = read_u32();
        need(points * 32);
        seek_to(position() + points * 32);
      }
      continue;
    }
    // A tag per tile, and the packed bytes of those with pixels.
    need(tiles);
    for (int64_t t = 0; t < tiles; t++) {
      if (t % 4096 == 0) progress.check_cancel();
      const int tag = stream_->read_uchar();
      if (tag == 0) continue;
      if (tag != 1) throw_error();
      const int64_t size = read_u32();
      need(size);
      seek_to(position() + size);
    }
  }
  for (const layer_claim& l : claims)
    for (const layer_claim::channel_claim& c : l.channels) {
      const int compression = read_i16();
      if (compression != 0 && compression != 1) throw_error("nop");
      if (c.id == -2) check_channel_data(l, c, compression);
    }
  return count;
}

void c_kv_loader::read_layer_body(Layer* layer) {
  if (stream_->read_uchar() != 0) {
    layer->vector_layer = 1;
    int64_t count = read_u32();
    need(count * min_stroke);
    for (int64_t i = 0; i < count; i++) {
      stream_->read_uchar();  // the stroke's tag
      auto stroke = std::make_unique<c_pen_points>();
      read_pen_points(stroke.get());
      stroke->update_bounds();
      layer->pen_strokes.push_back(stroke.get());
      stroke.release();
    }
    return;
  }
  Tiles* tiles = layer->image->tiles;
  for (int row = 0; row < tiles->rows; row++) {
    progress.check_cancel();
    for (int col = 0; col < tiles->columns; col++) {
      int tag = stream_->read_uchar();
      if (tag == 0) continue;
      if (tag != 1) throw_error();
      read_tile(layer->get_tile(col, row));
    }
  }
}

void c_kv_loader::read_tile(t_tile<64, pixel_bytes>* tile) {
  int64_t packed_size = read_u32();
  need(packed_size);
  int64_t start = position();
  alignas(16) uint8_t planes[tile_pixels * colour_planes];
  // Fewer bytes would leave part of the tile unset; more cannot be stored. Only
  // the edition's own plane count, or a colour tile in the grey edition, fits.
  const int unpacked = stream_->read_packbits(planes, tile_pixels * colour_planes, int(packed_size));
  const int planes_read = unpacked / tile_pixels;
  const bool fits = unpacked % tile_pixels == 0 && (planes_read == tile_planes || planes_read == colour_planes);
  if (!fits || position() != start + packed_size) throw_error();
  // Pixels are written whole; one-bit and eight-bit layers take their kind's
  // form when the layer is finished.
  tile->kind = tile_kind_full;
  tile_mgr_->alloc_tile(tile);
  t_tile_w<64, pixel_bytes> view(tile);
  for (int k = 0; k < tile_planes; k++) {
    // The alpha comes from the last plane read; the colour bytes from the first.
    const int plane = k == pixel_format::alpha ? planes_read - 1 : k;
    copy_bytes_strided(view.data + k, tile_planes, planes + plane * tile_pixels, 1, tile_pixels);
  }
}

void c_kv_loader::read_layer_channels(Layer* layer) { PsdLoader::read_layer_channels(layer); }

Pic* c_kv_loader::release_picture_unbuilt() { return hand_over_picture(); }

namespace {

Pic* read_kv(TileMgr* tile_mgr, c_read_stream* stream, PsdForm* window) {
  std::unique_ptr<Pic> pic;
  {
    c_kv_loader loader(tile_mgr, stream, window);
    loader.read_header();
    loader.read_color_mode_data();
    loader.read_image_resources();
    loader.read_layer_section();
    loader.read_merged_image();
    pic.reset(loader.release_picture_unbuilt());
  }
  // Each vector layer is painted into itself; the loaded current layer stays
  // current. The pauses of all the file's strokes share one allowance.
  c_bounded_walks bounded(get_brush_engine());
  for (int i = 0; i < pic->get_layer_count(); i++) {
    Layer* layer = pic->get_layer(i);
    if (layer->vector_layer) replay_vector_strokes(layer);
  }
  return pic.release();
}

}  // namespace

Pic* load_kv_picture(TileMgr* tile_mgr, c_read_stream* stream) { return read_kv(tile_mgr, stream, nullptr); }

Pic* load_kv_picture_with(TileMgr* tile_mgr, c_read_stream* stream, PsdForm& window) {
  return read_kv(tile_mgr, stream, &window);
}

}  // namespace paint
