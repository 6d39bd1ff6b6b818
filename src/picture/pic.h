// Pic: the picture. It owns its layer list, channels, work surface, per-tile
// table, flattened image and reduced copies, floating selection and undo
// history; it holds its tile managers and listeners without owning them.
#pragma once

#include <cstdint>
#include <mutex>

#include "base/ptrvector.h"
#include "picture/cpicture.h"
#include "picture/layer_edit.h"
#include "picture/pic_tiles_info.h"
#include "picture/ruler_set.h"
#include "raster/tile.h"

namespace paint {

class AlphaChannel;
class LayerNode;
class PicListener;
class UndoData;
class UndoMoveSelect;
class UndoPaintData;
class UndoSelectData;
class UndoSet;

class Pic : public CPicture {
public:
  // An empty picture (no layers; whoever creates it adds them) with the
  // sentinel alone on its undo stack. Throws "error" for a side outside
  // 1 … 30000; a failure part way leaves nothing behind.
  Pic(TileMgr* tile_mgr, int width, int height);
  ~Pic() override;

  int get_dpi() override;
  Rgb get_flat_pixel(int x, int y) override;
  Layer* get_current_layer() override { return current_layer; }
  Layer* get_sub_current_layer() override;
  int get_layer_count() override;
  Layer* get_layer(int index) override;
  int index_of_layer(Layer* layer) override;
  Layer* pick_layer(int x, int y, int threshold) override;
  Layer* pick_visible_layer(int x, int y, int threshold) override;
  c_pic_tile_info* get_tile_info(int col, int row) override;
  int get_tile_counter(int col, int row) override;
  c_bitmap_shift<unsigned char>* get_selection_mask() override;
  CLayer* get_current_clayer() override;
  int index_of_clayer(CLayer* layer) override;
  CLayer* get_sub_current_clayer() override;
  CLayer* get_clayer(int index) override;
  c_paper* get_paper() override { return paper; }
  void timed_paper_pass() override;
  void timed_paper_pass_flat() override;
  void start_transform() override;  // pic_transform.cpp

  // (Re)creates the white flattened image with its grey frame, and new
  // reduced copies.
  void create_flat_image();
  // Throws "error" unless every grid and image of the picture fits the size.
  void check_size(int width, int height);
  // Takes the top record off the undo stack; the caller owns it.
  UndoData* pop_undo();

  // --- layer tree and current layers (pic_tree.cpp) ---
  // Builds a new tree (layer_tree.h), then deletes the old one.
  void rebuild_layer_tree();
  // The fixed order after a change of the layer structure or of a value the
  // composition depends on: rebuild the tree, mark the layer's tiles (every
  // tile for a null layer), tell the listeners, then the plug-ins, and last
  // merge the pending stroke (end_stroke).
  template <class Listeners, class Plugins>
  void after_structure_change(Layer* layer, Listeners&& tell_listeners, Plugins&& tell_plugins) {
    rebuild_layer_tree();
    if (layer)
      refresh_layer_tiles(layer);
    else
      mark_all_tiles();
    tell_listeners();
    tell_plugins();
    end_stroke();
  }
  // Nothing while an operation runs, for the current layer or a layer not in
  // the list. Drops a floating selection, tells listeners and plug-ins.
  void set_current_layer(Layer* layer);
  // Any layer or null; tells listeners and plug-ins and reloads the work
  // surface's alpha.
  void set_sub_current_layer(Layer* layer);
  void set_show_current_layer_only(bool flag);
  // A new layer at the index, named with the next default name; tree rebuilt,
  // listeners told, record pushed. It does not become current.
  Layer* new_layer(int index);
  // The same layer creation without rebuild, notification or record.
  Layer* new_layer_plain(int index);
  // Opens or closes a folder (kind 1 or 2); the tree is not rebuilt.
  void set_item_value(Layer* layer, int kind);
  // The CLayer forms: an argument that is no Layer counts as null.
  void set_current_clayer(CLayer* layer);
  void set_sub_current_clayer(CLayer* layer);
  void select_from_clayer(CLayer* layer, bool add);
  void subtract_clayer_from_selection(CLayer* layer);
  CLayer* new_clayer(int index);

