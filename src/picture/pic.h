// Pic: the picture. It owns its layer list, channels, work surface, per-tile
// table, flattened image and reduced copies, floating selection and undo
// history; it holds its tile managers and listeners without owning them.
#pragma once

#include <cstdint>

#include "base/ptrvector.h"
#include "picture/cpicture.h"
#include "picture/layer_edit.h"
#include "picture/pic_tiles_info.h"
#include "picture/ruler_set.h"
#include "raster/tile.h"

namespace paint {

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

  // (Re)creates the white flattened image with its grey frame, and new
  // reduced copies.
  void create_flat_image();
  // Throws "error" unless every grid and image of the picture fits the size.
  void check_size(int width, int height);
  // Takes the top record off the undo stack; the caller owns it.
  UndoData* pop_undo();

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

// Whether the picture is unchanged since it was saved (or made); false for null.
bool pic_is_saved(Pic* picture);
// The same for the picture interface; false when it is no Pic.
bool is_picture_unchanged(CPicture* picture);
// Idle work: lets the records of the undo stack, oldest first, pack their
// saved tiles until the deadline (millisecond clock). The redo stack is left.
void pic_compress_idle(Pic* picture, uint32_t deadline);

}  // namespace paint
