// Pic: the picture. It owns its layer list, channels, work surface, per-tile
// table, flattened image and reduced copies, floating selection and undo
// history; it holds its tile managers and listeners without owning them.
#pragma once

#include <cstdint>

#include "base/ptrvector.h"
#include "picture/cpicture.h"
#include "picture/pic_tiles_info.h"
#include "raster/tile.h"

namespace paint {

class PicListener;
class UndoData;
class UndoMoveSelect;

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
  uint8_t show_current_only = 0;
  UndoData* pending_record = nullptr;
  UndoMoveSelect* pending_move = nullptr;  // lives on the undo stack
  ptrvector<UndoData> undo_stack;  // top last; owned
  ptrvector<UndoData> redo_stack;  // top last; owned
  uint8_t undo_suspended = 0;
  ptrvector<PicListener> listeners;  // not owned
  Layer* current_layer = nullptr;

private:
  void destroy_parts();
};

}  // namespace paint