  // --- channels (pic_channels.cpp) ---
  void set_current_channel(AlphaChannel* channel);
  // A new channel named "アルファ" + the smallest free number, after the
  // current channel; pushes the record.
  AlphaChannel* new_channel();
  void delete_channel(AlphaChannel* channel);
  void rename_channel(AlphaChannel* channel, const std::string& name);
  // The steps without push; the caller owns the returned record.
  UndoData* insert_channel(AlphaChannel* channel, int index);
  UndoData* remove_channel(AlphaChannel* channel);
  // Throws "error" for a null channel.
  UndoData* set_channel_name(AlphaChannel* channel, const std::string& name);

  // --- selection (pic_selection.cpp) ---
  void select_all();
  void select_from_layer(Layer* layer, bool add);
  void subtract_layer_from_selection(Layer* layer);
  void deselect();
  void invert_selection();
  // The inversion without record: every mask byte v becomes 255 − v, every
  // composite counter + 1, then end_stroke.
  void invert_selection_mask();
  // Bounds of the nonzero selection bytes; -1 when the selection is empty.
  // right and bottom are one past the last selected column and row.
  int selection_left();
  int selection_top();
  int selection_right();
  int selection_bottom();

  // --- tile marks (pic_marks.cpp) ---
  // Work-surface state 0, content counter + 1, dirty bits 1, composite
  // counter + 1.
  void mark_tile(int col, int row);
  void mark_all_tiles();
  // Marks the tile and the layer's tile changed; a null layer: every layer's.
  void mark_layer_tile(Layer* layer, int col, int row);
  // Marks every tile where the layer shows (its content, or a floating object
  // over it), with its enclosing folders and clip base.
  void refresh_layer_tiles(Layer* layer);

  // --- composition (pic_compose.cpp) ---
  // Recomposes one tile when the mask shares a bit with its dirty bits.
  void recompose_tile(int col, int row, int mask);
  // Merges the work surface, recomposes every tile and tells listeners.
  void invalidate_all();
  // Recolours the background tile and marks every tile; then recompose_all (2).
  void set_background_color(Rgb color);
  // Merges the work surface into the current layer (or its mask).
  void end_stroke();
  // Remembers the command working on the picture and an object that wants
  // to hear of the next one: a new non-zero id is first told to the object
  // remembered before (which is then forgotten). The id is logged in the
  // recorder when recording is on and no object is given.
  void set_command(int id, c_command_watcher* object);

  // --- undo history (pic_undo.cpp) ---
  // Tells the listeners undo_pushed, trims the undo stack to the undo limit
  // (so it holds at most limit + 1 records), attaches the record to paging,
  // appends it and, unless it is the saved marker, clears the redo stack.
  void push_undo(UndoData* record, int value = 0) override;
  void push_saved_marker() override;
  // Applies the newest record and returns its kind; 0 when nothing was
  // applied (an operation runs, only the sentinel is left, or the record's
  // page file cannot be read back). Saved markers on the way move across.
  int undo();
  // The same from the redo stack; throws "logical_error" while a selection
  // floats.
  int redo();
  bool can_undo();
  bool can_redo();
  // The saved marker or the sentinel is on top of the undo stack.
  bool is_unchanged();
  // Both do nothing while undo_suspended is set.
  void clear_redo();
  void clear_undo_history();
  // Applies a record by its kind and returns its inverse (owned by the
  // caller) or null; the record stays the caller's. A kind without an
  // applier throws "error".
  UndoData* apply_undo_record(UndoData* record);

