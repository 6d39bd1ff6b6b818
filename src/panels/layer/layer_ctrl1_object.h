// The layer panel of the panel windows: the layer rows under a strip that
// shows and edits the current layer's blend mode, opacity, transparency lock
// and clipping, a menu of layer commands and five command buttons.
//
// It follows the application's current picture through an application
// listener and that picture's layer changes through a picture listener, and
// changes the picture only through numbered commands or undoable layer edits
// made under the picture's current command. Both listeners are unregistered
// when the controller goes, so a picture or an application that outlives the
// panel never reaches it.
#pragma once

#include <array>
#include <string>
#include <utility>

#include "brush/ports/app_listener.h"
#include "panels/builders/layer_object_bases.h"
#include "picture/ports/pic_listener.h"

class TMenuItem;
class TPopupMenu;

namespace sgui {
class TLayerCtrls;
}

namespace paint {

class CPicture;
class Layer;
class Pic;
class c_config_file;

class TLayerCtrl1Object : public TLayerCtrl1ObjectBase {
public:
  class c_layer_app_ui : public AppListener {
  public:
    explicit c_layer_app_ui(TLayerCtrl1Object* owner) : owner(owner) {}
    void current_picture_changed(CPicture* picture) override;
    TLayerCtrl1Object* owner;
  };
  class c_layer_form_ui : public PicListener {
  public:
    explicit c_layer_form_ui(TLayerCtrl1Object* owner) : PicListener("layer_form"), owner(owner) {}
    void layer_changed(Layer* layer, int code) override;
    void item_value_changed(Layer* layer) override;
    void layer_added(Layer* layer) override;
    void layer_removed(Layer* layer) override;
    void layer_moved(Layer* layer) override;
    void layer_image_updated(Layer* layer) override;
    void sub_current_layer_changed(Layer* layer, Layer* previous) override;
    void current_layer_changed(Layer* layer, Layer* previous) override;
    TLayerCtrl1Object* owner;
  };

  // The prefix scopes the panel's settings keys: the name of the window it
  // sits in, or empty for the standalone layer window.
  explicit TLayerCtrl1Object(const std::string& config_prefix);
  ~TLayerCtrl1Object() override;

  TMenuItem* pass_item = nullptr;
  sgui::TLayerCtrls* layer_list = nullptr;
  c_layer_app_ui app_listener{this};
  c_layer_form_ui picture_listener{this};
  Pic* picture = nullptr;  // not owned
  TMenuItem* new_vector_layer_item = nullptr;
  TMenuItem* new_layer_item = nullptr;
  TMenuItem* delete_layer_item = nullptr;
  TMenuItem* duplicate_layer_item = nullptr;
  TMenuItem* duplicate_folder_item = nullptr;
  TMenuItem* duplicate_folder_visible_item = nullptr;
  TMenuItem* merge_down_item = nullptr;
  TMenuItem* option_item = nullptr;
  std::string config_prefix;
  TPopupMenu* layer_menu = nullptr;  // owned by menu_button

  // The controls are enabled exactly with a picture; the delete, new folder
  // and move buttons as their commands allow. The application's idle step
  // refreshes the layer window's panel.
  void UpdateState() override;
  virtual void LayerAdded(int) {}
  virtual void LayerRemoved(int) {}
  virtual void LayerMoved(int) {}
  virtual void LayerImageUpdated(int) {}

  // Listens to the picture instead of the one before and shows its current
  // layer; nothing for the picture already shown.
  void SetPicture(CPicture* picture);
  // The thumbnail size (default 40) under the prefixed key
  // "layer_thumbnail_size", between the store and the layout settings.
  void SaveConfig(c_config_file* store);
  void LoadConfig(c_config_file* store);
  void RefreshFromLayer(Layer* layer);
  // Codes compared for equality: 2 opacity, 4 blend, 8 clip, 32 transparency
  // lock; any other code (a combination too) changes nothing.
  void LayerChanged(Layer* layer, int code);
  Layer* CurrentLayer() const;

  // Lays the strip out for the panel's width: list and slider on one row from
  // 170 pixels, stacked below; the check boxes side by side from 147 pixels,
  // stacked below.
  void ArrangeControls();
  // The least size of the panel that shows its strip, its button row and one
  // whole layer row with the layer's name beside the thumbnail.
  SIZE NeededSize();
  void AddBlendItem(const std::string& caption);

  // The input handlers (public for the window tests).
  void OpacityChanged();
  void LockAlphaChanged();
  void GroupChanged();
  void BlendItemClicked(TObject* sender);
  void BlendMenuPopup(TObject* sender);
  void LayerMenuPopup();
  void OptionClicked();

private:
  bool alive() const { return panel_alive(); }
  // The bottom row's buttons from the right, each with the gap at its right.
  std::array<std::pair<TSpeedButton*, int>, 5> ButtonRow() const;
};


}  // namespace paint
