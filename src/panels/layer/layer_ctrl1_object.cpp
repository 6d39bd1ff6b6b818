/*
 * Keeps a layer panel's controls and the current layer of one picture in step, in both directions.
 * The app listener hands over the current picture, SetPicture moves the picture listener to it,
 * and that listener's notices refresh the controls. User input goes the other way, through the
 * controls' handlers to the apply functions, which are skipped without a picture, or to numbered
 * commands. The controls can be gone while this object still exists, so alive() is tested before
 * they are refreshed or arranged.
 */
#include "panels/layer/layer_ctrl1_object.h"

#include <algorithm>

#include "app/windows/tool_form.h"
#include "base/settings/config_file.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/layout_config.h"
#include "base/settings/ui_config.h"
#include "commands/execute_command.h"
#include "panels/layer_panel.h"
#include "panels/panel_terms.h"
#include "picture/layer.h"
#include "picture/layer_edit.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "platform/gui/vcl/graphics.h"
#include "platform/gui/vcl/menus.h"
#include "sgui/dialogs/layer_pal_option_form.h"
#include "sgui/layers/layer_ctrls.h"
#include "sgui/modal_guard.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/popup_button.h"
#include "sgui/widgets/slider.h"

namespace paint {

using namespace panel_terms;

namespace {

}  // namespace

// --- listeners ---

void TLayerCtrl1Object::c_layer_app_ui::current_picture_changed(CPicture* p) {
  // The destructor clears owner, so a notice that still arrives after that is dropped.
  if (owner) owner->SetPicture(p);
}
void TLayerCtrl1Object::c_layer_form_ui::layer_changed(Layer* layer, int code) {
  if (owner) owner->LayerChanged(layer, code);
}
void TLayerCtrl1Object::c_layer_form_ui::item_value_changed(Layer*) {}
void TLayerCtrl1Object::c_layer_form_ui::layer_added(Layer*) {
  if (owner) owner->LayerAdded(0);
}
void TLayerCtrl1Object::c_layer_form_ui::layer_removed(Layer*) {
  if (owner) owner->LayerRemoved(0);
}
void TLayerCtrl1Object::c_layer_form_ui::layer_moved(Layer*) {
  if (owner) owner->LayerMoved(0);
}
void TLayerCtrl1Object::c_layer_form_ui::layer_image_updated(Layer*) {
  if (owner) owner->LayerImageUpdated(0);
}
void TLayerCtrl1Object::c_layer_form_ui::sub_current_layer_changed(Layer*, Layer*) {}
void TLayerCtrl1Object::c_layer_form_ui::current_layer_changed(Layer* layer, Layer*) {
  // The notice already carries the new current layer, which may be null; the previous one isn't
  // needed.
  if (owner) owner->RefreshFromLayer(layer);
}

// --- construction ---

TLayerCtrl1Object::TLayerCtrl1Object(const std::string& prefix) : config_prefix(prefix) {
  opacity_slider->SetCaption(text("opacity", "不透明度"));
  opacity_slider->SetRange(0, 255);
  opacity_slider->SetValue(255);
  opacity_slider->OnChange = [this](TObject*) { OpacityChanged(); };

  // Set before the entries are added, because AddBlendItem checks the entry whose caption equals
  // this one.
  blend_list->selected_caption = text("normal", "通常");
  for (const std::string& name : layer_blend_entry_names()) AddBlendItem(name);
  blend_list->popup_menu->OnPopup = [this](TObject* sender) { BlendMenuPopup(sender); };

  layer_menu = new TPopupMenu(menu_button);
  menu_button->popup_menu = layer_menu;
  TMenuItem* entries[7];
  add_layer_menu_entries(layer_menu, entries, false);
  // The positions are those add_layer_menu_entries fills, and LayerMenuPopup hands the items back
  // in the same order.
  new_layer_item = entries[0];
  new_vector_layer_item = entries[1];
  duplicate_layer_item = entries[2];
  duplicate_folder_item = entries[3];
  duplicate_folder_visible_item = entries[4];
  delete_layer_item = entries[5];
  merge_down_item = entries[6];
  auto* separator = new TMenuItem(layer_menu);
  separator->SetCaption("-");
  layer_menu->Items()->Add(separator);
  option_item = new TMenuItem(layer_menu);
  option_item->SetCaption(text("option", "ﾊﾟﾚｯﾄｵﾌﾟｼｮﾝ"));
  option_item->OnClick = [this](TObject*) { OptionClicked(); };
  layer_menu->Items()->Add(option_item);
  layer_menu->OnPopup = [this](TObject*) { LayerMenuPopup(); };

  lock_alpha_box->OnChange = [this](TObject*) { LockAlphaChanged(); };
  group_box->OnChange = [this](TObject*) { GroupChanged(); };

  add_app_listener(&app_listener);

  layer_list = new sgui::TLayerCtrls(nullptr);
  layer_list->config_prefix = config_prefix;
  // Takes the room the top and bottom strips leave, so a change of the top strip's height in
  // ArrangeControls also changes the list's.
  layer_list->SetAlign(alClient);
  layer_list->SetParent(panel);

  struct button {
    TSpeedButton* control;
    const char* picture;  // built into the program
    int command;
  };
  const button buttons[5] = {{new_layer_button, "new_layer", cmd::layer_new},
                             {delete_layer_button, "del_layer", cmd::layer_delete},
                             {new_folder_button, "new_folder", cmd::layer_new_folder},
                             {move_up_button, "layer_move_up_icon", cmd::layer_move_up},
                             {move_down_button, "layer_move_down_icon", cmd::layer_move_down}};
  for (const button& b : buttons) {
    TBitmap glyph;
    glyph.LoadFromResourceName(nullptr, b.picture);
    b.control->SetGlyph(&glyph);
    // Copied for the handler to capture: the table and its entry are local and gone by the time a
    // button is clicked.
    const int command = b.command;
    b.control->OnClick = [command](TObject*) { execute_command(command); };
  }

  panel->OnResize = [this](TObject*) { ArrangeControls(); };
  if (ui_language_english()) {
    lock_alpha_box->SetCaption("lock alpha");
    group_box->SetCaption("group");
  }
  // The first arrangement is made here and doesn't wait for a resize of the panel.
  ArrangeControls();
}

TLayerCtrl1Object::~TLayerCtrl1Object() {
  // Both listeners leave their lists before they are destroyed as members of this object;
  // otherwise a later notice would reach freed memory.
  remove_app_listener(&app_listener);
  if (picture) picture->remove_listener(&picture_listener);
  app_listener.owner = nullptr;
  picture_listener.owner = nullptr;
  // The panel can outlive this object, and its handler captures this.
  if (panel_alive()) panel->OnResize = nullptr;
}

// --- layout ---

void TLayerCtrl1Object::ArrangeControls() {
  if (!alive()) return;
  // The bottom strip spans the panel: its client width is the panel's.
  const int W = panel->ClientWidth();
  // Row heights come from the ui settings, 17 pixels where none is set.
  const int hc = get_ui_config_int("check_box_height", 17);
  const int hm = get_ui_config_int("menu_list_height", 17);
  const int hs = get_ui_config_int("slider_height", 17);

  int x = W;
  for (const auto& [b, gap] : ButtonRow()) {
    // The row is laid from the right edge leftwards, each gap lying to the right of its button.
    // With a width of 200 and buttons 20 wide, the first starts at 175 and the second at 150.
    x = x - b->Width() - gap;
    b->SetLeft(x);
  }

  if (W >= 170) {
    const int top = std::max(hm, hs);
    top_panel->SetHeight(top + hc);
    // Two equal columns that leave room for the menu button. At width 170 each is 72 wide: the
    // blend list covers 4 to 76, the slider 78 to 150, and the menu button starts at 153.
    const int c = (W - 26) / 2;
    set_control_bounds(blend_list, 4, 2, c, hm);
    set_control_bounds(opacity_slider, c + 6, 2, c, hs);
    set_control_bounds(lock_alpha_box, 6, top + 2, W / 2 - 6, hc);
    set_control_bounds(group_box, W / 2, top + 2, W / 2, hc);
  } else {
    // Too narrow for two columns, so the list and the slider are stacked, both ending left of the
    // menu button. With rows of 17 the strip is 55 high while the two boxes share a row, and 72
    // when they are stacked as well.
    int y = 4;
    set_control_bounds(blend_list, 6, y, W - 28, hm);
    y += hm;
    set_control_bounds(opacity_slider, 3, y, W - 23, hs);
    y += hs;
    if (W >= 147) {
      set_control_bounds(lock_alpha_box, 6, y, 73, hc);
      set_control_bounds(group_box, 80, y, 69, hc);
      y += hc;
    } else {
      set_control_bounds(lock_alpha_box, 6, y, W, hc);
      y += hc;
      set_control_bounds(group_box, 6, y, W, hc);
      y += hc;
    }
    top_panel->SetHeight(y);
  }
  set_control_bounds(menu_button, W - 17, 0, 17, 17);
  if (layer_list) layer_list->LayoutRows();
}

// The order is right to left. Placing and measuring both read this table, so a button added here
// counts in the needed width too.
std::array<std::pair<TSpeedButton*, int>, 5> TLayerCtrl1Object::ButtonRow() const {
  return {{{delete_layer_button, 5}, {new_layer_button, 5}, {new_folder_button, 10}, {move_down_button, 10},
           {move_up_button, 5}}};
}

SIZE TLayerCtrl1Object::NeededSize() {
  if (!alive() || !layer_list) return SIZE{0, 0};
  int buttons = 0;
  // The gaps add up to 35, so five buttons 20 wide need 135.
  for (const auto& [b, gap] : ButtonRow()) buttons += b->Width() + gap;
  const SIZE list = layer_list->NeededSize();
  // The panel's outer size minus its client size, added because the sums above count only what
  // lies inside the border.
  const int frame_w = panel->Width() - panel->ClientWidth(), frame_h = panel->Height() - panel->ClientHeight();
  return SIZE{std::max<LONG>(list.cx, buttons) + frame_w,
              top_panel->Height() + list.cy + bottom_panel->Height() + frame_h};
}

// --- the picture and its layer ---

void TLayerCtrl1Object::SetPicture(CPicture* p) {
  // A picture that isn't a Pic counts as none.
  Pic* shown = dynamic_cast<Pic*>(p);
  // Setting the same picture again must not add the listener a second time.
  if (shown == picture) return;
  if (picture) picture->remove_listener(&picture_listener);
  picture = shown;
  if (picture) picture->add_listener(&picture_listener);
  RefreshFromLayer(CurrentLayer());
}

Layer* TLayerCtrl1Object::CurrentLayer() const { return picture ? picture->get_current_layer() : nullptr; }

void TLayerCtrl1Object::RefreshFromLayer(Layer* layer) {
  if (!alive()) return;
  set_control_enabled(lock_alpha_box, layer != nullptr);
  set_control_enabled(blend_list, layer != nullptr);
  set_control_enabled(group_box, layer != nullptr);
  // Without a layer the controls are disabled but keep their last values.
  if (!layer) return;
  lock_alpha_box->SetChecked(layer->preserve_transparency != 0);
  opacity_slider->SetValue(layer->opacity);
  blend_list->SelectText(layer_blend_caption(layer, true));
  group_box->SetChecked(layer->group_prev != 0);
}

void TLayerCtrl1Object::LayerChanged(Layer* layer, int code) {
  // Notices about other layers are ignored, since the controls show the current layer alone.
  if (!alive() || !layer || layer != CurrentLayer()) return;
  switch (code) {
    case layer_change_opacity: opacity_slider->SetValue(layer->opacity); break;
    case layer_change_blend_mode: blend_list->SelectText(layer_blend_caption(layer, false)); break;
    case layer_change_clipping: group_box->SetChecked(layer->group_prev != 0); break;
    case layer_change_preserve_transparency: lock_alpha_box->SetChecked(layer->preserve_transparency != 0); break;
    default: break;
  }
}

// --- settings ---

void TLayerCtrl1Object::SaveConfig(c_config_file* store) {
  const std::string key = sgui::layer_thumbnail_size_key(config_prefix);
  // The size in use lives in the layout settings; saving copies it to the given store, and loading
  // copies it back. A missing key reads as 40 in both directions.
  config_set_int(store, key, config_get_int(get_layout_config_file(), key, 40));
}

void TLayerCtrl1Object::LoadConfig(c_config_file* store) {
  const std::string key = sgui::layer_thumbnail_size_key(config_prefix);
  config_set_int(get_layout_config_file(), key, config_get_int(store, key, 40));
  // Laid out again only after the loaded size has been written to the layout settings.
  if (alive() && layer_list) layer_list->LayoutRows();
}

// --- input ---

void TLayerCtrl1Object::OpacityChanged() {
  if (!picture || !CurrentLayer()) return;
  apply_layer_opacity(picture, int(opacity_slider->GetValue()));
}

void TLayerCtrl1Object::LockAlphaChanged() {
  if (picture) apply_layer_preserve_transparency(picture, lock_alpha_box->GetChecked());
}

void TLayerCtrl1Object::GroupChanged() {
  if (picture) apply_layer_group_prev(picture, group_box->GetChecked());
}

void TLayerCtrl1Object::AddBlendItem(const std::string& caption) {
  // Automatic hotkeys would put an ampersand into the captions, and BlendItemClicked passes the
  // caption on as the blend mode's name.
  blend_list->popup_menu->AutoHotkeys = maManual;
  TMenuItem* item = blend_list->AddItem(caption, 0);
  item->OnClick = [this](TObject* sender) { BlendItemClicked(sender); };
  item->SetChecked(caption == blend_list->selected_caption);
  // Remembered under either language's caption, so that BlendMenuPopup can show or hide it.
  if (caption == "通過" || caption == "pass") pass_item = item;
}

void TLayerCtrl1Object::BlendItemClicked(TObject* sender) {
  auto* item = dynamic_cast<TMenuItem*>(sender);
  if (!picture || !item || !alive()) return;
  const std::string caption = item->Caption();
  apply_layer_blend(picture, caption);
  // Applying the blend runs code outside this object, so the controls are tested again before they
  // are used.
  if (!alive()) return;
  blend_list->SelectText(caption);
  // Compared by item and not by caption, so just the clicked entry ends up checked.
  for (TMenuItem* entry : blend_list->items) entry->SetChecked(entry == item);
}

void TLayerCtrl1Object::BlendMenuPopup(TObject* sender) {
  if (!alive() || sender != blend_list->popup_menu) return;
  // The pass entry shows for folders only. With no current layer it keeps the visibility it had.
  if (Layer* layer = CurrentLayer(); layer && pass_item) pass_item->SetVisible(layer->is_folder());
}

void TLayerCtrl1Object::LayerMenuPopup() {
  TMenuItem* entries[7] = {new_layer_item,      new_vector_layer_item, duplicate_layer_item, duplicate_folder_item,
                           duplicate_folder_visible_item, delete_layer_item, merge_down_item};
  enable_layer_menu_entries(picture, entries);
  // These three are set after the shared helper has run, so the states given here are the ones
  // that stand.
  duplicate_layer_item->SetEnabled(picture != nullptr);
  duplicate_folder_item->SetEnabled(is_command_enabled(cmd::layer_duplicate_folder));
  duplicate_folder_visible_item->SetEnabled(is_command_enabled(cmd::layer_duplicate_folder_visible));
}

void TLayerCtrl1Object::OptionClicked() {
  int result;
  {
    // The inner block destroys the dialog first and then the modal guard, both before the rows are
    // laid out or the window changes size.
    c_modal_topmost modal;
    sgui::c_layer_pal_option_form dialog;
    result = dialog.run(config_prefix);
  }
  // The panel may have gone while the dialog was open, so alive() is tested after it. A result
  // other than 1 leaves the layout as it is.
  if (result != 1 || !alive() || !layer_list) return;
  layer_list->LayoutRows();
  // The layer window grows to rows of the new thumbnail size; in a tab the
  // panel leaves its window alone.
  if (auto* form = dynamic_cast<TToolForm*>(panel->Parent())) form->HoldToContent(false);
}

void TLayerCtrl1Object::UpdateState() {
  if (!alive()) return;
  const bool has = picture != nullptr;
  // These need only a picture; the buttons below follow the state of their own commands, which can
  // be disabled while a picture is open.
  for (TControl* c : {static_cast<TControl*>(menu_button), static_cast<TControl*>(blend_list),
                      static_cast<TControl*>(opacity_slider), static_cast<TControl*>(lock_alpha_box),
                      static_cast<TControl*>(group_box), static_cast<TControl*>(new_layer_button)})
    set_control_enabled(c, has);
  set_control_enabled(delete_layer_button, is_command_enabled(cmd::layer_delete));
  set_control_enabled(new_folder_button, is_command_enabled(cmd::layer_new_folder));
  set_control_enabled(move_up_button, is_command_enabled(cmd::layer_move_up));
  set_control_enabled(move_down_button, is_command_enabled(cmd::layer_move_down));
}

}  // namespace paint
