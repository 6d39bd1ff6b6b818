// The program's own named images, in place of resources linked into the
// program file.
#pragma once

#include <string>

class TBitmap;

namespace paint::vcl {

// Fills bmp with the named 16 × 16 image ("folder_open", "folder_close",
// "up_arrow", "down_arrow", and the layer panel's "new_layer", "del_layer",
// "new_folder", "layer_move_up_icon", "layer_move_down_icon"); false for an
// unknown name.
bool load_resource_bitmap(const std::string& name, TBitmap& bmp);

}  // namespace paint::vcl
