// The two control rows above the layer list. Every widget acts on the current
// layer of the active picture: it re-reads the layer each idle step (so a
// switch of picture or layer needs no notice) and writes through the
// picture's layer-edit object, each edit undoable and heard by every listener,
// with the picture's current command set to the edit's marker around it.
// Without an active picture the widgets are disabled and write nothing.
//
// TLayerPanel1: blend-mode list, command popup button, opacity slider and the
// preserve-transparency and clip check boxes. TLayerPanel2: five command
// buttons (new folder, new layer, delete, move up, move down).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "panels/controls/command_button.h"
#include "platform/gui/vcl/menus.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/popup_button.h"
#include "sgui/widgets/slider.h"

namespace paint {

class Pic;
class Layer;

// The active picture and its current layer (either may be null).
Pic* layer_panel_picture();
Layer* layer_panel_layer();

// What the layer panels of every kind share.
// The blend entries in list order: "pass", "normal", "multi", "screen", "add",
// "color" (or their Japanese names), then the blend plug-ins' names except
// those the built-in entries already show.
std::vector<std::string> layer_blend_entry_names();
// The pass entry's caption in the current language.
std::string layer_pass_caption();
// The name a layer's blend shows: the pass caption for a pass-through layer
// (when with_pass), else its plug-in's name, else its key's name.
std::string layer_blend_caption(const Layer* layer, bool with_pass);
// Each edits the picture's current layer with undo under its command
// (cmd::layer_set_blend, layer_set_opacity, layer_set_preserve_transparency,
// layer_set_clip); nothing without a picture.
void apply_layer_blend(Pic* picture, const std::string& caption);
void apply_layer_opacity(Pic* picture, int opacity);
void apply_layer_preserve_transparency(Pic* picture, bool on);
void apply_layer_group_prev(Pic* picture, bool on);
// The layer menu's seven command entries, appended to the menu in this order:
// new layer, new vector layer, duplicate layer, duplicate folder, duplicate
// folder (visible only), delete layer, merge down. The two layer menus name
// the visible-only entry in English differently: the row's popup button
// "duplicate folder(visible layer only)", the panel windows' layer panel
// "duplicate folder(visible layer only" (closed_caption false).
void add_layer_menu_entries(TPopupMenu* menu, TMenuItem* items[7], bool closed_caption = true);
// New layer with a picture; delete and merge down as the picture's layer
// edits allow for its current layer.
void enable_layer_menu_entries(Pic* picture, TMenuItem* items[7]);

class TLayerBlendModeList : public sgui::TMenuList {
public:
  explicit TLayerBlendModeList(TComponent* owner);
  ~TLayerBlendModeList() override;

  TMenuItem* pass_item = nullptr;  // hidden unless the current layer is a folder

  void IdleUpdate() override;
  void Changed() override;
  void DropDown() override;
};

class TLayerOpacitySlider : public sgui::TKVSlider {
public:
  explicit TLayerOpacitySlider(TComponent* owner);
  ~TLayerOpacitySlider() override;

  void IdleUpdate() override;
  // Each changing step writes the layer's opacity; no parameter, no OnChange.
  void ValueChanged() override;
};

class TPreserveTransparencyCheckBox : public sgui::TKVCheckBox {
public:
  explicit TPreserveTransparencyCheckBox(TComponent* owner);
  ~TPreserveTransparencyCheckBox() override;
  void IdleUpdate() override;
  void Changed() override;
};

class TGroupPrevCheckBox : public sgui::TKVCheckBox {
public:
  explicit TGroupPrevCheckBox(TComponent* owner);
  ~TGroupPrevCheckBox() override;
  void IdleUpdate() override;
  void Changed() override;
};

class TLayerPopupButton : public sgui::TPopupButton {
public:
  explicit TLayerPopupButton(TComponent* owner);
  ~TLayerPopupButton() override;

  std::unique_ptr<TPopupMenu> menu;  // popup_menu points to it
  // new layer, new vector layer, duplicate layer, duplicate folder, duplicate
  // folder (visible only), delete layer, merge down.
  TMenuItem* items[7] = {};

  // Enables the entries that depend on the picture, then opens the menu.
  void LButtonDown(int x, int y, int keys) override;
  void UpdateItems();
  void IdleUpdate() override;
};

class TLayerPanel1 : public sgui::TWinControl2 {
public:
  explicit TLayerPanel1(TComponent* owner);

  TLayerBlendModeList* blend;
  TLayerPopupButton* popup;
  TLayerOpacitySlider* opacity;
  TPreserveTransparencyCheckBox* preserve;
  TGroupPrevCheckBox* clip;

  void SetLayoutWidth(int width) override;
  void Resized() override {}
};

class TLayerPanel2 : public sgui::TWinControl2 {
public:
  explicit TLayerPanel2(TComponent* owner);

  // new folder, new layer, delete, move up, move down.
  TCommandButton* buttons[5];

  void SetLayoutWidth(int width) override;
};

}  // namespace paint
