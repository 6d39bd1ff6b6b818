// Reduced previews of a layer and of its mask, refreshed tile by tile in idle
// time. Preview pixel (col × s + j, row × s + i) stands for the canvas square
// of side d = ⌊64 / s⌋ at (col × 64 + d × j, row × 64 + d × i).
#include <algorithm>
#include <cstdint>
#include <memory>

#include "base/dib/dib.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/layer_mask.h"
#include "picture/layer_node.h"
#include "picture/layer_tiles_info.h"
#include "picture/pic.h"
#include "picture/ports/pic_listener.h"
#include "platform/core/clock.h"
#include "platform/core/errors.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"

namespace paint {

namespace {

// Large squares are thinned: every 4th (2nd) source pixel each way when a
// preview pixel stands for more than 16 (8) source pixels a side.
int sample_step(int d) { return d > 16 ? 4 : d > 8 ? 2 : 1; }

// Fits a preview bitmap to columns × rows tiles; true when a new one was made.
bool fit_preview(c_dib24*& preview, int32_t& scale, int32_t& level, int columns, int rows) {
  if (preview && scale > 0 && preview->width / scale == columns &&
      preview->height / scale == rows)
    return false;
  const int s = std::min(80 / std::max(1, std::min(columns, rows)) + 1, 32);
  scale = s;
  if (preview && preview->width == columns * s && preview->height == rows * s) return false;
  auto fresh = std::make_unique<c_dib24>();
  if (!fresh->create(columns * s, rows * s)) throw kv_bad_alloc();
  delete preview;
  preview = fresh.release();
  level = 0;
  return true;
}

// Runs one preview pass: update (col, row) → whether it did any work. The
// clock is read only after tiles that did work, so finished tiles cost nothing.
template <class Update>
bool run_preview_pass(int columns, int rows, int& budget, bool& done, Update&& update) {
  const uint32_t start = timeGetTime();
  int elapsed = 0;
  for (int row = 0; row < rows; row++) {
    for (int col = 0; col < columns; col++) {
      if (!update(col, row)) continue;
      elapsed = int(timeGetTime() - start);
      if (budget - elapsed < 0) {
        budget -= elapsed;
        done = false;
        return false;
      }
    }
  }
  budget -= elapsed;
  return true;
}

}  // namespace

void Layer::ensure_preview() { make_preview(); }

void Layer::make_preview() {
  if (fit_preview(preview, preview_scale, preview_level, picture->tile_cols, picture->tile_rows)) {
    // A blank bitmap: no tile may count as drawn into it.
    for (int i = 0; i < tiles_info->count; i++) tiles_info->records[i].preview_level = 0;
  }
}

void LayerMask::ensure_preview() { make_preview(); }

void LayerMask::make_preview() {
  Pic* pic = layer->picture;
  if (fit_preview(preview, preview_scale, preview_level, pic->tile_cols, pic->tile_rows)) {
    LayerTilesInfo* info = layer->tiles_info;
    for (int i = 0; i < info->count; i++) info->records[i].mask_preview_level = 0;
  }
}

void Layer::update_preview_tile(int col, int row, int level) {
  ensure_preview();
  LayerTileInfo& info = tiles_info->at(col, row);
  if (info.preview_level >= level) return;
  const int s = preview_scale, d = 64 / s, f = sample_step(d);
  // The layer as it shows: a moved selection's pixels where they were moved
  // to, not the hole they were lifted from.
  c_scratch_tile floated(picture->tile_mgr);
  t_tile_r<64, pixel_bytes> view(
      lay_floats_over(picture, this, get_render_tile(col, row), col, row, floated.mgr, &floated.tile));
  for (int i = 0; i < s; i++) {
    for (int j = 0; j < s; j++) {
      unsigned char* out = preview->get_ptr(col * s + j, row * s + i);
      if (!view.data) {
        out[0] = out[1] = out[2] = 255;
        continue;
      }
      // Each sample over white: c × α div 256 + 255 − α; then the plain mean. A
      // grey sample is (grey, grey, grey).
      int sum_b = 0, sum_g = 0, sum_r = 0, n = 0;
      for (int sy = 0; sy < d; sy += f) {
        const uint8_t* q = view.data + ((d * i + sy) * 64 + d * j) * pixel_bytes;
        for (int sx = 0; sx < d; sx += f, q += pixel_bytes * f) {
          uint8_t p[4];
          pixel_format::to_bgra(p, q);
          const int a = p[3];
          sum_b += (p[0] * a >> 8) + 255 - a;
          sum_g += (p[1] * a >> 8) + 255 - a;
          sum_r += (p[2] * a >> 8) + 255 - a;
          n++;
        }
      }
      out[0] = uint8_t(sum_b / n);
      out[1] = uint8_t(sum_g / n);
      out[2] = uint8_t(sum_r / n);
    }
  }
  info.preview_level = level;
}

void Layer::update_mask_preview_tile(int col, int row, int level) {
  if (!mask) return;
  mask->ensure_preview();
  LayerTileInfo& info = tiles_info->at(col, row);
  if (info.mask_preview_level >= level) return;
  const int s = mask->preview_scale, d = 64 / s, f = sample_step(d);
  t_tile_r<64, 1> view(mask->tiles->tile_at(col, row));
  for (int i = 0; i < s; i++) {
    for (int j = 0; j < s; j++) {
      int value = mask->fill_value;
      if (view.data) {
        int sum = 0, n = 0;
        for (int sy = 0; sy < d; sy += f) {
          const uint8_t* p = view.data + (d * i + sy) * 64 + d * j;
          for (int sx = 0; sx < d; sx += f) {
            sum += p[sx];
            n++;
          }
        }
        value = sum / n;
      }
      unsigned char* out = mask->preview->get_ptr(col * s + j, row * s + i);
      out[0] = out[1] = out[2] = uint8_t(value);
    }
  }
  info.mask_preview_level = level;
}

void Layer::update_preview(int& budget, bool& done, int level) {
  ensure_preview();
  if (preview_level >= level) return;
  const bool finished =
      run_preview_pass(picture->tile_cols, picture->tile_rows, budget, done, [&](int col, int row) {
        if (tiles_info->at(col, row).preview_level >= level) return false;
        update_preview_tile(col, row, level);
        return true;
      });
  if (!finished) return;
  preview_version++;
  picture->for_each_listener([&](PicListener* l) { l->layer_image_updated(this); });
  preview_level = level;
}

void Layer::update_mask_preview(int& budget, bool& done, int level) {
  if (!mask) return;
  mask->ensure_preview();
  if (mask->preview_level >= level) return;
  const bool finished =
      run_preview_pass(picture->tile_cols, picture->tile_rows, budget, done, [&](int col, int row) {
        if (tiles_info->at(col, row).mask_preview_level >= level) return false;
        update_mask_preview_tile(col, row, level);
        return true;
      });
  if (!finished) return;
  mask->preview_version++;
  picture->for_each_listener([&](PicListener* l) { l->mask_image_updated(this); });
  mask->preview_level = level;
}

void pic_update_layer_previews(Pic* picture, int& budget, bool& done, int level) {
  if (!picture || !picture->layers) return;
  ptrvector<Layer>& list = picture->layers->layers;
  for (int i = 0; i < list.size(); i++) {
    if (budget <= 0)
      done = false;
    else
      list[i]->update_preview(budget, done, level);
  }
  for (int i = 0; i < list.size(); i++) {
    if (budget <= 0)
      done = false;
    else
      list[i]->update_mask_preview(budget, done, level);
  }
}

}  // namespace paint
