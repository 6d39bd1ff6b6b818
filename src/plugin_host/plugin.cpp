/*
 * Binds one plug-in library to the program and relays calls to it. The constructor loads the
 * library, checks its version and lets it fill the entries in the block. The other methods then
 * forward layer events and widget setup through those entries. Each forwarder depends on loaded,
 * which stays 0 after any early return.
 */
#include "plugin_host/plugin.h"

#include "picture/cpicture.h"
#include "picture/layer.h"
#include "platform/core/debug.h"
#include "platform/core/files.h"
#include "platform/core/library.h"
#include "platform/gui/vcl/dialogs.h"
#include "plugin_host/host_api.h"

namespace paint {

namespace {

// The same text in every edition, whatever the library is called.
std::string version_message() { return std::string("Error: kv_plus_qt") + kLibExt + "のバージョンが異なります"; }

// A null layer, or one without a picture, gives -1, and the layer events still go out with it.
int picture_id_of(Layer* layer) {
  CPicture* picture = layer ? layer->get_picture() : nullptr;
  return picture ? picture->id : -1;
}

}  // namespace

NPlugin::NPlugin(const std::string& name, const std::string& folder, shared_graphics_factories* factories,
                 const std::string& title)
    : PicListener(name), library_name(name) {
  dputs("NPlugin::NPlugin0");
  block.host_context = this;
  block.factories = factories;

  const std::string path = folder + "/" + name + kLibExt;
  if (!FileExists(path)) return;
  dputs(path);
  module = LoadLibrary(path.c_str());  // a failure names its reason on the debug sink
  if (!module) return;

  auto version = reinterpret_cast<kv_plus_get_api_version_fn>(GetProcAddress(module, KV_PLUS_GET_API_VERSION));
  // The null test comes first, so a missing export is never called. On refusal module stays set,
  // so test loaded, not module.
  if (!version || version() != KV_PLUS_API_VERSION) {
    MessageBoxA(nullptr, version_message().c_str(), title.c_str(), MB_OK);
    return;
  }
  if (auto init = reinterpret_cast<kv_plus_init_fn>(GetProcAddress(module, KV_PLUS_INIT))) {
    // Host functions go in before init runs, so the library can already call them from there.
    // Layer events raised meanwhile are dropped, as loaded is still 0.
    init_plugin_api(&block);
    init_plugin_window_api(&block);
    init(&block);
  }
  loaded = 1;
  dputs("NPlugin::NPlugin0");
}

void NPlugin::init_widget_table(widget_host_record* record, int panel_index) {
  if (loaded && block.plugin_init_widget_table) block.plugin_init_widget_table(record, panel_index);
}

void NPlugin::layer_added(Layer* layer) {
  if (loaded && block.plugin_on_layer_added) block.plugin_on_layer_added(picture_id_of(layer));
}

void NPlugin::layer_removed(Layer* layer) {
  if (loaded && block.plugin_on_layer_removed) block.plugin_on_layer_removed(picture_id_of(layer));
}

void NPlugin::layer_moved(Layer* layer) {
  if (loaded && block.plugin_on_layer_moved) block.plugin_on_layer_moved(picture_id_of(layer));
}

void NPlugin::layer_image_updated(Layer* layer) { image_updated(layer, 0); }

void NPlugin::mask_image_updated(Layer* layer) { image_updated(layer, 1); }

// Unlike the add, remove and move events, this passes the layer's own id, so a null layer sends
// nothing.
void NPlugin::image_updated(Layer* layer, int kind) {
  if (loaded && layer && block.plugin_on_layer_image_updated) block.plugin_on_layer_image_updated(layer->id, kind);
}

}  // namespace paint
