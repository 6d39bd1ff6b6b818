// The layer routines the layer commands and the command objects share: the
// neighbour searches over the picture's list, drying a layer, moving in the
// list, and the switch that sends painting into the current layer's mask (the
// new vector layer, which loading a vector-layer file makes too, is the
// application's: app/documents/vector_layer.h).
//
// Layers are indexed from 0 at the bottom upwards. A layer is *listed* when no
// enclosing folder is closed, and *selectable* when it is listed and no
// folder-end marker (the tree rebuild keeps both flags).
#pragma once

namespace paint {

class Layer;
class Pic;

// The nearest layer above (below) that is selectable or listed; null for a
// null picture or layer, or when there is none.
Layer* find_selectable_layer_above(Pic* picture, Layer* layer);
Layer* find_selectable_layer_below(Pic* picture, Layer* layer);
Layer* find_listed_layer_above(Pic* picture, Layer* layer);
Layer* find_listed_layer_below(Pic* picture, Layer* layer);
// The index a new layer takes to sit directly above the layer.
int insert_index_above(Pic* picture, Layer* layer);

// The current layer of the active picture merges into the one below, and an
// empty layer with its clip flag, pixel kind and colour, opacity, name and
// (only when it is multiply) blend mode takes its place as the current layer.
// The caller has checked that the layer can merge down.
void dry_layer();
// Moves the layer (a folder with its contents) directly above or below the
// target, with undo.
void move_layer_after(Layer* layer, Layer* target);
void move_layer_before(Layer* layer, Layer* target);
// Moves the current layer one listed step down: an open folder goes with its
// contents below the next listed layer under its end, and a closed folder
// below is passed in one step. Nothing when there is no such layer.
void move_current_layer_down(Pic* picture);

// Whether strokes paint into the current layer's mask. The brush engine and
// the picture both read the switch; false at start, not saved.
bool paint_layer_mask();
// Flips the switch, tells the plug-ins (state 4) and updates the tool cursor,
// which shows where the stroke goes. Works without a picture.
void toggle_paint_layer_mask();

}  // namespace paint