  // --- listeners (pic_undo.cpp) ---
  // Appends the listener unless it is registered already.
  void add_listener(PicListener* listener) override;
  // Removes every occurrence; an unknown listener is ignored.
  void remove_listener(PicListener* listener) override;
  int get_listener_count() override { return listeners.size(); }
  PicListener* get_listener(int index) override { return listeners[index]; }
  // Calls tell (PicListener*) for every listener in registration order. A
  // listener removed during the round (itself or another) is not told after
  // its removal; one added during the round is told from the next round on.
  template <class F>
  void for_each_listener(F&& tell) {
    ptrvector<PicListener> round = listeners;
    for (int i = 0; i < round.size(); i++) {
      PicListener* listener = round[i];
      if (listeners.index_of(listener) >= 0) tell(listener);
    }
  }

  // Resolution as the PSD ResolutionInfo resource keeps it: 16.16 fixed point.
  static constexpr int32_t dpi_600 = 600 << 16;

  LayerNode* root = nullptr;  // composition tree; owned
  // Held by recompose_tile: pool tasks that recompose tiles (c_pic_update)
  // take turns, since composition shares the tile manager and folder caches.
  std::mutex compose_lock;
  int32_t max_folder_depth = 0;
  ptrvector<Layer> last_targets;
  int32_t flat_offset_x = 0, flat_offset_y = 0;
  int32_t h_res = dpi_600;
  int32_t h_res_unit = 1;  // pixels per inch
  int32_t width_unit = 1;  // inches
  int32_t v_res = dpi_600;
  int32_t v_res_unit = 1;
  int32_t height_unit = 1;
  uint8_t merge_with_opacity = 1;
  int32_t merge_opacity = 80;
  uint8_t mask_mode = 0;
  int32_t operation_count = 0;
  t_tile<64, 4> background;          // white, opaque; under every composite tile
  PicTilesInfo* tiles_info = nullptr;  // owned
  c_paper* paper = nullptr;            // work surface and selection mask; owned
  c_layer_edit layer_edit{this};  // the undoable layer attribute edits
  uint8_t show_current_only = 0;
  RulerSet rulers;  // the stored rulers (ruler_set.h)
  UndoData* pending_record = nullptr;
  UndoMoveSelect* pending_move = nullptr;  // lives on the undo stack
  ptrvector<UndoData> undo_stack;  // top last; owned
  ptrvector<UndoData> redo_stack;  // top last; owned
  uint8_t undo_suspended = 0;
  ptrvector<PicListener> listeners;  // not owned
  Layer* current_layer = nullptr;

private:
  void destroy_parts();
  // Deletes a record that left the stacks, forgetting it as the pending move.
  void drop_record(UndoData* record);
  int apply_top(ptrvector<UndoData>& from, ptrvector<UndoData>& to);
  UndoData* apply_undo_set(UndoSet& set);
  UndoData* apply_paint_record(UndoPaintData& record);
  UndoData* apply_select_record(UndoSelectData& record);
  // A tile a record gave back: queued for recomposition and marked in the layer.
  void mark_restored_tile(Layer* layer, int col, int row);
};

// Null-safe helpers for the panels and views.
// The layer's name; empty for null.
std::string get_layer_name(Layer* layer);
// An operation's object is set.
bool pic_operation_running(CPicture* picture);
// The current layer's own visible flag; false without picture or layer.
bool is_current_layer_visible(Pic* picture);
c_layer_edit* get_layer_edit(Pic* picture);

// Whether the picture is unchanged since it was saved (or made); false for null.
bool pic_is_saved(Pic* picture);
// The same for the picture interface; false when it is no Pic.
bool is_picture_unchanged(CPicture* picture);
// Idle work: lets every layer, in list order, and then the records of the
// undo stack, oldest first, pack their tiles until the deadline (millisecond
// clock). The redo stack is left.
void pic_compress_idle(Pic* picture, uint32_t deadline);

}  // namespace paint
