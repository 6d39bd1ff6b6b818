/*
 * Turns presses on the layer panel's small controls into program commands, a stored thumbnail size
 * and blend-mode changes. The popups are built ahead and kept, so a press has just to refresh what
 * may have changed and show them at a screen position. The blend rows hold no layer of their own:
 * they read it from their owner, so set_layer can switch layers without rebuilding the lists. The
 * rows ask the program for the current mode as they draw, and set_layer must have built a list
 * before a press can open one.
 */
#include "plugin/panels/layer_cmd_controls.h"

#include <cstring>

#include "plugin/graphics/l_graphics.h"
#include "plugin/host_functions.h"
#include "plugin/toolkit/l_layouts.h"
#include "plugin/toolkit/popup_manager.h"

namespace kvplus {

// The bytes are packed by hand, so the key does not depend on the machine's byte order: "pass"
// gives 0x73736170. Going through uint8_t keeps a character above 0x7F from spreading its sign
// into the higher bytes.
int blend_key(const char* four) {
  return int(uint32_t(uint8_t(four[0])) | uint32_t(uint8_t(four[1])) << 8 | uint32_t(uint8_t(four[2])) << 16 |
             uint32_t(uint8_t(four[3])) << 24);
}

LayerCmdCtrl::LayerCmdCtrl() {
  width = 100;
  height = 20;
  // The raw pointer handed back owns nothing; it relies on the button staying among this control's
  // children.
  auto make = [this](int command) {
    auto b = make_control<CmdBitmapButton>(command);
    append_child(*this, b);
    return b.get();
  };
  new_layer = make(0x501);
  delete_layer = make(0x503);
  new_folder = make(0x539);
  move_up = make(0x553);
  move_down = make(0x554);
}

void LayerCmdCtrl::layout(LLayoutContext*) {
  // Works from the right edge leftwards, taking off the width of the button about to be placed
  // plus its gap, so the order of the steps matters. With a width of 200 and buttons 20 wide, the
  // positions are 175, 150, 120, 90 and 65.
  float x = width - delete_layer->width - 5;
  delete_layer->set_position(x, 0);
  x -= new_layer->width + 5;
  new_layer->set_position(x, 0);
  x -= new_folder->width + 10;
  new_folder->set_position(x, 0);
  x -= move_down->width + 10;
  move_down->set_position(x, 0);
  x -= move_up->width + 5;
  move_up->set_position(x, 0);
}

int configured_thumbnail_size() {
  const int n = host_get_config_int(thumbnail_size_key, 40);
  // A stored 10 becomes 20 and a stored 500 becomes 200, so a hand-edited setting cannot upset the
  // layout.
  return n < 20 ? 20 : n > 200 ? 200 : n;
}

LayerPopupButton::LayerPopupButton() : LButton(">") {
  width = 20;
  height = 20;
  popup = make_control<LContainer>();
  const struct {
    int command;
    const char* caption;
  } items[] = {{0x501, "新規レイヤー"},
               {0x507, "新規ベクタレイヤー"},
               {0x502, "レイヤーを複製"},
               {0x517, "フォルダを複製"},
               {0x518, "フォルダを複製(表示レイヤーのみ)"},
               {0x503, "レイヤーを削除"},
               {0x504, "下のレイヤーと結合"}};
  for (const auto& item : items) {
    auto b = make_control<CmdButton>(item.command);
    b->caption = item.caption;
    b->frame_colour = b->fill_colour = {0, 0, 0, 0};  // flat rows: hover tint and press colour only
    append_child(*popup, b);
  }
  size_slider = make_control<LSlider>();
  size_slider->minimum = 20;
  size_slider->value = 20;
  size_slider->invalidate();
  size_slider->maximum = 200;
  size_slider->value = 200;
  size_slider->invalidate();
  size_slider->caption = "サムネイルサイズ";
  auto store = [](LSlider* s) {
    // The size is kept in whole steps: a drag to 57.8 is cut to 57, and the slider is set back to
    // 57 so that it shows what is stored.
    const int v = int(s->value);
    if (v != s->value) {
      s->value = v;
      s->invalidate();
    }
    host_set_config_int(thumbnail_size_key, v);
  };
  size_slider->on_change = store;
  size_slider->on_drag = store;
  append_child(*popup, size_slider);

  on_press = [this](LMouseEvent* e) {
    // The setting is read again at each press, as the slider may still hold its first value of 200
    // or one that is out of date.
    const int n = configured_thumbnail_size();
    if (size_slider->value != n) {
      size_slider->value = n;
      size_slider->invalidate();
    }
    const LPoint at = screen_position();
    // The event's position is relative to the button, so adding the button's screen position opens
    // the popup at the pointer.
    show_popup(popup, at.x + e->x, at.y + e->y, 200, 200);
  };
}

LayerBlendModeList::BlendModeCtrl::BlendModeCtrl(LayerBlendModeList* owner, std::string name, int key)
    : owner(owner), name(std::move(name)), key(key) {
  width = 100;
  height = 20;
}

void LayerBlendModeList::BlendModeCtrl::left_button_down(LMouseEvent*) {
  // The layer is taken from the owner at the time of the press, which is what lets one list serve
  // one layer after another.
  host_set_layer_param(owner->layer, kv_layer_change_blend_mode, key);
  hide_popups();
}

void LayerBlendModeList::BlendModeCtrl::draw(LGraphics* g) {
  // The tints are translucent and laid one over the other, so the current mode's row shows both
  // while hovered; the text comes last to stay readable.
  if (host_get_layer_param(owner->layer, kv_layer_change_blend_mode, -1) == key)
    g->fill_rect({0, 0, width, height}, {0, 1, 0, 0.15f});
  if (enabled && is_hover()) g->fill_rect({0, 0, width, height}, {0, 0, 1, 0.2f});
  g->draw_text(0, name, {4, 0, width - 4, height}, {0, 0, 0, 1});
}

void LayerBlendModeList::set_layer(int id) {
  layer = id;
  invalidate();
  const int pic = host_get_layer_pic_id(id);
  const int format = host_get_pixel_format(pic, 1);
  // Layers of the same format share the lists. As pixel_format starts at 0, a format of 0 also
  // returns here and leaves the lists null, which left_button_down checks for.
  if (format == pixel_format) return;
  pixel_format = format;
  layer_list = make_control<LContainer>();
  folder_list = make_control<LContainer>();
  // Added ahead of the loop so that it heads the folder list; plain layers do not get this entry.
  append_child(*folder_list, make_control<BlendModeCtrl>(this, "通過", blend_key("pass")));
  mode_count = host_get_blend_mode_count(format, 1);
  for (int i = 0; i < mode_count; ++i) {
    const int key = host_get_blend_mode_key(format, i, 0);
    add_mode(get_blend_mode_name(format, key), key);
  }
}

void LayerBlendModeList::add_mode(const std::string& name, int key) {
  // Each list gets a row control of its own, since both lists are kept at the same time.
  if (layer_list) append_child(*layer_list, make_control<BlendModeCtrl>(this, name, key));
  if (folder_list) append_child(*folder_list, make_control<BlendModeCtrl>(this, name, key));
}

void LayerBlendModeList::left_button_down(LMouseEvent*) {
  if (!host_is_layer_id_valid(layer)) return;
  plugin_layer_info info{};
  const bool folder = host_get_layer_info(layer, &info) && (info.folder_state == 1 || info.folder_state == 2);
  const std::shared_ptr<LContainer>& list = folder ? folder_list : layer_list;
  if (!list) return;
  const LPoint at = screen_position();
  // The height allows 20 plus the spacing for each mode and 10 over: 10 modes at a spacing of 3
  // give 240.
  show_popup(list, at.x, at.y + height, width, float(mode_count) * (list->spacing() + 20) + 10);
}

}  // namespace kvplus
