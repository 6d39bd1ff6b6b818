/*
 * Holds the library's plug-in object and turns a window record from the program into a root
 * control. Construction sets the library-wide pointers and registers the three panels;
 * create_control later looks a panel up by its place in that list and lets its factory fill the
 * root. Destruction clears the pointers and frees the services.
 */
#include "plugin/plugin.h"

#include "platform/core/debug.h"
#include "plugin/host_functions.h"
#include "plugin/listeners.h"
#include "plugin/panels/panel_factories.h"
#include "plugin/toolkit/l_root_control.h"

namespace kvplus {

namespace {
KVPlusPlugin* g_plugin = nullptr;
}

KVPlusPlugin* get_plugin() { return g_plugin; }

KVPlusPlugin::KVPlusPlugin(plugin_interface* block)
    : block(block), popup_manager(block ? block->host_context : nullptr) {
  g_plugin = this;
  set_block(block);
  // The order of these calls sets each panel's index in create_control: 0, 1, 2.
  add_panel_info(make_panel_info("layer_mask", "layer mask+", "ﾚｲﾔｰﾏｽｸ+", make_layer_mask_panel, 3));
  add_panel_info(make_panel_info("layer", "layer+", "layer+", make_layer_panel, 3));
  add_panel_info(make_panel_info("color", "color+", "color+", make_color_panel, 3));
}

KVPlusPlugin::~KVPlusPlugin() {
  // The pointers are cleared only if they still belong to this object, so a newer one stays
  // registered.
  if (g_plugin == this) g_plugin = nullptr;
  if (get_block() == block) set_block(nullptr);
  graphics_factories.reset();
  listeners.clear();
  idle_handlers.clear();
  // The managers clear their own pointers as members go; roots and panels last.
}

KVPlusPlugin* KVPlusPlugin::start(plugin_interface* block) { return new KVPlusPlugin(block); }

std::shared_ptr<PanelInfo> KVPlusPlugin::make_panel_info(const std::string& id, const std::string& caption_en,
                                                         const std::string& caption_jp,
                                                         std::function<void(std::shared_ptr<LRootControl>)> factory,
                                                         int kind) {
  auto info = std::make_shared<PanelInfo>();
  info->id = id;
  info->caption_en = caption_en;
  info->caption_jp = caption_jp;
  info->kind = kind;
  info->factory = std::move(factory);
  return info;
}

std::shared_ptr<LRootControl> KVPlusPlugin::create_control(widget_host_record* record) {
  // A null record gets -1, which is neither a panel nor the popup value and ends in the error
  // branch.
  const int index = record ? record->panel_index : -1;
  if (index >= 0 && index < get_panel_count()) {
    auto root = make_control<LRootControl>(record);
    get_panel(index)->factory(root);  // an empty factory throws std::bad_function_call
    return root;
  }
  if (index == -2) {
    auto root = make_control<LPopupRootControl>(record);
    popup_manager.free_roots.push_back(root);
    return root;
  }
  paint::dputs("error create_control");
  return make_control<LRootControl>(record);
}

void KVPlusPlugin::refresh_all() {
  // The loop runs over a copy, so a listener may add or remove listeners in on_refresh; the copied
  // shared pointers keep each proxy alive until the end.
  const auto list = listeners;
  for (const auto& proxy : list) proxy->on_refresh();
}

std::shared_ptr<D2d> KVPlusPlugin::get_d2d() {
  return kvplus::get_d2d(graphics_factories, block ? block->factories : nullptr);
}

}  // namespace kvplus
