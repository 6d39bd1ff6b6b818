// One plug-in library as the program sees it: the interface block handed to
// the library, the library's handle, and a picture listener that passes the
// picture's layer events to the library's entries.
//
// Constructing an NPlugin loads the library: a missing file or a library that
// does not load is skipped quietly (the debug sink names the path and the
// loader's reason); a missing or wrong version export shows the version
// message once and leaves the plug-in not loaded. A plug-in whose version
// matched counts as loaded, with or without "kv_plus_init".
//
// Plug-ins and their libraries live to the end of the process: the block's
// address is the library's only way back into the program, and pictures that
// were ever active keep the plug-in as a listener.
#pragma once

#include <cstdint>
#include <string>

#include "picture/ports/pic_listener.h"
#include "platform/core/win_types.h"
#include "plugin_host/plugin_interface.h"

namespace paint {

class NPlugin : public PicListener {
public:
  // Loads folder + "/" + name + ".so" and binds it (see above). title is the
  // version message's caption.
  NPlugin(const std::string& name, const std::string& folder, shared_graphics_factories* factories,
          const std::string& title);
  NPlugin(const NPlugin&) = delete;
  NPlugin& operator=(const NPlugin&) = delete;

  // Plug-in entry 2: fills the widget-hosting entries of a panel window's
  // record; nothing unless loaded and the entry is set.
  void init_widget_table(widget_host_record* record, int panel_index);

  // The picture's layer events, to entries 16-19.
  void layer_added(Layer* layer) override;
  void layer_removed(Layer* layer) override;
  void layer_moved(Layer* layer) override;
  void layer_image_updated(Layer* layer) override;
  void mask_image_updated(Layer* layer) override;
  // Entry 19 with the layer's id and kind (0 image, 1 mask); nothing sends it.
  virtual void image_updated(Layer* layer, int kind);

  bool is_loaded() const { return loaded != 0; }

  std::string library_name;  // base name, without folder and extension
  // Embedded so that its address never changes.
  plugin_interface block{};
  HMODULE module = nullptr;  // null when the library did not load
  uint8_t loaded = 0;
};

}  // namespace paint
