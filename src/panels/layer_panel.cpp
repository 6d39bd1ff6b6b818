/*
 * Connects the layer widgets to the current layer of the active picture, which it finds through
 * the sgui host. Values travel in a loop: a widget's IdleUpdate copies the layer's value into the
 * widget, and its Changed or ValueChanged hands the widget's value to an apply function that edits
 * the layer. The free functions take the picture as a parameter, so a panel that holds its own
 * picture can share them. The two row classes at the end create the widgets and place them for a
 * given width.
 */
#include "panels/layer_panel.h"

#include "base/ids/cmd_ids.h"
#include "base/services.h"
#include "commands/execute_command.h"
#include "panels/panel_terms.h"
#include "picture/blend_funcs.h"
#include "picture/blend_mode_names.h"
#include "picture/layer.h"
#include "picture/layer_edit.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "picture/edits/pic_set_cmd.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "sgui/sgui_host.h"

namespace paint {

using namespace panel_terms;

// The cast gives null when the host's active picture is not a Pic, so callers need one null test
// for that case, for a missing host and for no active picture.
Pic* layer_panel_picture() {
  c_sgui_host* h = get_sgui_host();
  return h ? dynamic_cast<Pic*>(h->active_picture()) : nullptr;
}

Layer* layer_panel_layer() {
  Pic* p = layer_panel_picture();
  return p ? p->get_current_layer() : nullptr;
}

// The list depends on the display language, while the filter compares plug-in names with the
// Japanese ones in either language. A plug-in named 乗算 is therefore left out even where the list
// shows "multi".
std::vector<std::string> layer_blend_entry_names() {
  std::vector<std::string> names;
  const char* builtin[][2] = {{"pass", "通過"}, {"normal", "通常"},     {"multi", "乗算"},
                              {"screen", "スクリーン"}, {"add", "加算"}, {"color", "カラー"}};
  for (auto& n : builtin) names.push_back(text(n[0], n[1]));
  c_services* s = get_services();
  // Without the services or the registered blend functions, the list is just the six built-in
  // entries.
  if (c_blend_funcs* funcs = s ? s->find<c_blend_funcs>() : nullptr)
    for (const auto& f : funcs->records)
      if (f->name != "通常" && f->name != "乗算" && f->name != "スクリーン" && f->name != "加算")
        names.push_back(f->name);
  return names;
}

std::string layer_pass_caption() { return text("pass", "通過"); }

// Pass-through wins over the blend key. With with_pass false, a pass-through layer shows the name
// of the blend it has stored.
std::string layer_blend_caption(const Layer* layer, bool with_pass) {
  if (with_pass && layer->pass_through) return layer_pass_caption();
  return blend_mode_name(layer->blend_key, layer->blend_func);
}

void apply_layer_blend(Pic* p, const std::string& caption) {
  if (!p) return;
  // The mark is a named local so that it lasts until the function returns. As an unnamed temporary
  // it would end before the edit on the last line ran. The other apply functions rely on the same
  // thing.
  c_pic_set_cmd mark(p, cmd::layer_set_blend);
  const uint32_t key = blend_mode_from_name(caption);
  // Built-in names take no plug-in record, even one of the same name.
  c_blend_func_data* func = key == blend_keys::qass ? find_blend_func_by_name(caption) : nullptr;
  c_layer_edit(p).set_blend_mode(p->get_current_layer(), key, func);
}

// The opacity is handed on as given, without a clamp here. The slider in this file is set up for 0
// to 255.
void apply_layer_opacity(Pic* p, int opacity) {
  if (!p) return;
  c_pic_set_cmd mark(p, cmd::layer_set_opacity);
  c_layer_edit(p).set_opacity(p->get_current_layer(), opacity);
}

void apply_layer_preserve_transparency(Pic* p, bool on) {
  if (!p) return;
  c_pic_set_cmd mark(p, cmd::layer_set_preserve_transparency);
  c_layer_edit(p).set_preserve_transparency(p->get_current_layer(), on ? 1 : 0);
}

void apply_layer_group_prev(Pic* p, bool on) {
  if (!p) return;
  c_pic_set_cmd mark(p, cmd::layer_set_clip);
  c_layer_edit(p).set_group_prev(p->get_current_layer(), on ? 1 : 0);
}

// The index in the entries table becomes the index in items, and callers rely on it: 0 and 1 are
// the new-layer entries, 5 is delete and 6 is merge down. Reordering the table means changing
// enable_layer_menu_entries and TLayerPopupButton::UpdateItems as well.
void add_layer_menu_entries(TPopupMenu* menu, TMenuItem* items[7], bool closed_caption) {
  struct entry {
    const char *en, *ja;
    int command;
  };
  const entry entries[7] = {{"new layer", "新規ﾚｲﾔｰ", cmd::layer_new},
                            {"new vector layer", "新規ﾍﾞｸﾀﾚｲﾔｰ(test)", cmd::layer_new_vector},
                            {"duplicate layer", "ﾚｲﾔｰを複製", cmd::layer_duplicate},
                            {"duplicate folder", "フォルダを複製", cmd::layer_duplicate_folder},
                            {closed_caption ? "duplicate folder(visible layer only)"
                                            : "duplicate folder(visible layer only",
                             "フォルダを複製(表示ﾚｲﾔｰのみ)", cmd::layer_duplicate_folder_visible},
                            {"delete layer", "ﾚｲﾔｰを削除", cmd::layer_delete},
                            {"merge down", "下のﾚｲﾔｰと結合", cmd::layer_merge_down}};
  for (int i = 0; i < 7; ++i) {
    auto* item = new TMenuItem(menu);
    item->SetCaption(text(entries[i].en, entries[i].ja));
    // The number is copied so that the click handler holds its own value; the entries table is
    // gone once this function returns.
    const int command = entries[i].command;
    item->OnClick = [command](TObject*) { execute_command(command); };
    menu->Items()->Add(item);
    items[i] = item;
  }
}

// Entries 1 to 4 are left as they are, so a caller that wants the vector layer entry to follow the
// picture sets it itself. The test of p comes first in each condition so that no layer edit is
// made on a null picture.
void enable_layer_menu_entries(Pic* p, TMenuItem* items[7]) {
  Layer* layer = p ? p->get_current_layer() : nullptr;
  items[0]->SetEnabled(p != nullptr);
  items[5]->SetEnabled(p && c_layer_edit(p).can_delete(layer));
  items[6]->SetEnabled(p && c_layer_edit(p).can_merge_down(layer));
}

// --- blend-mode list ---

TLayerBlendModeList::TLayerBlendModeList(TComponent* owner) : TMenuList(owner) {
  selected_caption = text("normal", "通常");
  for (const std::string& name : layer_blend_entry_names()) {
    TMenuItem* item = AddItem(name, 0);
    // Both names are compared because text() yields one or the other by language.
    if (name == "通過" || name == "pass") pass_item = item;
  }
  popup_menu->AutoHotkeys = maAutomatic;
  SetHeight(18);
  add_idle_control(this);
}

// Pairs with the registration in the constructor; otherwise the idle list would keep a pointer to
// a destroyed control.
TLayerBlendModeList::~TLayerBlendModeList() { remove_idle_control(this); }

// Without a layer the list is disabled but keeps its last caption. The caption is compared first
// so that an unchanged layer does not cause a new selection on each idle step.
void TLayerBlendModeList::IdleUpdate() {
  Layer* layer = layer_panel_layer();
  set_control_enabled(this, layer != nullptr);
  if (!layer) return;
  const std::string name = layer_blend_caption(layer, true);
  if (name != selected_caption) SelectText(name);
}

void TLayerBlendModeList::DropDown() {
  Layer* layer = layer_panel_layer();
  if (pass_item) pass_item->SetVisible(layer && layer->is_folder());
}

// Without a picture this returns before the check marks are touched, so they stay on the earlier
// entry.
void TLayerBlendModeList::Changed() {
  Pic* p = layer_panel_picture();
  if (!p) return;
  apply_layer_blend(p, selected_caption);
  for (TMenuItem* item : items) item->SetChecked(item->Caption() == selected_caption);
}

// --- opacity slider ---

TLayerOpacitySlider::TLayerOpacitySlider(TComponent* owner) : TKVSlider(owner) {
  SetCaption(text("opacity", "不透明度"));
  SetRange(0, 255);
  SetValue(255);
  add_idle_graphic_control(this);
}

TLayerOpacitySlider::~TLayerOpacitySlider() { remove_idle_graphic_control(this); }

// Enabling follows the picture, not the layer: with a picture but no current layer the slider
// stays enabled and keeps its value.
void TLayerOpacitySlider::IdleUpdate() {
  Pic* p = layer_panel_picture();
  set_control_enabled(this, p != nullptr);
  Layer* layer = p ? p->get_current_layer() : nullptr;
  if (layer && layer->opacity != value) SetValue(layer->opacity);
}

// apply_layer_opacity tests just the picture, so the layer is tested here before an edit begins.
void TLayerOpacitySlider::ValueChanged() {
  Pic* p = layer_panel_picture();
  Layer* layer = p ? p->get_current_layer() : nullptr;
  if (!layer) return;
  apply_layer_opacity(p, int(value));
}

// --- the two check boxes ---

TPreserveTransparencyCheckBox::TPreserveTransparencyCheckBox(TComponent* owner) : TKVCheckBox(owner) {
  SetCaption(text("lock alpha", "透明保護"));
  add_idle_graphic_control(this);
}

TPreserveTransparencyCheckBox::~TPreserveTransparencyCheckBox() { remove_idle_graphic_control(this); }

void TPreserveTransparencyCheckBox::IdleUpdate() {
  Pic* p = layer_panel_picture();
  set_control_enabled(this, p != nullptr);
  Layer* layer = p ? p->get_current_layer() : nullptr;
  // The layer keeps the flag as a number, so it is turned into a bool before the comparison. A
  // stored 2 would otherwise differ from a checked box on each idle step and set it again each
  // time.
  if (layer && bool(layer->preserve_transparency) != checked) SetChecked(layer->preserve_transparency != 0);
}

// Needs no test of its own, since the apply function does nothing for a null picture.
void TPreserveTransparencyCheckBox::Changed() {
  apply_layer_preserve_transparency(layer_panel_picture(), checked);
}

TGroupPrevCheckBox::TGroupPrevCheckBox(TComponent* owner) : TKVCheckBox(owner) {
  SetCaption(text("group", "ｸﾞﾙｰﾌﾟ化"));
  add_idle_graphic_control(this);
}

TGroupPrevCheckBox::~TGroupPrevCheckBox() { remove_idle_graphic_control(this); }

void TGroupPrevCheckBox::IdleUpdate() {
  Pic* p = layer_panel_picture();
  set_control_enabled(this, p != nullptr);
  Layer* layer = p ? p->get_current_layer() : nullptr;
  if (layer && bool(layer->group_prev) != checked) SetChecked(layer->group_prev != 0);
}

void TGroupPrevCheckBox::Changed() {
  apply_layer_group_prev(layer_panel_picture(), checked);
}

// --- popup button ---

TLayerPopupButton::TLayerPopupButton(TComponent* owner) : TPopupButton(owner) {
  // The menu gets no owner component, which leaves the unique_ptr as its one owner and avoids a
  // second delete.
  menu = std::make_unique<TPopupMenu>(nullptr);
  popup_menu = menu.get();
  add_layer_menu_entries(popup_menu, items);
  // The separator follows the seven commands and is not stored in items, so the indexes stay
  // valid.
  auto* separator = new TMenuItem(popup_menu);
  separator->SetCaption("-");
  popup_menu->Items()->Add(separator);
  add_idle_control(this);
}

TLayerPopupButton::~TLayerPopupButton() { remove_idle_control(this); }

void TLayerPopupButton::UpdateItems() {
  Pic* p = layer_panel_picture();
  enable_layer_menu_entries(p, items);
  // The shared function leaves this entry alone, so it is set here.
  items[1]->SetEnabled(p != nullptr);
}

void TLayerPopupButton::LButtonDown(int x, int y, int keys) {
  // IdleUpdate refreshes the button but not its entries, so they are brought up to date before the
  // base class handles the press.
  UpdateItems();
  TPopupButton::LButtonDown(x, y, keys);
}

void TLayerPopupButton::IdleUpdate() { set_control_enabled(this, layer_panel_picture() != nullptr); }

// --- the rows ---

TLayerPanel1::TLayerPanel1(TComponent* owner) : TWinControl2(owner) {
  blend = new TLayerBlendModeList(this);
  popup = new TLayerPopupButton(this);
  opacity = new TLayerOpacitySlider(this);
  opacity->SetHeight(20);
  preserve = new TPreserveTransparencyCheckBox(this);
  clip = new TGroupPrevCheckBox(this);
  for (TControl* c : std::initializer_list<TControl*>{blend, popup, opacity, preserve, clip}) c->SetParent(this);
  SetHeight(20);
}

// Stacks three rows and sets the panel's own height from them. With W 200, a list height of 18 and
// a slider height of 20, the list is 176 wide with the popup button at 180, the slider sits at y
// 23, and the check boxes at y 45 start at x 4 and 100. The panel becomes 65 high.
void TLayerPanel1::SetLayoutWidth(int W) {
  const int h1 = blend->Height(), h2 = opacity->Height();
  set_control_bounds(blend, 2, 3, W - 24, h1);
  set_control_bounds(popup, W - 20, 4, 16, 16);
  set_control_bounds(opacity, 2, h1 + 5, W - 4, h2);
  const int y = h1 + 5 + h2 + 2, half = (W - 4) / 2;
  set_control_bounds(preserve, 4, y, half, 18);
  set_control_bounds(clip, half + 2, y, half, 18);
  SetBounds(Left(), Top(), W, y + 20);
}

TLayerPanel2::TLayerPanel2(TComponent* owner) : TWinControl2(owner) {
  // The order here fixes the button indexes, and SetLayoutWidth lists its positions in the same
  // order.
  const std::pair<const char*, int> specs[5] = {{"new_folder.bmp", cmd::layer_new_folder},
                                                {"new_layer.bmp", cmd::layer_new},
                                                {"del_layer.bmp", cmd::layer_delete},
                                                {"layer_move_up.png", cmd::layer_move_up},
                                                {"layer_move_down.png", cmd::layer_move_down}};
  for (int i = 0; i < 5; ++i) {
    buttons[i] = new TCommandButton(this);
    buttons[i]->SetParent(this);
    buttons[i]->command = specs[i].second;
    buttons[i]->LoadIcon(specs[i].first);
  }
}

void TLayerPanel2::SetLayoutWidth(int W) {
  // Positions count from the right edge and do not follow the index order. With W 200 they are
  // 130, 158, 178, 82 and 102, so from left to right come move up, move down, new folder, new
  // layer and delete.
  const int x[5] = {W - 70, W - 42, W - 22, W - 118, W - 98};
  for (int i = 0; i < 5; ++i) set_control_bounds(buttons[i], x[i], 2, 18, 18);
  SetBounds(Left(), Top(), W, 22);
}

}  // namespace paint
