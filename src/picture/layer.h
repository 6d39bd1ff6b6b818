// Layers of a picture.
//
// CLayer is the layer as most of the program holds it; Layer is the only
// concrete layer. A folder is not an object of its own: it is a layer of
// folder kind above its contents, closed further down the picture's list by a
// folder-end layer (the way a PSD file stores layer groups).
#pragma once

#include <cstdint>
#include <string>

#include "base/ptrvector.h"
#include "raster/blend/blend_key.h"
#include "raster/tiles/tile.h"
#include "raster/tiles/tiles.h"

namespace paint {

class CPicture;
class Pic;
class LayerImage;
class LayerMask;
class LayerNode;
class LayerTilesInfo;
class ImageObject;
struct c_blend_func_data;
class c_dib24;
class c_pen_points;
class c_vec_object;

// Layer kinds.
enum : int32_t {
  layer_kind_layer = 0,
  layer_kind_open_folder = 1,
  layer_kind_closed_folder = 2,
  layer_kind_folder_end = 3,
};

// Pixel kinds: a one-bit or eight-bit layer has one colour for all its pixels.
enum : uint8_t {
  pixel_kind_color = 0,
  pixel_kind_1bit = 1,
  pixel_kind_8bit = 2,
};

// The name of every folder-end layer.
inline constexpr const char* folder_end_name = "</Layer group>";

class CLayer {
public:
  // Takes the next id of the application's layer registry.
  CLayer();
  CLayer(const CLayer&) = delete;
  CLayer& operator=(const CLayer&) = delete;
  // Marks the registry entry deleted; ids are never reused.
  virtual ~CLayer();

  virtual CPicture* get_picture() = 0;
  // out: R, G, B, A of the pixel.
  virtual void get_pixel(unsigned char* out, int x, int y) = 0;
  virtual t_tile<64, pixel_bytes>* get_tile(int col, int row) = 0;
  virtual t_tile<64, pixel_bytes>* get_view_tile(int col, int row) = 0;
  virtual bool is_open_folder() { return false; }
  virtual bool is_folder() { return false; }
  virtual bool is_folder_end() { return false; }
  // The layer's preview (its thumbnail in the layer rows); null for a null
  // layer or one whose preview is not made yet.
  static c_dib24* get_thumbnail(CLayer* layer) { return layer ? layer->preview : nullptr; }

  int32_t id = -1;                  // registry index; scripts and plug-ins use it
  uint8_t vector_layer = 0;
  uint8_t vector_stroke_layer = 0;  // pen presses edit the layer's vector strokes
  std::string name;
  int32_t kind = layer_kind_layer;
  uint8_t group_prev = 0;           // clipped to the layers below
  int32_t level = 0;                // folder depth (tree rebuild)
  uint8_t visible = 1;
  uint8_t shown = 1;                // listed in the layer panels (tree rebuild)
  uint8_t in_open_folders = 1;      // no enclosing folder is closed (tree rebuild)
  uint8_t preserve_transparency = 0;
  uint8_t opacity = 255;
  uint8_t pass_through = 0;         // set exactly when blend_key is "pass"
  uint32_t blend_key = blend_keys::norm;  // first character in the lowest byte
  c_blend_func_data* blend_func = nullptr;  // plug-in mode of key "qass"; not owned
  c_dib24* preview = nullptr;               // owned
};

// An additional layer information block kept from a PSD file, written back
// as it was read.
class LayerExtraData {
public:
  LayerExtraData() = default;
  LayerExtraData(const LayerExtraData&) = delete;
  LayerExtraData& operator=(const LayerExtraData&) = delete;
  virtual ~LayerExtraData();

  std::string key;
  int32_t length = 0;
  unsigned char* data = nullptr;  // owned, new[]
};

class Layer : public CLayer {
public:
  // One channel of the layer's PSD record.
  class c_psd_channel {
  public:
    c_psd_channel() = default;
    c_psd_channel(const c_psd_channel&) = delete;
    c_psd_channel& operator=(const c_psd_channel&) = delete;
    virtual ~c_psd_channel();

    Layer* layer = nullptr;  // null for channels of the merged image
    int32_t id = 0;          // -1 alpha, 0 red, 1 green, 2 blue, -2 user mask
    int32_t data_length = 0;
    int32_t blend_source = 0, blend_dest = 0;  // blending ranges
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    int32_t row_length = 0;
    unsigned char* data = nullptr;  // decoded bytes, owned, new[]
  };

