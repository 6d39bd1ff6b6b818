// The layer tree: the composition tree of a picture built from its flat layer
// list, the derived layer values that come with it, and the helpers that walk
// folders in the list.
//
// After any change of the layer structure, or of a value the composition
// depends on (visibility, opacity, clipping, folder state, pass-through), the
// picture runs Pic::after_structure_change, which keeps the fixed order:
// rebuild the tree, mark the tiles, tell the listeners, then the plug-ins, and
// last merge the pending stroke.
#pragma once

namespace paint {

class Layer;
class LayerNode;
class Pic;

// Builds a new tree for the picture's list and returns its root (the caller
// owns it). Sets every layer's depth, parent, node, effective visibility,
// clipping and opacity with the opacity table, its shown-in-list flags and
// the picture's max_folder_depth; marks for recomposition the tiles of every
// layer with a node and of every layer whose target changed since the last
// build.
LayerNode* build_layer_tree(Pic* picture);

// The first layer at or above the index (a negative index counts as 0) that
// the layer panels list, else the topmost layer; null for an empty list.
Layer* find_shown_layer(Pic* picture, int index);
// The folder-end layer that closes the folder; null when the folder is not in
// the list; layer 0 when the list ends first.
Layer* find_folder_end(Pic* picture, Layer* folder);
// A new empty folder at the index, named with the list's next default folder
// name; pass-through unless the setting "layer_folder_default_layer_mode"
// says otherwise. Rebuilds the tree, tells listeners and pushes the record.
Layer* new_folder(Pic* picture, int index);

}  // namespace paint
