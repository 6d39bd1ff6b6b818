// The ".apd" layered format of another paint program (magic "AZPDATA"), read
// and written for exchange: little-endian numbers, a header, a thumbnail and
// per layer a 35-byte header and one zlib stream of width × height × 4 bytes
// (B, G, R, A; rows from the bottom row up).
//
// Files are outside input: sizes, counts and lengths are checked against the
// limits and the bytes left before use, and layer data is inflated and
// deflated a band of tile rows at a time straight into and out of the tiles.
#pragma once

#include <cstdint>
#include <string>

#include "formats/psd_loader.h"
#include "formats/psd_saver.h"

namespace paint {

class CPicture;

// The blend keys by their index in the format, 15 entries.
inline constexpr int apd_blend_count = 15;
extern const char* const apd_blend_keys[apd_blend_count];

// How a tile pixel meets the format's 4-byte pixel (B, G, R, A). The grey
// edition's grey and alpha pixels read grey = B and write the grey three times
// and the alpha.
template <int BPP>
struct t_apd_pixel;

template <>
struct t_apd_pixel<4> {
  static void read(const uint8_t* file, uint8_t* tile) {
    tile[0] = file[0], tile[1] = file[1], tile[2] = file[2], tile[3] = file[3];
  }
  static void write(const uint8_t* tile, uint8_t* file) {
    file[0] = tile[0], file[1] = tile[1], file[2] = tile[2], file[3] = tile[3];
  }
  // Thumbnail pixels from the flattened image's B, G, R.
  static void write_thumbnail(const uint8_t* bgr, uint8_t* file) {
    file[0] = bgr[0], file[1] = bgr[1], file[2] = bgr[2], file[3] = 255;
  }
};

template <>
struct t_apd_pixel<2> {
  static void read(const uint8_t* file, uint8_t* tile) { tile[0] = file[0], tile[1] = file[3]; }
  static void write(const uint8_t* tile, uint8_t* file) {
    file[0] = file[1] = file[2] = tile[0];
    file[3] = tile[1];
  }
  // The flattened image's first byte (its three are equal in grey).
  static void write_thumbnail(const uint8_t* bgr, uint8_t* file) {
    file[0] = file[1] = file[2] = bgr[0];
    file[3] = 255;
  }
};

// A band of a layer's pixels as the format lays them out: canvas rows
// top … top + rows − 1, bottom row first, 4 bytes a pixel. For a whole layer
// (top 0, rows = height) canvas row y lies at buffer row height − 1 − y.
struct apd_image {
  uint8_t* data = nullptr;
  int width = 0;
  int top = 0;
  int rows = 0;
  uint8_t* row(int y) const { return data + size_t(top + rows - 1 - y) * size_t(width) * 4; }
};

class ApdLoader : public PsdLoader {
public:
  ApdLoader(TileMgr* tile_mgr, c_read_stream* stream, PsdForm* window = nullptr);
  ~ApdLoader() override;

  // "error" for a wrong magic, a side outside 1 … 30000 or a header size
  // below 10, before the picture is made.
  void read_header();
  // "error" unless the size is w × h × 4 and fits in the file.
  void skip_thumbnail();
  void read_layers();
  void read_layer(Layer* layer);
  // Makes the stored current layer (or layer 0) current and hands over.
  Pic* release_apd_picture();

  int read_le16();
  uint32_t read_le32();

  int apd_layer_count = 0;
  int current_index = 0;
  int layer_header_size = 35;

private:
  // Inflates data_size bytes of the stream into the layer's tiles; "error"
  // unless the stream ends having given exactly width × height × 4 bytes.
  void read_layer_pixels(Layer* layer, int64_t data_size);
  // Moves the band's rows into the tiles of tile row `row`.
  void band_to_tiles(Layer* layer, const apd_image& band, int row);
};

class ApdSaver : public PsdSaver {
public:
  using PsdSaver::PsdSaver;
  ~ApdSaver() override;

  void write_header();
  void write_thumbnail();
  void write_layers();
  void write_layer(Layer* layer);
};

// The layer's index in the format's blend table: "mul " 1, "lddg" 2, "scrn" 4,
// "over" 5, a blend plug-in mode the index of the key text it was read with;
// anything else 0.
int apd_blend_index(Layer* layer);
// The thumbnail size for a canvas: both sides halved while both exceed 180.
void apd_thumbnail_size(int width, int height, int& thumb_width, int& thumb_height);
// A layer name as the 32-byte field holds it: at most 31 bytes, cut on a
// UTF-8 character boundary.
std::string apd_layer_name(const std::string& name);

// Copies the layer's render tiles that meet the image's rows; tiles without
// pixels give zeros.
void layer_to_apd_image(Layer* layer, apd_image& image);
void copy_tile_to_apd_image(Layer* layer, apd_image& image, int column, int row);

// True when the zlib stream ended (dst may be filled less).
bool inflate_buffer(uint8_t* dst, int64_t dst_size, const uint8_t* src, int64_t src_size);
// Deflates at the default level in 10000-byte blocks; "error" on failure.
void write_deflated(c_write_stream* stream, const uint8_t* data, int64_t size);

// Reads an .apd document; "error" on failure, after deleting the partial picture.
Pic* load_apd_picture(TileMgr* tile_mgr, c_read_stream* stream);
// The same in the caller's progress window, which stays up after it.
Pic* load_apd_picture_with(TileMgr* tile_mgr, c_read_stream* stream, PsdForm& window);
// Writes the picture as .apd; false for a null picture or one that is no Pic.
bool save_apd_picture(CPicture* picture, c_write_stream* stream);
void write_apd(Pic* picture, c_write_stream* stream);

}  // namespace paint
