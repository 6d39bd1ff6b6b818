// Reading the older layered format ".kv" (there is no writer).
//
// A .kv file is a PSD file whose layer pixels are not in the PSD channel
// data: after the layer records comes one body per layer, and the channel
// image data then carry only the layer masks. Header, resources, layer
// records and merged image are read by the PSD steps unchanged.
//
// Layer body (big-endian counts unless said otherwise):
//   vector flag        1 byte; non-zero: a vector layer
//   vector layer:      stroke count (4), per stroke a tag byte (ignored) and
//                      the stroke's points (PsdLoader::read_pen_points)
//   raster layer:      per tile of the picture's grid, rows from the top and
//                      columns from the left, a tag byte: 0 no pixels;
//                      1 a packed size (4) and that many bytes of PackBits
//                      which unpack to the tile's byte planes, 4096 bytes
//                      each in the order of the pixel's bytes; any other
//                      tag is "error"
// Channel image data: per layer, per channel of its record, a compression
// (2 bytes, 0 or 1, else "nop"); only a mask channel (id -2) has data after
// it, as in PSD.
//
// Packed tile data must decode to exactly one tile of planes and end exactly
// at its packed size, else "error": the file never opens with unset pixels.
// Vector layers are painted again from their strokes after the load.
#pragma once

#include <cstdint>

#include "formats/psd_loader.h"

namespace paint {

class c_kv_loader : public PsdLoader {
public:
  c_kv_loader(TileMgr* tile_mgr, c_read_stream* stream, PsdForm* window = nullptr);
  ~c_kv_loader() override;

  // Records, then every layer's body, then the mask channels.
  void read_layer_and_mask() override;
  void read_layer_body(Layer* layer);
  // The layer's pixels and mask are already in its tiles; this finishes the
  // layer as the PSD reader does.
  void read_layer_channels(Layer* layer) override;

  // The section as this format lays it out (records, bodies, then channel
  // data that only masks fill), checked before the picture is made.
  int check_layer_data(int64_t end) override;

  // Makes the target layer (or layer 0) current and hands the picture over;
  // the folder tree is left to be built when the picture is first composed.
  Pic* release_picture_unbuilt();

private:
  void read_tile(t_tile<64, pixel_bytes>* tile);
};

// Spreads count bytes: destination[i × destination_step] = source[i × source_step].
void copy_bytes_strided(uint8_t* destination, int destination_step, const uint8_t* source,
                        int source_step, int count);

// Reads a .kv document and paints its vector layers through the process's
// brush engine (nothing is painted without one). Throws kv_error ("error",
// "nop") on failure, after deleting the partial picture.
Pic* load_kv_picture(TileMgr* tile_mgr, c_read_stream* stream);
// The same in the caller's progress window, which stays up after it.
Pic* load_kv_picture_with(TileMgr* tile_mgr, c_read_stream* stream, PsdForm& window);

}  // namespace paint
