/*
 * Lifts a layer's pixels into a flat bitmap, resamples them under a transform and merges the
 * result back with undo. The constructor saves each tile before lifting it; apply stores the
 * transform in last_applied, through which tile_needed and resample_tile map their positions, and
 * fills a floating object. A commit either merges that object through the picture's pending paint
 * or, for the identity, restores the saved tiles. The undo record starts out owned by the source
 * and is handed on with release_record, so anything that needs it from the source must come before
 * that.
 */
#include "canvas/transform/transform_src.h"

#include <algorithm>
#include <cmath>

#include "base/math/geometry.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/undo/undo_data.h"
#include "picture/undo/undo_paint_data.h"
#include "platform/core/debug.h"
#include "platform/core/errors.h"
#include "raster/bitmap/bitmap_shift.h"
#include "picture/image_object.h"
#include "raster/surface/paper.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"

namespace paint {

namespace {

constexpr int bpp = pixel_bytes;
constexpr int alpha_at = pixel_format::alpha;
constexpr int colours = pixel_format::colours;

// Rounds towards minus infinity for positive b, where plain division rounds towards zero: −1 / 64
// gives −1 and −65 / 64 gives −2, so positions left of the canvas never count as tile 0.
int64_t floor_div64(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Doubles far past any canvas are held where the fixed point cannot overflow.
double held(double v) {
  constexpr double limit = double(int64_t(1) << 46);
  // std::clamp would pass NaN through, and NaN has no defined integer conversion. The limit 2^46
  // times 65536 is 2^62, which fits in int64_t.
  if (std::isnan(v)) return limit;
  return std::clamp(v, -limit, limit);
}

int64_t fixed(double v) { return std::llround(held(v) * 65536.0); }

}  // namespace

// Full turns count as no turn: the angle is reduced to 0 … 2π and measured to the nearer end, so
// 2π − 1e-10 is a turn of 1e-10. A NaN in any value makes the comparisons false, hence not the
// identity.
bool c_transform_values::is_identity(int width, int height) const {
  double a = std::fmod(angle, two_pi);
  if (a < 0) a += two_pi;
  const double turn = std::min(a, two_pi - a);
  return std::fabs(center_x - width / 2.0) < 1e-6 && std::fabs(center_y - height / 2.0) < 1e-6 &&
         std::fabs(scale - 1.0) < 1e-9 && turn < 1e-9;
}

// The offset from the canvas centre is divided by the scale, rotated, then added to the source
// centre. On a 200 × 100 canvas with centre (100, 50) and scale 2, canvas point (120, 50) gives
// (110, 50) at angle 0 and (100, 60) at a quarter turn.
c_dpoint transform_canvas_to_source(const c_transform_values& t, int width, int height, c_dpoint p) {
  if (t.scale == 0) return {0, 0};
  const double dx = (p.x - width / 2.0) / t.scale, dy = (p.y - height / 2.0) / t.scale;
  const double c = std::cos(t.angle), s = std::sin(t.angle);
  return {t.center_x + dx * c - dy * s, t.center_y + dx * s + dy * c};
}

c_transform_src::c_transform_src(Pic* picture, Layer* layer)
    : picture(picture), layer(layer), columns(picture->tile_cols), rows(picture->tile_rows) {
  tile_map.assign(size_t(columns) * size_t(rows), 0);
  source = std::make_unique<tf_bitmap>(columns * 64, rows * 64);
  record = std::make_unique<UndoPaintData>(picture->tile_mgr, columns, rows, layer);
  // tile_map stays all zero here, so a later apply finds no tile to build.
  if (!layer || layer->is_folder() || layer->is_folder_end()) return;
  for (int row = 0; row < rows; row++)
    for (int col = 0; col < columns; col++) lift_tile(col, row);
}

c_transform_src::~c_transform_src() = default;

void c_transform_src::lift_tile(int col, int row) {
  t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
  if (!t_tile<64, pixel_bytes>::has_data(tile)) return;
  const bool selection = picture->has_selection;
  c_bitmap_shift<unsigned char>* mask = picture->paper ? picture->paper->mask : nullptr;
  // A tile the selection does not reach is neither saved nor changed, and its tile_map entry stays
  // 0.
  if (selection && (!mask || !picture->paper->mask_block_has_pixels(col, row))) return;

  if (!record->saved(col, row)) {
    // The copy has to be made before the loop below lowers the alpha, since undo and
    // put_back_lifted need the tile as it was.
    clone_tile(picture->tile_mgr, record->tiles->tile_at(col, row), tile);
    record->props->set(col, row, 1);
  }
  bool any = false;
  {
    t_tile_w<64, pixel_bytes> view(tile);
    // Pixels past the canvas edge stay where they are: the source keeps its
    // transparent edge there, which sampling at the last column relies on.
    const int x_end = std::min(64, picture->width - col * 64), y_end = std::min(64, picture->height - row * 64);
    for (int y = 0; y < y_end; y++) {
      const int py = row * 64 + y;
      uint8_t* out = source->pixel(col * 64, py);
      uint8_t* in = view.data + y * 64 * bpp;
      for (int x = 0; x < x_end; x++, in += bpp, out += bpp) {
        const int px = col * 64 + x;
        // Canvas pixels outside the mask bitmap count as unselected.
        const int m = !selection ? 255 : (px < mask->width && py < mask->height ? mask->at(px, py) : 0);
        const int a = in[alpha_at];
        for (int c = 0; c < colours; c++) out[c] = in[c];
        // Both divisions truncate, so the two parts can add up to one less than the original: a =
        // 200 with m = 128 lifts 100 and leaves 99. This is why the identity restores saved tiles
        // instead of adding the parts together again.
        out[alpha_at] = uint8_t(a * m / 255);
        in[alpha_at] = uint8_t(a * (255 - m) / 255);
        any |= out[alpha_at] != 0;
      }
    }
  }
  picture->mark_layer_tile(layer, col, row);
  tile_map[size_t(col) + size_t(row) * size_t(columns)] = any ? 1 : 0;
}

c_dpoint c_transform_src::canvas_to_source(c_dpoint p) const {
  return transform_canvas_to_source(last_applied, picture->width, picture->height, p);
}

// The mapping is affine, so the box around the four mapped corners encloses the tile's whole
// preimage. When the box covers more than the preimage, the cost is a tile resampled to blank, not
// a missing one.
bool c_transform_src::tile_needed(int col, int row) const {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  for (int k = 0; k < 4; k++) {
    const c_dpoint s = canvas_to_source({double((col + (k & 1)) * 64), double((row + (k >> 1)) * 64)});
    if (k == 0 || s.x < min_x) min_x = s.x;
    if (k == 0 || s.x > max_x) max_x = s.x;
    if (k == 0 || s.y < min_y) min_y = s.y;
    if (k == 0 || s.y > max_y) max_y = s.y;
  }
  // One pixel more on every side: the blend reads the neighbour of a sample
  // that lies on the preimage's edge.
  const int64_t x0 = int64_t(std::floor(held(min_x))) - 1, x1 = int64_t(std::floor(held(max_x))) + 1;
  const int64_t y0 = int64_t(std::floor(held(min_y))) - 1, y1 = int64_t(std::floor(held(max_y))) + 1;
  // The end is exclusive. Under the identity, tile column 1 spans 64 … 128, widened to 63 … 129,
  // so source columns 0 to 2 are checked. A box wholly off the grid leaves an empty range.
  const int64_t c0 = std::max<int64_t>(0, floor_div64(x0, 64)), c1 = std::min<int64_t>(columns, floor_div64(x1, 64) + 1);
  const int64_t r0 = std::max<int64_t>(0, floor_div64(y0, 64)), r1 = std::min<int64_t>(rows, floor_div64(y1, 64) + 1);
  for (int64_t r = r0; r < r1; r++)
    for (int64_t c = c0; c < c1; c++)
      if (tile_map[size_t(c + r * columns)]) return true;
  return false;
}

void c_transform_src::resample_tile(FloatObject* object, int col, int row) {
  t_tile<64, pixel_bytes>* tile = object->tiles->tile_at(col, row);
  tile->kind = tile_kind_full;
  picture->tile_mgr->alloc_tile(tile);
  const c_transform_values& t = last_applied;
  const int w = picture->width, h = picture->height;
  // Sample position of the tile's first pixel centre, less half a pixel, and
  // the steps per target column and row.
  const c_dpoint s0 = canvas_to_source({col * 64 + 0.5, row * 64 + 0.5});
  // One target pixel to the right moves the sample by (cos, sin) / scale, one down by (−sin, cos)
  // / scale. At scale 2 and angle 0 the column step is 32768, half a source pixel. Each tile
  // starts from a freshly mapped position, so the rounding of the steps adds up over 64 pixels at
  // most each way, about a thousandth of a pixel.
  const double c = std::cos(t.angle) / t.scale, s = std::sin(t.angle) / t.scale;
  const int64_t col_du = fixed(c), col_dv = fixed(s);
  const int64_t row_du = fixed(-s), row_dv = fixed(c);
  int64_t row_u = fixed(s0.x - 0.5), row_v = fixed(s0.y - 0.5);
  const int64_t u_end = int64_t(w) << 16, v_end = int64_t(h) << 16;

  t_tile_w<64, pixel_bytes> view(tile);
  uint8_t* out = view.data;
  for (int y = 0; y < 64; y++, row_u += row_du, row_v += row_dv) {
    int64_t u = row_u, v = row_v;
    for (int x = 0; x < 64; x++, u += col_du, v += col_dv, out += bpp) {
      // Clearing first lets every continue below leave a transparent pixel; the loop header still
      // advances out and the sample position.
      for (int k = 0; k < bpp; k++) out[k] = 0;
      if (col * 64 + x >= w || row * 64 + y >= h) continue;
      // These bounds keep i in −1 … w − 1, so i + 1 is at most w: either a grid pixel past the
      // canvas, which the lift left empty, or the bitmap's own border. The same holds for j.
      if (u < -65536 || u >= u_end || v < -65536 || v >= v_end) continue;
      // The shift rounds down for negative values too: u = −32768 gives i = −1 and fx = 128,
      // halfway between the border and column 0.
      const int i = int(u >> 16), j = int(v >> 16);
      const uint32_t fx = uint32_t(u >> 8) & 255, fy = uint32_t(v >> 8) & 255;
      const uint8_t* p[4] = {source->pixel(i, j), source->pixel(i + 1, j), source->pixel(i, j + 1),
                             source->pixel(i + 1, j + 1)};
      // With fx = 64 and fy = 0 the weights are 49152, 16384, 0 and 0.
      const uint32_t wt[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy};
      uint64_t weight_alpha = 0;
      uint64_t colour[colours] = {};
      for (int n = 0; n < 4; n++) {
        const uint64_t wa = uint64_t(wt[n]) * p[n][alpha_at];
        weight_alpha += wa;
        for (int k = 0; k < colours; k++) colour[k] += wa * p[n][k];
      }
      // Nothing visible contributes, and the division below would be by zero.
      if (weight_alpha == 0) continue;
      // Halfway between an opaque pixel of colour 200 and a transparent one, the colour stays 200
      // and the alpha becomes 128.
      for (int k = 0; k < colours; k++) out[k] = uint8_t((colour[k] + weight_alpha / 2) / weight_alpha);
      out[alpha_at] = uint8_t((weight_alpha + 32768) >> 16);
    }
  }
}

// A new object is held by made until the end, so an exception while resampling frees it; an object
// passed in stays the caller's. A scale that is not positive, or any value that is not finite,
// yields an object with an empty grid.
FloatObject* c_transform_src::apply(const c_transform_values& t, FloatObject* object) {
  std::unique_ptr<FloatObject> made;
  if (!object) {
    made = std::make_unique<FloatObject>(picture);
    made->layer = layer;
    object = made.get();
  }
  object->reset_tiles();
  // Target tiles are computed in canvas coordinates, so the object must sit at the canvas origin.
  object->x = object->y = 0;
  last_applied = t;
  if (std::isfinite(t.scale) && t.scale > 0 && std::isfinite(t.angle) && std::isfinite(t.center_x) &&
      std::isfinite(t.center_y))
    for (int row = 0; row < rows; row++)
      for (int col = 0; col < columns; col++)
        if (tile_needed(col, row)) resample_tile(object, col, row);
  made.release();
  return object;
}

void c_transform_src::put_back_lifted() {
  if (!record) return;
  for (int row = 0; row < rows; row++)
    for (int col = 0; col < columns; col++) {
      if (!record->saved(col, row)) continue;
      t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
      // The tile still holds what the lift left, so it is released before the saved copy is cloned
      // in. The record keeps its own tiles and can be pushed for undo afterwards.
      picture->tile_mgr->release_tile(tile);
      clone_tile(picture->tile_mgr, tile, record->tiles->tile_at(col, row));
      picture->mark_layer_tile(layer, col, row);
    }
}

UndoPaintData* c_transform_src::release_record() { return record.release(); }

// --- commit ---------------------------------------------------------------------

namespace {

// Takes the preview off the picture, recomposing what it covered.
void drop_preview(Pic* picture) {
  if (!picture->transform_float) return;
  Layer* shown_over = picture->transform_float->layer;
  // The layer may have left the picture since the preview was made, so it is looked up before
  // being refreshed.
  if (shown_over && picture->index_of_layer(shown_over) >= 0) picture->refresh_layer_tiles(shown_over);
  delete picture->transform_float;
  picture->transform_float = nullptr;
}

// The source's layer takes the preview of t (built now when stale) through
// the picture's pending-paint merge, saving into the source's record.
void merge_preview(Pic* picture, c_transform_src* src, const c_transform_values& t, UndoPaintData* record) {
  // The preview can be reused only if it floats over the source's layer and was built with exactly
  // t. The idle step sets its layer to the picture's current one, which need not be the source's.
  if (!picture->transform_float || picture->transform_float->layer != src->layer || !(src->last_applied == t)) {
    if (picture->transform_float) picture->refresh_layer_tiles(picture->transform_float->layer);
    FloatObject* object = src->apply(t, picture->transform_float);
    object->layer = src->layer;
    picture->transform_float = object;
  }
  picture->refresh_layer_tiles(src->layer);
  // The picture borrows the record only for this call. The pointer is cleared on both ways out,
  // because the record belongs to the undo stack or to the source.
  picture->pending_paint = record;
  try {
    picture->handle_pending_paint();
  } catch (...) {
    picture->pending_paint = nullptr;
    throw;
  }
  picture->pending_paint = nullptr;
}

}  // namespace

void commit_transform_layer(Pic* picture, c_transform_src* src, const c_transform_values& t) {
  if (t.is_identity(picture->width, picture->height)) {
    drop_preview(picture);
    // The saved tiles are read from the record, so this must come before release_record, after
    // which put_back_lifted returns at once.
    src->put_back_lifted();
    picture->push_undo(src->release_record());
    picture->end_stroke();
    return;
  }
  // The record goes on the stack first; the merge then adds to it the tiles
  // the transformed image reaches beyond the lifted ones.
  UndoPaintData* record = src->release_record();
  picture->push_undo(record);
  merge_preview(picture, src, t, record);
}

UndoPaintData* free_transform_apply_layer(Pic* picture, Layer* layer, const c_transform_values& t) {
  c_transform_src src(picture, layer);
  if (t.is_identity(picture->width, picture->height))
    src.put_back_lifted();
  else
    merge_preview(picture, &src, t, src.record.get());
  // The record was only lent to the merge above; ownership passes to the caller here, before src
  // is destroyed.
  return src.release_record();
}

void commit_transform_folder(Pic* picture, Layer* folder, const c_transform_values& t) {
  // The preview built from the folder's empty source goes first; each layer then builds its own in
  // merge_preview.
  drop_preview(picture);
  auto set = std::make_unique<UndoSet>();
  try {
    for (int i = 0; i < picture->get_layer_count(); i++) {
      Layer* layer = picture->get_layer(i);
      if (!is_layer_in_folder(folder, layer) || layer->is_folder() || layer->is_folder_end()) continue;
      dputs(layer->name);
      set->records.push_back(free_transform_apply_layer(picture, layer, t));
    }
  } catch (...) {
    // The layers done so far stay undoable.
    if (set->records.size() > 0) picture->push_undo(set.release());
    throw;
  }
  // One set makes the whole folder a single undo entry; ownership passes to the picture.
  picture->push_undo(set.release());
  picture->end_stroke();
}

}  // namespace paint
