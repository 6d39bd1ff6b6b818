// Pic: the picture. It owns its layer list, channels, work surface, per-tile
// table, flattened image and reduced copies, floating selection and undo
// history; it holds its tile managers and listeners without owning them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "base/ptrvector.h"
#include "picture/cpicture.h"
#include "picture/layer_edit.h"
#include "picture/pic_tiles_info.h"
#include "picture/ruler_set.h"
#include "raster/tiles/tile.h"

namespace paint {

class AlphaChannel;
class LayerNode;
class PicListener;
class UndoData;
class UndoMoveSelect;
class UndoPaintData;
class UndoSelectData;
class UndoSet;
class UndoCanvasSize;
class RedoCanvasSize;
template <class T> class c_bitmap;
class ClipObject;
class c_undo_move_select2;
class CBrushEngine;
class c_brush;
class c_pen_points;
class c_path_item;
class c_redo_vec_brush;
class c_undo_vec_brush;
class c_undo_vec_brush_transform;
class c_undo_vec_transform3;
namespace vec {
class Path;
}

class Pic : public CPicture {
public:
  // An empty picture (no layers; whoever creates it adds them) with the
  // sentinel alone on its undo stack. Throws "error" for a side outside
  // 1 … 30000; a failure part way leaves nothing behind. `between`, when
  // given, is called now and then while the images' frames are drawn (a
  // second or more for the largest) and may throw to stop (a reading's
  // Cancel).
  Pic(TileMgr* tile_mgr, int width, int height, const std::function<void()>& between = {});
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
  void start_transform() override;  // selection/pic_transform.cpp

  // (Re)creates the flattened image with its grey frame, and new reduced
  // copies; inside the frames nothing is written (compose_unwritten).
  // `between` as draw_flat_frame asks it.
  void create_flat_image(const std::function<void()>& between = {});
  // Throws "error" unless every grid and image of the picture fits the size.
  void check_size(int width, int height);
  // Takes the top record off the undo stack; the caller owns it.
  UndoData* pop_undo();

  // --- layer tree and current layers (tree/pic_tree.cpp) ---
  // Builds a new tree (picture/tree/layer_tree.h), then deletes the old one.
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
  // For the layer edits and their undo, which put the layer they choose into
  // current_layer themselves: what follows a change of the current layer
  // (the work surface lets go of the tiles it loaded, listeners and then
  // plug-ins hear of current_layer with the previous one the listeners knew,
  // and a picture showing only its current layer is composed again). It is
  // told also when the field did not change, as the edit may have moved it
  // and back without telling anyone.
  void announce_current_layer(Layer* previous);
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

  // --- channels (selection/pic_channels.cpp) ---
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

  // --- selection (selection/pic_selection.cpp) ---
  // Selection edits (operation 35, one UndoSelectData each): everything; a
  // layer's alpha, replacing the selection or, with add, raising it to the
  // alpha; the selection less a layer's alpha. Nothing for a null layer.
  void select_all();
  void select_from_layer(Layer* layer, bool add);
  void subtract_layer_from_selection(Layer* layer);
  // Without an operation: drops a floating selection, pushes one
  // UndoSelectData of the blocks that held pixels, clears the mask and the
  // selection-present flag.
  void deselect();
  // Pushes an UndoSelectReverse; the selection-present flag stays.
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

  // --- tile marks (compose/pic_marks.cpp) ---
  // Work-surface state 0, content counter + 1, dirty bits 1, composite
  // counter + 1.
  void mark_tile(int col, int row);
  void mark_all_tiles();
  // Marks the tile and the layer's tile changed; a null layer: every layer's.
  void mark_layer_tile(Layer* layer, int col, int row);
  // Marks every tile where the layer shows (its content, or a floating object
  // over it), with its enclosing folders and clip base.
  void refresh_layer_tiles(Layer* layer);

