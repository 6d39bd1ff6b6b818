// A layer's vector objects: adding, removing and exchanging them with the
// tile marks that make the compositor render the layer's cache tiles again,
// and picking one by a point.
#include <memory>

#include "picture/layer.h"
#include "picture/layer_image.h"
#include "picture/vector/pen_points.h"
#include "picture/pic.h"
#include "picture/vec_object.h"
#include "raster/tiles/tile_view.h"

namespace paint {

// Walks the picture's whole tile grid and tests the object as it stands now, so the object must
// still exist and already have its final position.
void Layer::mark_object_tiles(const ImageObject& object) {
  for (int row = 0; row < picture->tile_rows; row++)
    for (int col = 0; col < picture->tile_cols; col++)
      if (object_covers_tile(object, col, row)) picture->mark_layer_tile(this, col, row);
}

c_vec_object* Layer::new_vec_object() {
  auto object = std::make_unique<c_vec_object>(picture);
  // The tiles are exchanged, not copied: the object takes the image's, and the image keeps those
  // the object was made with.
  std::swap(object->tiles, image->tiles);
  c_vec_object* added = object.release();
  add_vec_object(added);
  return added;
}

void Layer::add_vec_object(c_vec_object* object) {
  image->objects.push_back(object);
  mark_object_tiles(*object);
  image->current_object = object;
}

void Layer::remove_vec_object(c_vec_object* object) {
  image->objects.remove(object);
  // The object is off the list but not deleted, since marking still reads it. Deleting it and
  // clearing current_object are left to the caller, as drop_stroke_object does.
  mark_object_tiles(*object);
}

Pic* Layer::attach_float_tiles(ImageObject* object) {
  image->float_object = object;
  // Null clears the floating object and marks nothing.
  if (object) mark_object_tiles(*object);
  return picture;
}

void Layer::swap_vec_object_contents(c_vec_object* first, c_vec_object* second) {
  std::swap(first->x, second->x);
  std::swap(first->y, second->y);
  std::swap(first->tiles, second->tiles);
  std::swap(first->outline, second->outline);
  // Position and tiles move together, so marking both objects after the exchange covers the old
  // and the new places.
  mark_object_tiles(*first);
  mark_object_tiles(*second);
}

void vec_object_pixel(unsigned char* out, const ImageObject& object, int x, int y) {
  out[0] = out[1] = out[2] = out[3] = 0;
  // The 64-bit difference cannot overflow, even for x = 2147483647 and an object at -1.
  const int64_t u = int64_t(x) - object.x, v = int64_t(y) - object.y;
  // Negative offsets must go before the division, which rounds toward zero: -1 / 64 would give
  // tile 0.
  if (u < 0 || v < 0 || !object.tiles) return;
  const int64_t col = u / 64, row = v / 64;
  if (col >= object.tiles->columns || row >= object.tiles->rows) return;
  t_tile_r<64, pixel_bytes> view(object.tiles->tile_at(int(col), int(row)));
  if (!view.data) return;
  unsigned char p[4];  // B, G, R, A; a grey pixel as (grey, grey, grey, alpha)
  // For u = 70, v = 130 the tile is column 1, row 2, and the pixel inside it is 2 × 64 + 6 = 134.
  pixel_format::to_bgra(p, view.data + ((v % 64) * 64 + (u % 64)) * pixel_bytes);
  out[0] = p[2];
  out[1] = p[1];
  out[2] = p[0];
  out[3] = p[3];
}

void LayerImage::select_object_at(int x, int y) {
  // Runs from the end, so the object added last wins where several overlap. Without a hit the
  // current object stays.
  for (int i = objects.size() - 1; i >= 0; i--) {
    unsigned char px[4];
    vec_object_pixel(px, *objects[i], x, y);
    if (px[3] != 0) {
      current_object = objects[i];
      return;
    }
  }
}

c_pen_points* find_nearest_pen_points(Layer* layer, double x, double y) {
  if (!layer) return nullptr;
  c_pen_points* nearest = nullptr;
  double best = 0;
  for (int i = 0; i < layer->pen_strokes.size(); i++) {
    c_pen_points* stroke = layer->pen_strokes[i];
    if (!stroke) continue;
    const double d = stroke->distance_to(x, y);
    // The first stroke is taken whatever its distance, so even one without points can be returned.
    if (!nearest || d < best) {
      nearest = stroke;
      best = d;
    }
  }
  return nearest;
}

bool layer_has_pen_points(Layer* layer, c_pen_points* stroke) {
  return layer && layer->pen_strokes.index_of(stroke) >= 0;
}

}  // namespace paint
