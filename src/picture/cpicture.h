// The picture interface: what every caller outside the picture's own code
// holds. A picture is one canvas of 1 … 30000 pixels a side cut into 64×64
// tiles, with its layer stack, channels, flattened image and undo history.
// Pic (pic.h) is the only implementation.
#pragma once

#include <cstdint>
#include <string>

#include "base/ptrvector.h"
#include "base/math/color.h"

namespace paint {

class AlphaChannel;
class CLayer;
class FloatObject;
class Layer;
class PicListener;
class ScTileMgr;
class TileMgr;
class UndoData;
class UndoPaintData;
class c_dib24;
class c_dib_cache;
class c_layer_list;
class c_paper;
struct c_pic_tile_info;
template <class T> class c_bitmap_shift;
class c_anime_logger;
class c_command_watcher;
class c_trans_object;
class Grid;
class Path;
class SubPath;

// Canvas sides a picture can have.
inline constexpr int min_canvas_side = 1;
inline constexpr int max_canvas_side = 30000;

class CPicture {
public:
  // Throws "error" for a side outside 1 … 30000 before anything is made;
  // otherwise registers the picture with the application, when there is one.
  CPicture(TileMgr* tile_mgr, int width, int height);
  CPicture(const CPicture&) = delete;
  CPicture& operator=(const CPicture&) = delete;
  // Marks the registry entry deleted: ids are never reused.
  virtual ~CPicture();

  bool contains_point(int x, int y) const {
    return x >= 0 && x < width && y >= 0 && y < height;
  }
  // The lowest layer named exactly so, or null.
  Layer* find_layer(const std::string& name);

  // Horizontal resolution in dots per inch.
  virtual int get_dpi() = 0;
  // Canvas pixel (x, y) of the flattened image; not range checked.
  virtual Rgb get_flat_pixel(int x, int y) = 0;
  virtual Layer* get_current_layer() = 0;
  // Null once the sub-current layer has left the list.
  virtual Layer* get_sub_current_layer() = 0;
  virtual int get_layer_count() = 0;
  virtual Layer* get_layer(int index) = 0;
  virtual int index_of_layer(Layer* layer) = 0;
  virtual Layer* pick_layer(int x, int y, int threshold) = 0;
  virtual Layer* pick_visible_layer(int x, int y, int threshold) = 0;
  virtual c_pic_tile_info* get_tile_info(int col, int row) = 0;
  // The tile's composite counter.
  virtual int get_tile_counter(int col, int row) = 0;
  virtual c_bitmap_shift<unsigned char>* get_selection_mask() = 0;

  // Takes ownership of the record and pushes it on the undo stack (null is
  // ignored); value is not used.
  virtual void push_undo(UndoData* record, int value = 0) = 0;
  // Pushes the saved marker: the document was written.
  virtual void push_saved_marker() = 0;
  // Listeners, held without owning them, told in registration order.
  virtual void add_listener(PicListener* listener) = 0;
  virtual void remove_listener(PicListener* listener) = 0;
  virtual int get_listener_count() = 0;
  virtual PicListener* get_listener(int index) = 0;

  // The CLayer forms: an argument that is no Layer counts as null.
  virtual CLayer* get_current_clayer() = 0;
  virtual int index_of_clayer(CLayer* layer) = 0;
  virtual CLayer* get_sub_current_clayer() = 0;
  virtual CLayer* get_clayer(int index) = 0;

  virtual c_paper* get_paper() = 0;
  // The application calls these when the active view moves between pictures:
  // the picture losing it lets its work bitmap go, the one gaining it gets
  // its bitmaps back.
  virtual void timed_paper_pass() = 0;
  virtual void timed_paper_pass_flat() = 0;
  // Makes the rotating transform source of the selection (trans_object.h);
  // nothing without a selection.
  virtual void start_transform() = 0;

  int32_t id = -1;  // picture registry index; scripts and plug-ins use it
  int32_t tile_cols = 0, tile_rows = 0;
  int32_t command_id = 0;
  c_command_watcher* command_object = nullptr;  // hears the next command; not owned
  std::string folder;              // the document's folder, with a trailing separator
  std::string name;                // the document's file name
  // Closing the document asks to save unsaved changes; a script may turn the
  // question off for a picture it manages itself.
  bool confirm_save_changes = true;
  int32_t width = 0, height = 0;
  UndoPaintData* pending_paint = nullptr;  // owned by the running operation
  void* operation_object = nullptr;        // not owned
  uint16_t operation_id = 0;
  uint8_t has_selection = 0;
  // (width + 3) × (height + 3): canvas pixel (x, y) at (x + 1, y + 1) inside a
  // grey frame; owned, as are the 1/2, 1/4 and 1/8 copies.
  c_dib24* flat_image = nullptr;
  c_dib_cache* reduced_2 = nullptr;
  c_dib_cache* reduced_4 = nullptr;
  c_dib_cache* reduced_8 = nullptr;
  c_anime_logger* recorder = nullptr;  // the drawing recorder; owned
  uint8_t rulers_shown = 0;
  // The drawing tools' paths (pic_path.h). The input and work paths are
  // owned; input_sub_path lives in the input path. work_sub_path is owned:
  // it is in the work path when new_sub_path_b made it, alone when
  // set_sub_path_b gave it. temp_path and current_path live in the named
  // paths (Pic::paths); current_sub_path in the current path.
  Path* input_path = nullptr;
  SubPath* input_sub_path = nullptr;
  SubPath* work_sub_path = nullptr;
  Path* work_path = nullptr;
  Path* temp_path = nullptr;
  Path* current_path = nullptr;
  SubPath* current_sub_path = nullptr;
  // The perspective grid, a class of the drawing tools that the picture does
  // not see: owned and deleted through grid_deleter (Pic::set_grid).
  Grid* grid = nullptr;
  void (*grid_deleter)(Grid*) = nullptr;
  // The brush outline shown at the pointer, in canvas pixels; owned. The
  // canvas view replaces it.
  SubPath* brush_outline = nullptr;
  FloatObject* floating = nullptr;         // floating selection; owned
  FloatObject* transform_float = nullptr;  // free transform image; owned
  uint8_t transform_mode = 0;
  c_trans_object* transform_source = nullptr;  // owned
  AlphaChannel* current_channel = nullptr;
  ptrvector<AlphaChannel> channels;  // owned
  int32_t layer_serial = 0;          // next layer serial
  Layer* sub_layer = nullptr;        // valid only while still in the list
  c_layer_list* layers = nullptr;    // owned
  TileMgr* tile_mgr = nullptr;         // not owned
  ScTileMgr* mask_tile_mgr = nullptr;  // not owned
  int32_t untitled_number = 0;
};

// The picture's current layer; null for no picture.
inline Layer* current_layer_of(CPicture* picture) { return picture ? picture->get_current_layer() : nullptr; }

}  // namespace paint