  // --- composition (compose/pic_compose.cpp) ---
  // Recomposes one tile when the mask shares a bit with its dirty bits.
  void recompose_tile(int col, int row, int mask);
  // A new or resized picture's flattened image and reduced copies hold their
  // frames only: each tile's pixels are written by its first composition, so
  // that a large picture costs no memory for pixels nobody has looked at.
  // Whoever reads those images composes first the tiles it reads that were
  // never written: the tiles meeting canvas rectangle [x0, x1) × [y0, y1).
  // On the "blend" pool unless a batch is running there.
  //
  // A reader of one reduced copy alone (a view zoomed out, factor 2, 4 or 8)
  // gets there the background over the clean tiles where no layer has
  // pixels, which is their composite, without their composition (but on the
  // canvas's last column and row of tiles, whose reduction meets the frame):
  // the flattened image and the other copies stay unwritten there. A
  // zoomed-out view of a large canvas with little on it so costs the copy it
  // reads, not every image.
  void compose_unwritten(int x0, int y0, int x1, int y1, int factor = 1);
  void compose_unwritten() { compose_unwritten(0, 0, width, height); }
  // For whoever reads the flattened image or its reduced copies outside the
  // views' redraw (files, scripts, plug-ins, fills): composes the tiles
  // meeting the rectangle that were never written or were marked since their
  // last composition (any dirty bit), so that the images show the layers as
  // they are now, not as the last redraw left them. The work surface is not
  // merged: a stroke still being drawn is no part of its layer yet. On the
  // "blend" pool unless a batch is running there.
  void compose_up_to_date(int x0, int y0, int x1, int y1);
  void compose_up_to_date() { compose_up_to_date(0, 0, width, height); }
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

  // --- operations and work-surface tiles (edits/pic_operations.cpp) ---
  // Every pixel edit runs as one operation. begin_operation is for operations
  // without a pixel record; begin_paint_operation for paint ids (2, 3, 8, 34:
  // one UndoPaintData of the current layer) and selection ids (5, 6, 7, 35:
  // one UndoSelectData); both throw "error" while a record is pending and drop
  // a floating selection first. end_operation invalidates the picture and
  // pushes the record; it throws "error" for an id of neither class. An
  // operation that cannot end is taken back with abort_operation
  // (c_operation_guard does so on an exception).
  void begin_operation(void* object, uint16_t id);
  void begin_paint_operation(void* object, uint16_t id);
  void end_operation();
  // Puts every tile the pending record saved back where it came from, drops
  // the record, forgets the work surface and ends the operation; nothing when
  // no operation runs and no record is pending.
  void abort_operation();
  // Ends a running operation as its owner would, its pixels kept as one undo
  // step: a stroke the brush engine holds open (a script's stroke between its
  // calls) through the engine, which lays down what its brush still holds
  // and lets go of the picture; any other by end_operation. Nothing when no
  // operation runs. Layer-structure edits call it first: a stroke's record
  // must not restore a layer that left the list, and the layer an edit makes
  // current could not become current while the operation ran.
  void finish_operation();
  // Drops a floating selection, then ends a running operation.
  void finish_pending();
  // Loads an untouched (state 0) work-surface tile from the current layer.
  void load_paper_tile(int col, int row);
  // Makes a work-surface tile ready for painting: loaded once, stamped, and its
  // layer tile moved into the pending paint record the first time; state 1.
  void prepare_paper_tile(int col, int row);
  // The same for the current layer's mask (created when missing).
  void prepare_paper_tile_masked(int col, int row);
  // While a selection operation runs: saves the selection block once into the
  // pending record; the tile's composite counter rises.
  void save_selection_tile(int col, int row);
  // Rectangle passes over the tiles of (x, y, w, h), cut to the canvas; an
  // empty rectangle at the left or top edge still visits column or row 0.
  // Both reload the sub-current layer's alpha where it is stale;
  // paper_selection_pass loads tiles for display, region_update prepares them
  // for the running paint operation or saves them for a selection operation.
  void paper_selection_pass(int x, int y, int w, int h);
  void region_update(int x, int y, int w, int h);
  void reset_paper_states(int value);
  // Every tile's composite counter becomes 0: views redraw everything.
  void drop_composite_cache();
  // The clear-layer command: every tile of the layer moves into one pushed
  // paint record; nothing while a record is pending.
  void push_layer_paint_undo(Layer* layer);

private:
  // Moves every tile a pending paint or selection record saved back into the
  // layer, its mask or the selection.
  void put_back_saved(UndoData* record);

public:
  // --- selection mask and channel operations (selection/pic_selection_masks.cpp) ---
  // A selection edit is one selection operation (id 35): begin drops a
  // floating selection and begins it; end marks the selection present and
  // ends it, pushing one UndoSelectData.
  void begin_selection_edit();
  void end_selection_edit();
  // The selection becomes the bitmap (the selection window's size, else
  // "error"); only the blocks that differ are saved and copied.
  void set_selection(const c_bitmap<unsigned char>* bitmap);
  // Grey-scale grow and shrink by a disc of radius r >= 1; nothing without a
  // selection.
  void expand_selection(int r);
  void contract_selection(int r);
  // The selection becomes the channel (empty tiles 0), or max(channel, selection).
  void channel_to_selection(AlphaChannel* channel);
  void add_channel_to_selection(AlphaChannel* channel);
  // The channel gets a new grid holding the selection (or max(old, selection));
  // pushes an UndoAlphaSaveSelect with the old grid.
  void selection_to_channel(AlphaChannel* channel);
  void add_selection_to_channel(AlphaChannel* channel);
  // The layer's mask (created when missing) becomes the selection; the add and
  // subtract forms only while something is selected: max(mask, selection) and
  // max(mask − selection, 0).
  void selection_to_layer_mask(Layer* layer);
  void add_selection_to_layer_mask(Layer* layer);
  void subtract_selection_from_layer_mask(Layer* layer);
  // Kind 29: the channel's grid and the saved one change places.
  UndoData* apply_alpha_save_record(UndoData* record);

