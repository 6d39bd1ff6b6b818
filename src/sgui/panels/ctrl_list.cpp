/*
 * Keeps the entries of a panel group and makes or destroys their controls as visibility changes.
 * Entry and group each have their own flag: the group's methods walk its entries, and
 * CreateControl itself turns hidden entries away. A new control comes from the factory and becomes
 * a child of the group's panel, while its position is left to the panel's UpdateLayout.
 */
#include "sgui/panels/ctrl_list.h"

#include "picture/ports/mode_flags.h"
#include "platform/gui/vcl/controls.h"
#include "sgui/delete_later.h"
#include "sgui/panels/ctrl_factory.h"
#include "sgui/panels/kv_panel.h"

namespace paint {

namespace {

struct caption_row {
  int id;
  const char* english;
  const char* japanese;
};

constexpr caption_row kCaptions[] = {
    {2561, "correct1", "補正1"},
    {2562, "correct2", "補正2"},
    {2570, "texture1", "テクスチャ1"},
    {2571, "blend mode/type", "合成モード・種類"},
    {2572, "min size/min opacity", "最小サイズ・最小濃度"},
    {2573, "aa / interpolate", "aa 曲線補間"},
    {2574, "spray / brush circle", "スプレー ブラシ円"},
    {2575, "brush bitmap", "ブラシビットマップ"},
    {2576, "texture bitmap", "テクスチャビットマップ"},
    {2577, "texture effect", "テクスチャ効果"},
    {2580, "brush sample", "ブラシサンプル"},
    {2581, "brush text", "ブラシテキスト"},
    {3841, "HSV control", "HSVコントロール"},
    {3842, "color list", "カラーリスト"},
    {3843, "HSV slider", "HSV スライダー"},
    {3844, "RGB slider", "RGB スライダー"},
    {3845, "swatch", "パレット"},
    {4097, "layer list", "レイヤーリスト"},
    {4098, "layer controls 1", "レイヤーコントロール 1"},
    {4099, "layer controls 2", "レイヤーコントロール 2"},
    {4353, "navigator", "ナビゲータ"},
    {4354, "zoom", "ズーム"},
    {4355, "rotate", "回転"},
    {7681, "fold", "折りたたみ"},
    {7682, "brush set", "ブラシセット"},
    {7683, "color", "色"},
    {7684, "brush", "ブラシ"},
    {7685, "tool box", "ツールボックス"},
    {7686, "tool option", "ツールオプション"},
};

}  // namespace

std::string get_ctrl_caption(int id) {
  // Without a maker a parameter id drops through to the "@" text, so 2050 gives "@2050"; the table
  // is not searched for it.
  if (id >= 2048 && id <= 2302) {
    if (c_panel_ctrl_maker* maker = get_panel_ctrl_maker()) return maker->brush_param_label(id - 2048);
  } else {
    const bool english = ui_language_english();
    for (const caption_row& r : kCaptions)
      if (r.id == id) return english ? r.english : r.japanese;
  }
  std::string text = "@";
  text += std::to_string(id);
  return text;
}

void c_ctrl_info::CreateControl() {
  // The test for an existing control lets callers repeat the call freely; a second control would
  // overwrite the only pointer this entry has to the first.
  if (!visible || control) return;
  control = create_panel_control(*this);
  if (control && group && group->panel) control->SetParent(group->panel);
}

void c_ctrl_info::DestroyControl() {
  if (!control) return;
  TControl* c = control;
  // Cleared before the control leaves its parent, so code that comes back to this entry meanwhile
  // finds no control to lay out or destroy again.
  control = nullptr;
  c->SetParent(nullptr);
  delete_control_later(c);
}

void c_ctrl_info::SetVisible(bool value) {
  if (visible == value) return;
  visible = value;
  if (value)
    CreateControl();
  else
    DestroyControl();
}

c_ctrl_list::~c_ctrl_list() {
  for (c_ctrl_info* e : entries) delete e;
}

c_ctrl_info* c_ctrl_list::Add(int id, int margins) {
  auto* e = new c_ctrl_info(id, this);
  e->left_margin = e->top_margin = e->right_margin = e->bottom_margin = margins;
  entries.push_back(e);
  return e;
}

void c_ctrl_list::UpdateControls(int level) {
  for (c_ctrl_info* e : entries) {
    // A hidden group loses its controls whatever their level; the level only limits which ones are
    // made.
    if (!visible)
      e->DestroyControl();
    else if (e->level >= level && !e->control)
      e->CreateControl();
  }
}

void c_ctrl_list::SetVisible(bool value) {
  if (visible == value) return;
  visible = value;
  for (c_ctrl_info* e : entries) {
    if (value)
      e->CreateControl();
    else
      e->DestroyControl();
  }
}

}  // namespace paint
