// The plug-in object: made once by "kv_plus_init", it registers the three
// panels and owns the library's services (roots, control, popup and timer
// managers, listener and idle lists, the graphics-factory holder). Everything
// the library does later starts from a program call into an entry point.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugin/graphics/d2d.h"
#include "plugin/toolkit/l_control_manager.h"
#include "plugin/toolkit/l_timer.h"
#include "plugin/toolkit/popup_manager.h"
#include "plugin_host/plugin_interface.h"

namespace kvplus {

class IIdleHandler;
class IKV1Listener;
class LRootControl;

struct PanelInfo {
  std::string id;
  std::string caption_jp;
  std::string caption_en;
  int kind = 3;
  int flags = 0;
  // Fills a new root with the panel's controls.
  std::function<void(std::shared_ptr<LRootControl>)> factory;
};

class KVPlugin {
public:
  virtual ~KVPlugin() = default;
  // The root of a new window: the panel of the record's index (0 … count − 1),
  // a free popup root for −2, an empty root ("error create_control") otherwise.
  virtual std::shared_ptr<LRootControl> create_control(widget_host_record* record) = 0;
  virtual int get_panel_count() = 0;
};

class KVPlusPlugin : public KVPlugin {
public:
  // Becomes the library's plug-in object (setting the block and the managers'
  // library-wide pointers) and registers the three panels.
  explicit KVPlusPlugin(plugin_interface* block);
  // Clears the library-wide pointers and frees the lists and managers.
  ~KVPlusPlugin() override;
  KVPlusPlugin(const KVPlusPlugin&) = delete;
  KVPlusPlugin& operator=(const KVPlusPlugin&) = delete;

  // The object "kv_plus_init" makes; it lives to the end of the process.
  static KVPlusPlugin* start(plugin_interface* block);

  std::shared_ptr<LRootControl> create_control(widget_host_record* record) override;
  int get_panel_count() override { return int(panels.size()); }

  static std::shared_ptr<PanelInfo> make_panel_info(const std::string& id, const std::string& caption_en,
                                                    const std::string& caption_jp,
                                                    std::function<void(std::shared_ptr<LRootControl>)> factory,
                                                    int kind);
  void add_panel_info(std::shared_ptr<PanelInfo> info) { panels.push_back(std::move(info)); }
  // Throws std::out_of_range outside the list.
  std::shared_ptr<PanelInfo> get_panel(int index) { return panels.at(size_t(index)); }
  // on_refresh to every listener.
  void refresh_all();
  // The shared graphics-factory holder, made on first use.
  std::shared_ptr<D2d> get_d2d();

  std::vector<std::shared_ptr<PanelInfo>> panels;
  std::vector<std::shared_ptr<LRootControl>> roots;
  plugin_interface* block;
  LControlManager control_manager;
  PopupManager popup_manager;
  LTimerManager timer_manager;
  // Each with a serial number, so that an idle pass can tell a handler that
  // went away from a new one made at the same address.
  struct idle_entry {
    IIdleHandler* handler;
    uint64_t serial;
    bool operator==(const idle_entry&) const = default;
  };
  std::vector<idle_entry> idle_handlers;
  std::vector<std::shared_ptr<IKV1Listener>> listeners;
  std::shared_ptr<D2d> graphics_factories;
};

// The library's plug-in object, or null.
KVPlusPlugin* get_plugin();

}  // namespace kvplus