  // --- canvas size (edits/pic_canvas_size.cpp) ---
  // Grows (positive) or cuts (negative) the canvas by four margins, with
  // undo. False, changing nothing, for all-zero margins or a side that would
  // leave 1 … 30000.
  bool add_margins(int left, int top, int right, int bottom);
  // The change itself, without limits; the caller owns the record. Every
  // layer, mask, channel, the selection and the work surface follow.
  UndoCanvasSize* resize_canvas(int left, int top, int right, int bottom);
  // Applies an UndoCanvasSize; its saved tiles move back into the picture.
  RedoCanvasSize* undo_canvas_size(UndoCanvasSize* record);

  // --- copy, cut, paste and floating selections (selection/pic_clipboard.cpp) ---
  // The selected pixels of the current layer (alpha × selection), owned by
  // the caller; null without a selection. "error" without a current layer.
  ClipObject* copy_selection();
  // Copy, then clear the selected pixels with undo.
  ClipObject* cut_selection();
  // alpha × (255 − selection) div 255 in the current layer, with undo.
  void clear_selected_area();
  // A new layer above the current one holding the clip's tiles that fit the
  // picture; it becomes current. The clip stays the caller's.
  Layer* paste_as_layer(ClipObject* clip);
  // Lifts the selected pixels of the current layer (a folder: its composed
  // look) into the floating selection; nothing without a current layer.
  void commit_layer_op();
  // Moves the floating selection to offset (x, y).
  void set_object_bounds(int x, int y);
  // Drops the floating selection into its layer (a folder: every layer inside
  // moves, as one UndoSet); nothing without one.
  void commit_float();
  // Drops the free transform's image into its layer, saving into pending_paint.
  void handle_pending_paint();
  // Moves the selected content of one layer by (x, y) in one step; the caller
  // owns the record.
  c_undo_move_select2* move_layer_content(Layer* layer, int x, int y);
  // The lift of a plain layer; the record is also pending_move. Not pushed.
  UndoMoveSelect* lift_layer_selection();
  void lift_folder_selection();
  // Appliers of the move records (kinds 23 to 26).
  UndoData* apply_move_record(UndoData* record);

private:
  // Drops every tile of the object into its layer, saving the replaced layer
  // tiles into the record once.
  void drop_object_tiles(FloatObject* object, UndoPaintData* record);
  void discard_floating();

public:
  // --- undo history (edits/pic_undo.cpp) ---
  // A floating selection is dropped into its layer first, unless the record
  // moves a layer in the list or clips it (the selection goes with its
  // layer) and the trimming leaves the lift's record. Then tells the
  // listeners undo_pushed, trims the undo stack to the undo limit (so it
  // holds at most limit + 1 records), attaches the record to paging, appends
  // it and, unless it is the saved marker, clears the redo stack.
  // While undo_suspended is set (a vector-stroke replay, which takes the
  // record back at once) it appends only: no listener hears of the push,
  // nothing is trimmed (the stack may pass the limit) and redo stays.
  void push_undo(UndoData* record, int value = 0) override;
  // The marker of a save: a floating selection is dropped first, the marker
  // of an earlier save goes, the sentinel counts as unchanged from now on
  // only when nothing lies above it, and changes made outside the history
  // are saved with the rest.
  void push_saved_marker() override;
  // Applies the newest record and returns its kind; 0 when nothing was
  // applied (an operation runs, only the sentinel is left, or the record's
  // page file cannot be read back). Saved markers on the way move across.
  // A record whose apply throws is dropped, on neither stack afterwards, and
  // the exception goes on to the caller.
  int undo();
  // The same from the redo stack; throws "logical_error" while a selection
  // floats.
  int redo();
  // No operation runs and the stack has a record other than the sentinel on
  // top; redo also needs no selection floating, which it refuses.
  bool can_undo();
  bool can_redo();
  // The saved marker is on top of the undo stack, or the sentinel while it
  // counts as unchanged (c_undo_none), and nothing changed outside the
  // history since the last save.
  bool is_unchanged();
  // A change that a save writes but that pushes no record (a layer's
  // preserve-transparency flag): no undo takes it back, so the picture counts
  // as changed until it is saved again.
  void note_unrecorded_change() { unrecorded_change = true; }
  // Both do nothing while undo_suspended is set.
  void clear_redo();
  // Drops a floating selection, then forgets both stacks down to a new
  // sentinel; a picture with unsaved changes keeps them unsaved.
  void clear_undo_history();
  // Applies a record by its kind and returns its inverse (owned by the
  // caller) or null; the record stays the caller's. A kind without an
  // applier throws "error".
  UndoData* apply_undo_record(UndoData* record);

