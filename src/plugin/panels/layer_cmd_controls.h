// The layer panel's command controls: the row of icon buttons, the ">"
// button with its popup of layer commands and the thumbnail-size slider, and
// the blend-mode list shown as a popup.
#pragma once

#include <memory>
#include <string>

#include "plugin/listeners.h"
#include "plugin/panels/cmd_controls.h"
#include "plugin/toolkit/l_container.h"
#include "plugin/toolkit/l_slider.h"

namespace kvplus {

// Right-aligned: move up, move down, new folder, new layer, delete.
class LayerCmdCtrl : public LControl {
public:
  LayerCmdCtrl();
  void layout(LLayoutContext* c) override;

  CmdBitmapButton* new_layer = nullptr;     // 0x501
  CmdBitmapButton* new_folder = nullptr;    // 0x539
  CmdBitmapButton* delete_layer = nullptr;  // 0x503
  CmdBitmapButton* move_up = nullptr;       // 0x553
  CmdBitmapButton* move_down = nullptr;     // 0x554
};

// The settings key of the layer thumbnails' size (20-200, 40 when unset).
inline constexpr const char* thumbnail_size_key = "kv_plus_layer_thumbnail_size";
// The stored size held to what the popup's slider offers: the rows are laid
// out from it.
int configured_thumbnail_size();

// ">": a press opens the popup of layer commands with the thumbnail-size
// slider, which writes the key on every step.
class LayerPopupButton : public LButton {
public:
  LayerPopupButton();

  std::shared_ptr<LSlider> size_slider;
  std::shared_ptr<LContainer> popup;
};

// Pick the blend mode of one layer from a popup list: the program's modes,
// and for folders first "通過" (pass through).
class LayerBlendModeList : public LControl, public KV1Listener {
public:
  class BlendModeCtrl : public LControl {
  public:
    BlendModeCtrl(LayerBlendModeList* owner, std::string name, int key);
    // Sets the layer's mode and closes the popup.
    void left_button_down(LMouseEvent* e) override;
    void mouse_enter() override { invalidate(); }
    void mouse_leave() override { invalidate(); }
    // The layer's current mode is tinted green, the row under the pointer blue.
    void draw(LGraphics* g) override;

    LayerBlendModeList* owner;
    std::string name;
    int key;
  };

  // Opens the list for the layer (the folder list for a folder) below itself.
  void left_button_down(LMouseEvent* e) override;
  // The layer whose mode is shown and set; builds the lists once per pixel
  // format.
  void set_layer(int id);
  void add_mode(const std::string& name, int key);

  int layer = -1;
  int pixel_format = 0;
  int mode_count = 0;
  std::shared_ptr<LContainer> layer_list;
  std::shared_ptr<LContainer> folder_list;
};

// A blend key from its four characters (first in the low byte).
int blend_key(const char* four);

}  // namespace kvplus
