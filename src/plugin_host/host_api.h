// The program's side of a plug-in's interface block: the host functions and
// the host window functions, written into a block just before "kv_plus_init".
#pragma once

#include "plugin_host/plugin_interface.h"
#include "raster/pixel_format.h"
#include "raster/tiles/tile.h"

namespace paint {

// Writes the 48 host functions into the block, in number order.
void init_plugin_api(plugin_interface* block);
// Writes the 3 host window functions into the block.
void init_plugin_window_api(plugin_interface* block);

// A layer tile's pixels as one raw tile of the build's pixel format: null for
// no tile; a one-bit or alpha-plane tile expanded into the buffer (null
// without data); a packed tile decoded into the buffer; a raw tile's own block
// (read only, valid until the model next changes; null for an empty tile).
// The buffer holds t_tile<64, pixel_bytes>::raw_size bytes.
const void* copy_tile_pixels(const t_tile<64, pixel_bytes>* tile, void* buffer);

}  // namespace paint