  // --- vector strokes (vector_edits/pic_vec.cpp) ---
  // A stroke that is off its layer is painted again by the engine, on the
  // current layer, and keeps its stroke record: the record the engine makes
  // gives its rendered object and points to the stroke and is deleted, and
  // the paint record the engine pushes is taken back, so neither stack
  // changes. A stroke with a path is then rendered from the path. Throws
  // "error" when the engine left no paint record of a recorded stroke (the
  // paint it made, if any, is taken back first).
  c_undo_vec_brush* replay_vec_brush(CBrushEngine* engine, Layer* layer, c_pen_points* stroke);
  // Erases the stroke with undo: takes it off and pushes the c_redo_vec_brush.
  void redo_vec_brush(Layer* layer, c_pen_points* stroke);
  // Gives the stroke the holder's geometry (and the holder the stroke's),
  // repaints it, and pushes the c_undo_vec_brush_transform, which owns the
  // holder from then on.
  void transform_vec_brush(CBrushEngine* engine, Layer* layer, void* object, c_pen_points* stroke,
                           c_pen_points* holder);
  // The stroke of a visible layer (own flag) nearest to (x, y); the first of
  // equally near strokes; null when there is none.
  c_pen_points* nearest_vec_point(double x, double y);
  // Gives the stroke a new path, brush (with its deleter) and colour and
  // renders it from the path with the application's engine; the returned
  // record (not pushed) holds what the stroke had. The layer becomes current.
  c_undo_vec_transform3* replace_vec_stroke(Layer* layer, c_pen_points* stroke, vec::Path* path,
                                            c_brush* brush, void (*brush_deleter)(c_brush*),
                                            const uint16_t color[3]);
  // replace_vec_stroke under command 36900, its record pushed.
  void edit_vec_stroke(Layer* layer, c_pen_points* stroke, vec::Path* path, c_brush* brush,
                       void (*brush_deleter)(c_brush*), const uint16_t color[3]);