  // The mask record of a PSD layer.
  class c_psd_layer_mask {
  public:
    c_psd_layer_mask() = default;
    virtual ~c_psd_layer_mask() = default;

    int32_t size = 0;  // 20 or 36
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    uint8_t default_color = 0;
    uint8_t flags = 0;
  };

  // The PSD reader's working record of the layer.
  class c_psd_data {
  public:
    c_psd_data() = default;
    c_psd_data(const c_psd_data&) = delete;
    c_psd_data& operator=(const c_psd_data&) = delete;
    // Deletes every channel record of the list and the mask record.
    virtual ~c_psd_data();

    int32_t top = 0, left = 0, bottom = 0, right = 0;  // bottom and right exclusive
    uint8_t opacity = 0;
    uint8_t flags = 0;
    // Channels by id; they live in `channels`.
    c_psd_channel* alpha = nullptr;  // -1
    c_psd_channel* red = nullptr;    // 0
    c_psd_channel* green = nullptr;  // 1
    c_psd_channel* blue = nullptr;   // 2
    c_psd_channel* mask_channel = nullptr;  // -2
    c_psd_layer_mask* mask = nullptr;       // owned
    int32_t blend_source = 0, blend_dest = 0;  // composite blending ranges
    ptrvector<c_psd_channel> channels;         // owned
  };

  // A new layer of the picture, not yet in its list: takes the picture's
  // next serial number.
  explicit Layer(Pic* picture);
  ~Layer() override;

  CPicture* get_picture() override;
  // Outside the canvas 0, 0, 0, 0; a tile without pixels 255, 255, 255, 0.
  void get_pixel(unsigned char* out, int x, int y) override;
  // The same for the pixel as the layer shows: with the picture's floating
  // selection, or a free transform's image, over the layer laid on it. What
  // reads the layer where the user sees it (the eyedropper) reads this, and
  // the selection keeps floating.
  void get_shown_pixel(unsigned char* out, int x, int y);
  // The raster tile, null outside the grid.
  t_tile<64, pixel_bytes>* get_tile(int col, int row) override;
  // The render cache's tile where the cache grid reaches, else the raster tile.
  t_tile<64, pixel_bytes>* get_view_tile(int col, int row) override;
  bool is_open_folder() override { return kind == layer_kind_open_folder; }
  bool is_folder() override {
    return kind == layer_kind_open_folder || kind == layer_kind_closed_folder;
  }
  bool is_folder_end() override { return kind == layer_kind_folder_end; }
  virtual bool is_close_folder() { return kind == layer_kind_closed_folder; }

  bool has_mask() const { return mask != nullptr; }
  // 255 outside the canvas or without a mask; a mask tile without pixels
  // gives the mask's fill value.
  int mask_value_at(int x, int y);
  // Visible, and so is every enclosing folder.
  bool is_visible_in_tree() const;

  // The tile the compositor reads: where the tile was marked, the render cache
  // is rebuilt from the vector objects with the paint over them; the cache
  // tile when it has pixels, else the raster tile.
  t_tile<64, pixel_bytes>* get_render_tile(int col, int row);
  // get_render_tile for every tile, row by row.
  void render_all_tiles();

  // Rebuilds opacity_table from effective_opacity.
  void update_opacity_table();
  // A key of a blend plug-in mode selects that mode (blend key "qass");
  // any other text becomes the blend key from its first four characters.
  void set_blend_key(const std::string& key);
  // A non-zero flag asks for the render cache and resets the preview levels.
  void mark_tile_changed(int col, int row, int flag);
  // After a canvas size change: refits the render cache, then throws "error"
  // unless the raster grid and the tile records have the new size.
  void check_size(int width, int height);

