/*
 * Binds small controls to one layer attribute each, with the program as the keeper of the real
 * state. A click or drag is written through host_set_layer_param, and a control refreshes when a
 * change record comes back that names both its layer and its attribute. The slider and the check
 * box also store the value they show; their reload compares it with the program's and redraws only
 * on a difference. Following the current layer means replacing the layer id and reading again.
 */
#include "plugin/panels/active_layer_controls.h"

#include "plugin/graphics/l_graphics.h"
#include "plugin/host_functions.h"

namespace kvplus {

bool change_has(const LayerChange& c, int bit) {
  switch (bit) {
    case kv_layer_change_visible: return c.visible;
    case kv_layer_change_opacity: return c.opacity;
    case kv_layer_change_blend_mode: return c.blend_mode;
    case kv_layer_change_clipping: return c.group_prev;
    case kv_layer_change_name: return c.name;
    case kv_layer_change_preserve_transparency: return c.preserve_alpha;
    case kv_layer_change_folder_state: return c.folder_state;
    default: return false;
  }
}

namespace {

// False when the program cannot answer for the layer.
bool is_visible(int layer) {
  plugin_layer_info info{};
  return host_get_layer_info(layer, &info) && info.visible;
}

}  // namespace

// --- visibility -------------------------------------------------------------------

void LayerVisibleButton::left_button_down(LMouseEvent*) {
  // The new state is worked out from the program's present answer, not from the icon last drawn. A
  // layer the program cannot answer for counts as hidden, so 1 is sent.
  host_set_layer_param(layer, kv_layer_change_visible, is_visible(layer) ? 0 : 1);
}

void LayerVisibleButton::draw(LGraphics* g) {
  const std::shared_ptr<LBitmap>& icon = is_visible(layer) ? visible_icon : hidden_icon;
  if (!icon) return;
  const LSize s = icon->size();
  // Centred vertically only: an icon 16 high in a control 20 high starts at y = 2, always at the
  // left edge.
  g->draw_bitmap(1, icon, {0, (height - s.height) / 2, s.width, s.height});
}

void LayerVisibleButton::create_device_resources(LGraphics* g) {
  // Each icon is loaded only while its pointer is empty; release_device_resources empties both, so
  // the next call loads them anew.
  if (!hidden_icon) hidden_icon = g->load_bitmap(get_app_folder() + "/icon/layer_visible0.png");
  if (!visible_icon) visible_icon = g->load_bitmap(get_app_folder() + "/icon/layer_visible1.png");
}

void LayerVisibleButton::release_device_resources() {
  hidden_icon.reset();
  visible_icon.reset();
}

void LayerVisibleButton::on_layer_changed(const LayerChange* c) {
  if (c->layer == layer && c->visible) invalidate();
}

// --- opacity ----------------------------------------------------------------------

LayerOpacitySlider::LayerOpacitySlider(int id) : layer(id) {
  minimum = 0;
  maximum = 255;
  display_scale = 100;
  show_scaled = 1;
  // The layer's opacity from the start; 0 without a layer, not the slider's
  // own default.
  reload();
}

void LayerOpacitySlider::value_changed() {
  // The cast drops the fraction: a drag to 127.8 sends 127, and the reload below then moves the
  // slider to whatever the program holds.
  host_set_layer_param(layer, kv_layer_change_opacity, int(value));
  // The program keeps whole values and reports none when the value stays:
  // show what it kept, not the fraction under the pointer.
  reload();
}

void LayerOpacitySlider::reload() {
  const double v = host_get_layer_param(layer, kv_layer_change_opacity, 0);
  if (v != value) {
    value = v;
    invalidate();
  }
}

void LayerOpacitySlider::on_layer_changed(const LayerChange* c) {
  if (c->layer == layer && c->opacity) reload();
}

ActiveLayerOpacitySlider::ActiveLayerOpacitySlider() { caption = "不透明度"; }

// --- parameter check box ----------------------------------------------------------

void LayerParamCheck::toggled() { host_set_layer_param(layer, bit, is_checked ? 1 : 0); }

void LayerParamCheck::reload() {
  // Reduced to 0 or 1 before the comparison, so a parameter of 2 on a checked box is no change and
  // causes no redraw.
  const unsigned char c = host_get_layer_param(layer, bit, 0) != 0;
  if (c != is_checked) {
    is_checked = c;
    invalidate();
  }
}

void LayerParamCheck::on_layer_changed(const LayerChange* c) {
  if (c->layer == layer && change_has(*c, bit)) reload();
}

// Only the bit is passed on, so the layer starts as -1 and stays so unless the base constructor
// finds an active picture.
ActiveLayerParamCheck::ActiveLayerParamCheck(int b) : FollowsCurrentLayer(b) {
  caption = b == kv_layer_change_preserve_transparency ? "透明保護"
            : b == kv_layer_change_clipping ? "ｸﾞﾙｰﾌﾟ化" : "";
}

// --- blend mode -------------------------------------------------------------------

void ActiveLayerBlendModeList::draw(LGraphics* g) {
  // Without a valid layer not even the frame is drawn.
  if (!host_is_layer_id_valid(layer)) return;
  g->fill_rect({0, 0, width, height}, {1, 1, 1, 0.2f});
  g->draw_rect({0, 0, width, height}, {0, 0, 0, 0.2f});
  // The name is looked up by the picture's pixel format as well as the key, so the picture of the
  // layer has to be found first.
  const int format = host_get_pixel_format(host_get_layer_pic_id(layer), 1);
  const int key = host_get_layer_param(layer, kv_layer_change_blend_mode, -1);
  g->draw_text(0, get_blend_mode_name(format, key), {4, 0, width - 4, height}, {0, 0, 0, 1});
}

ActiveLayerBlendModeList::ActiveLayerBlendModeList() {
  const int active = host_get_state(5, 0);
  // Named with its class because a virtual call made in a constructor does not reach a more
  // derived override.
  if (host_is_pic_id_valid(active)) ActiveLayerBlendModeList::on_active_pic_changed(active);
}

void ActiveLayerBlendModeList::on_active_pic_changed(int pic) { set_layer(host_get_current_layer_id(pic)); }

void ActiveLayerBlendModeList::on_current_layer_changed(int now, int) { set_layer(now); }

void ActiveLayerBlendModeList::on_layer_changed(const LayerChange* c) {
  if (c->layer == layer && c->blend_mode) invalidate();
}

}  // namespace kvplus