  // --- paths (vector_edits/pic_paths.cpp) ---
  // A new sub-path of the current path, which is the "temp" path (made when
  // missing) when there is none.
  void new_temp_path();
  // A new empty path with the name, appended to the named paths; listeners
  // get path_added.
  Path* add_named_path(const std::string& name);
  // Listeners get current_path_changed, unless the path is current already.
  void set_current_path(Path* path);
  int get_path_count() { return paths.size(); }
  Path* get_path(int index) { return paths[index]; }
  // The input path: emptied (a new Path), its current sub-path dropped, a new
  // empty one appended, or a copy of the given one appended (null: "error").
  void reset_path_a();
  void drop_sub_path_a();
  void new_sub_path_a();
  void add_sub_path_copy_a(SubPath* sub_path);
  // The work path: emptied, or a new empty sub-path appended as the current
  // one. set_sub_path_b deletes the current one and makes the given sub-path
  // current (the picture owns it; it is not appended); returns it.
  void reset_path_b();
  void new_sub_path_b();
  SubPath* set_sub_path_b(SubPath* sub_path);
  // Deletes the grid the picture holds (through its deleter) and keeps the
  // new one, which the deleter will delete; null clears.
  void set_grid(Grid* new_grid, void (*deleter)(Grid*));
  // Pass on to every listener; path_changed sends sub_path_changed for each
  // sub-path, the flag only with the last.
  void path_segment_changed(c_path_item* a, c_path_item* b, int change, uint8_t flag);
  void sub_path_changed(SubPath* sub_path, int change, uint8_t flag);
  void path_changed(Path* path, int change, uint8_t flag);

  // --- listeners (edits/pic_undo.cpp) ---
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
  // Tiles the flattened image holds no composite of yet (c_pic_tile_info::written).
  std::atomic<int> unwritten_tiles{0};
  int32_t max_folder_depth = 0;
  ptrvector<Layer> last_targets;
  ptrvector<Path> paths;  // the named paths in creation order; owned
  int32_t flat_offset_x = 0, flat_offset_y = 0;
  int32_t h_res = dpi_600;
  int32_t h_res_unit = 1;  // pixels per inch
  int32_t width_unit = 1;  // inches
  int32_t v_res = dpi_600;
  int32_t v_res_unit = 1;
  int32_t height_unit = 1;
  uint16_t apd_value = 0;  // a header value only the .apd format reads and writes
  uint8_t merge_with_opacity = 1;
  int32_t merge_opacity = 80;
  uint8_t mask_mode = 0;
  int32_t operation_count = 0;
  t_tile<64, pixel_bytes> background;          // white, opaque; under every composite tile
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
  bool unrecorded_change = false;  // see note_unrecorded_change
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
  UndoData* apply_vec_record(UndoData* record);
  void delete_paths();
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

// Take a stroke that is on the layer off it: out of pen_strokes, its rendered
// object off the layer and deleted. The returned record holds the stroke.
c_redo_vec_brush* take_vec_stroke_off(Pic* picture, Layer* layer, c_pen_points* stroke);
// Gives the stroke (on the layer) the holder's object reference, bounds and
// point lists and the holder the stroke's, then repaints the stroke through
// the engine, keeping the stroke record (as Pic::replay_vec_brush does). The
// layer should be current. Throws "error" as replay_vec_brush does.
c_undo_vec_brush_transform* exchange_vec_stroke_geometry(Pic* picture, CBrushEngine* engine, Layer* layer,
                                                         void* object, c_pen_points* stroke,
                                                         c_pen_points* holder);
// The path command without a picture effect.
void pic_path_command_noop(Pic* picture, Path* path);

// Whether the picture is unchanged since it was saved (or made); false for null.
bool pic_is_saved(Pic* picture);
// The same for the picture interface; false when it is no Pic.
bool is_picture_unchanged(CPicture* picture);
// The name the window framework asks by (tab captions, the save prompt).
inline bool is_picture_unmodified(CPicture* picture) { return is_picture_unchanged(picture); }
// Idle work: lets every layer, in list order, and then the records of the
// undo stack, oldest first, pack their tiles until the deadline (millisecond
// clock). The redo stack is left.
void pic_compress_idle(Pic* picture, uint32_t deadline);

}  // namespace paint