  // --- previews and idle packing (compose/layer_previews.cpp, compose/layer_packing.cpp) ---
  // Keeps the preview bitmap at (columns × s) × (rows × s), s = preview_scale
  // = ⌊80 / min(columns, rows)⌋ + 1 capped at 32; a new bitmap starts at
  // level 0.
  void ensure_preview();
  void make_preview();
  // Brings the preview, or the mask's, up to level tile by tile. budget is the
  // milliseconds left (in/out); when it runs out the pass stops after the
  // tile in hand, clears done and keeps preview_version, so the next call
  // resumes where this one stopped. A finished pass raises preview_version
  // and tells the picture's listeners layer_image_updated
  // (mask_image_updated).
  void update_preview(int& budget, bool& done, int level);
  void update_mask_preview(int& budget, bool& done, int level);
  // Resamples one tile into the preview when its record is below level.
  void update_preview_tile(int col, int row, int level);
  void update_mask_preview_tile(int col, int row, int level);
  // Packs the raster tiles, then the vector objects' tiles, until the
  // millisecond clock passes deadline. Tool parameter 30530 switches packing
  // on; the current layer is packed only while 30531 is on too. Measures
  // raw_bytes and stored_bytes first.
  void compress_tiles(uint32_t deadline);

  // --- moving in the list (tree/layer_struct.cpp) ---
  // Moves the layer (a folder with its run) to end directly below or above
  // the other layer, with undo; nothing when the two are the same, either is
  // null, or they belong to different pictures.
  void move_before(Layer* other);
  void move_after(Layer* other);

  // --- vector objects (vector_edits/layer_vec.cpp) ---
  // Each change marks the canvas tiles the object's pixels lie over, so the
  // render cache is rebuilt just there.
  // Removes the object from the list (the caller keeps it).
  virtual void remove_vec_object(c_vec_object* object);
  // A new object that takes the layer's painted pixels (the raster becomes
  // an empty grid), added and made current.
  virtual c_vec_object* new_vec_object();
  // Appends the object and makes it current.
  void add_vec_object(c_vec_object* object);
  // Shows the object over the vector content; returns the picture.
  Pic* attach_float_tiles(ImageObject* object);
  // Exchanges offset, grid and outline between the two objects.
  void swap_vec_object_contents(c_vec_object* first, c_vec_object* second);
  // Marks every canvas tile the object's pixels lie over.
  void mark_object_tiles(const ImageObject& object);

  int32_t serial = 0;           // unique within the picture
  ptrvector<LayerExtraData> extra_data;  // owned
  LayerImage* image = nullptr;           // owned
  uint8_t effective_visible = 1;  // the tree rebuild derives these three
  uint8_t effective_group = 0;
  uint8_t effective_opacity = 255;
  char blend_key_text[5] = {0, 0, 0, 0, 0};  // key as last read from a file
  // The opacity as an .apd file stored it (0 … 128), written back unchanged
  // until the opacity is edited; -1 when there is none.
  int32_t apd_opacity = -1;
  Layer* parent = nullptr;                   // enclosing folder (tree rebuild)
  LayerNode* node = nullptr;                 // composition node; not owned
  int32_t preview_version = -1;
  int32_t preview_level = 0;
  int32_t preview_scale = 0;
  LayerMask* mask = nullptr;  // owned
  uint8_t pixel_kind = pixel_kind_color;
  uint8_t kind_color[3] = {0, 0, 0};  // R, G, B of a one-bit or eight-bit layer
  int32_t raw_bytes = 0;
  int32_t stored_bytes = 0;
  uint8_t opacity_table[256] = {};  // i × effective_opacity / 255
  Pic* picture = nullptr;           // not owned
  LayerTilesInfo* tiles_info = nullptr;  // owned
  c_psd_data psd_data;
  ptrvector<c_pen_points> pen_strokes;  // owned; null entries are skipped
};

// Null-safe helpers for callers that may hold no layer.
int get_layer_mask_value(Layer* layer, int x, int y);
void get_layer_pixel(unsigned char* out, Layer* layer, int x, int y);
bool is_1bit_layer(const Layer* layer);
bool is_8bit_layer(const Layer* layer);
bool layer_is_folder(Layer* layer);
// The folder is among the layer's enclosing folders (as the last tree rebuild
// found them); false for nulls.
bool is_layer_in_folder(Layer* folder, Layer* layer);

// Packs the grid's tiles row by row until the clock passes deadline; false
// when it stopped there.
bool compress_grid_tiles(Tiles* grid, uint32_t deadline);
// Idle pass over every layer's preview, then every mask's, while budget
// lasts; clears done when it ran out.
void pic_update_layer_previews(Pic* picture, int& budget, bool& done, int level);

int pic_layer_count(CPicture* picture);
Layer* pic_get_layer(CPicture* picture, int index);
CLayer* pic_get_clayer(CPicture* picture, int index);

}  // namespace paint
