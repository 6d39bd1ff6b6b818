// The parts of a layer-tree row that act on one layer: its title (select,
// double click for the option dialog, sub-current layer, drag and drop), its
// thumbnails (select, and make selections from the layer's pixels or mask)
// and a folder's footer (drop below the folder).
#pragma once

#include <cstdint>
#include <memory>

#include "plugin/listeners.h"
#include "plugin/toolkit/l_control.h"

namespace kvplus {

class LBitmap;

// How long after a press a second one counts as a double click, and how far
// the second press and its release may stray from the first.
inline constexpr int64_t double_click_ms = 800;
inline constexpr float double_click_press_slop = 20;
inline constexpr float double_click_release_slop = 15;

// The program's command that toggles painting on the layer mask.
inline constexpr int paint_on_mask_command = 1392;

class LayerTitle : public LControl {
public:
  explicit LayerTitle(int layer) : layer(layer) {}
  // Makes the layer current, or (Ctrl+Shift, Alt) opens its option dialog.
  void left_button_down(LMouseEvent* e) override;
  // The release of a double click's second press opens the option dialog.
  void left_button_up(LMouseEvent* e) override;
  // Toggles the sub-current layer.
  void right_button_down(LMouseEvent* e) override;
  // Leaving the title with the button held starts dragging the layer.
  void mouse_move(LMouseEvent* e) override;
  void drag_leave(LDragEvent* e) override;
  void drag_over(LDragEvent* e) override;
  // Upper half: above this layer. Lower half: below a closed folder as a
  // whole, else directly below this entry (the top of an open folder).
  void drop(LDragEvent* e) override;
  void draw(LGraphics* g) override;
  bool accepts_drag(LDragEvent e) override;

  int layer;
  int drop_mark = 0;  // 0 none, -1 insert above, 1 insert below
  float press_x = 0, press_y = 0;
  bool armed = false;
  int64_t press_time = 0;  // timeGetTime of the last press

private:
  void set_drop_mark(int mark);
};

// A folder's thin footer: a drop there puts the layer below the folder.
class FolderFooter : public LControl {
public:
  explicit FolderFooter(int folder) : folder(folder) {}
  void drag_enter(LDragEvent* e) override;
  void drag_leave(LDragEvent* e) override;
  void drop(LDragEvent* e) override;
  void draw(LGraphics* g) override;
  bool accepts_drag(LDragEvent e) override;

  int highlighted = 0;
  int folder;
};

// The picture of a layer (or of its mask), read from the program at the first
// draw after the program reported a change of it; blank until then.
class LayerThumbnailBase : public LControl, public KV1Listener {
public:
  explicit LayerThumbnailBase(int layer) : layer(layer) {}
  // Scaled to the height less one; the width then follows the picture's
  // proportions.
  void draw(LGraphics* g) override;

  std::shared_ptr<LBitmap> bitmap;
  bool stale = false;
  int layer;

protected:
  void image_changed(int changed);
  virtual std::shared_ptr<LBitmap> fetch(LGraphics& g) = 0;
};

class LayerThumbnail : public LayerThumbnailBase {
public:
  using LayerThumbnailBase::LayerThumbnailBase;
  // Alt+Ctrl subtracts the layer from the selection; Alt or Ctrl alone
  // selects from it (added with Shift); otherwise the layer becomes current.
  void left_button_down(LMouseEvent* e) override;
  void on_layer_image_changed(int changed) override { image_changed(changed); }

protected:
  std::shared_ptr<LBitmap> fetch(LGraphics& g) override;
};

class LayerMaskThumbnail : public LayerThumbnailBase {
public:
  using LayerThumbnailBase::LayerThumbnailBase;
  // Ctrl makes a selection from the mask (Shift adds, Alt subtracts);
  // otherwise the layer becomes current and painting goes to the mask.
  void left_button_down(LMouseEvent* e) override;
  void on_mask_image_changed(int changed) override { image_changed(changed); }

protected:
  std::shared_ptr<LBitmap> fetch(LGraphics& g) override;
};

// The layer's folder state as the program reports it, or -1 when it cannot
// answer for the layer.
int layer_folder_state(int layer);

}  // namespace kvplus
