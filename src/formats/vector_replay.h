// Painting a vector layer's stored strokes again, after they were read from
// a file: the strokes keep their records and get new pixels.
#pragma once

namespace paint {

class Layer;

// Paints every stroke of the layer's stroke list again, in list order, into
// the layer, each with its own colour and brush; the list ends up holding the
// same strokes in the same order, each with its new points and render object.
// The current colour and brush are those of before afterwards, and the brush
// listeners hear nothing of the strokes' brushes; the layer is current while
// it paints and the layer that was current is current again afterwards. No
// undo record is left behind. The strokes' pauses share one walk allowance
// (c_bounded_walks), so a file with many long pauses paints in seconds.
// Nothing without a brush engine or a picture.
void replay_vector_strokes(Layer* layer);

}  // namespace paint
