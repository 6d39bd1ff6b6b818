// The new vector layer: made by the layer command and by loading a
// vector-layer file, which then reads its strokes into it.
#pragma once

namespace paint {

class Layer;
class Pic;

// A new vector layer directly above the layer, made current; null without
// both.
Layer* new_vector_layer(Pic* picture, Layer* layer);

}  // namespace paint
