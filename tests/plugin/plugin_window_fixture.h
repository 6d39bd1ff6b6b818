// A plug-in on a fake host with one panel window whose paints go into
// memory, and input sent through the control manager as the program's window
// would send it. The window's root is a bare 300 × 300 one, or a panel's made
// through the widget entries (open_panel). The millisecond clock stands
// still at `now` (moves are never stale) and every key starts up; popups
// (enable_popups) open in windows of the fake host.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../platform/gui/gui_test_util.h"
#include "fake_host.h"
#include "platform/core/key_state.h"
#include "platform/core/test_hooks.h"
#include "plugin/entries.h"
#include "plugin/graphics/d2d_graphics.h"
#include "plugin/graphics/l_graphics.h"
#include "plugin/plugin.h"
#include "plugin/toolkit/l_layouts.h"
#include "plugin/toolkit/l_root_control.h"
#include "support/source_tree.h"

namespace kvplus {

class PluginWindowTest : public kvtest::gui_fixture {
public:
  void SetUp() override {
    gui_fixture::SetUp();
    paint::clear_key_state();
    paint::test_hooks().clock = [this] { return now; };
    PostMessageA(top(0, 0, 10, 10), WM_USER, 0, 0);
    paint::pump_messages();  // the current message's time is now
    host.folder = kvtest::source_dir() + "/resources";
    fill_plugin_entries(&host.block);
    plugin = std::make_unique<KVPlusPlugin>(&host.block);
    record.host_invalidate_rect = [](widget_host_record*, float, float, float, float) {
      ++kvtest::fake_host::current()->invalidations;
    };
    root = make_control<LRootControl>(&record);
    record.root = root.get();
    root->set_bounds(0, 0, 300, 300);
    attach_memory(300, 300);
  }
  void TearDown() override {
    root.reset();
    plugin.reset();
    paint::clear_key_state();
    gui_fixture::TearDown();
  }

  // The fake host makes popup windows (roots of index −2) on request and
  // records where each popup is shown, in screen pixels.
  void enable_popups() {
    static PluginWindowTest* self;
    self = this;
    popup_record = widget_host_record{};
    popup_record.panel_index = -2;
    popup_record.host_show_popup = [](widget_host_record*, float x, float y, float w, float h) {
      self->shown_popups.push_back(LRect{x, y, w, h});
    };
    host.block.host_create_popup_form = [](void*) {
      ++self->host.popup_forms;
      self->host.block.plugin_init_widget_table(&self->popup_record, -2);
      self->popup_record.widget_create_root(&self->popup_record);
    };
  }

  // The window shows panel index (0 "layer_mask", 1 "layer", 2 "color") at
  // the size given, its root made by the plug-in as for a program window.
  void open_panel(int index, float w, float h) {
    root.reset();
    record.panel_index = index;
    host.block.plugin_init_widget_table(&record, index);
    record.widget_create_root(&record);
    ASSERT_NE(record.root, nullptr);
    root = plugin->roots.back();
    attach_memory(int(w), int(h));
    record.widget_resize(&record, w, h);
  }

  void paint() {
    g->clip = {0, 0, root->width, root->height};
    ASSERT_EQ(backend->paint([&] { root->paint(g.get()); }), result_ok);
  }
  // A control placed at (x, y) in the window, not docked.
  template <class T>
  std::shared_ptr<T> place(std::shared_ptr<T> c, float x, float y) {
    c->dock = 0;
    append_child(*root, c);
    c->set_position(x, y);
    return c;
  }
  void down(float x, float y) {
    widget_mouse_event e{x, y, &record};
    plugin->control_manager.left_button_down(&e);
  }
  void move(float x, float y) {
    widget_mouse_event e{x, y, &record};
    plugin->control_manager.mouse_move(&e);
  }
  void up(float x, float y) {
    widget_mouse_event e{x, y, &record};
    plugin->control_manager.left_button_up(&e);
  }
  void click(float x, float y) {
    down(x, y);
    up(x, y);
  }
  void right_click(float x, float y) {
    widget_mouse_event e{x, y, &record};
    plugin->control_manager.right_button_down(&e);
    plugin->control_manager.right_button_up(&e);
  }
  // At the centre of a control, in window coordinates.
  LPoint centre_of(LControl& c) {
    const LPoint at = c.absolute_position();
    return {at.x + c.width / 2, at.y + c.height / 2};
  }
  void click(LControl& c) {
    const LPoint p = centre_of(c);
    click(p.x, p.y);
  }
  void idle() {
    const int64_t deadline = 0;
    host.block.plugin_on_idle(&deadline);
  }

  paint::scoped_test_hooks hooks;
  uint32_t now = 100000;
  kvtest::fake_host host;
  std::unique_ptr<KVPlusPlugin> plugin;
  widget_host_record popup_record{};
  std::vector<LRect> shown_popups;
  widget_host_record record{};
  std::shared_ptr<LRootControl> root;
  std::shared_ptr<D2dMemoryGraphics> backend;
  std::shared_ptr<LGraphics> g;

private:
  void attach_memory(int w, int h) {
    backend = std::make_shared<D2dMemoryGraphics>(w, h);
    g = std::make_shared<LGraphics>(backend);
    root->graphics = g;
  }
};

}  // namespace kvplus
