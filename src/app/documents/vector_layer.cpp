/*
 * Inserts a new layer one index above the given one, sets both vector flags on it and makes it
 * current.
 */
#include "app/documents/vector_layer.h"

#include "picture/layer.h"
#include "picture/pic.h"

namespace paint {

Layer* new_vector_layer(Pic* picture, Layer* layer) {
  if (!picture || !layer) return nullptr;
  Layer* added = picture->new_layer(picture->index_of_layer(layer) + 1);
  added->vector_layer = 1;
  added->vector_stroke_layer = 1;
  picture->set_current_layer(added);
  return added;
}

}  // namespace paint
