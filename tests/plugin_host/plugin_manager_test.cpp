// The plug-in manager against fixture libraries in a scratch program folder:
// loading and the version check, then every event the manager fans out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/services.h"
#include "brush/record/brush_mgr.h"
#include "picture/layer.h"
#include "picture/layer_edit.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "picture/ports/plugin_notify.h"
#include "platform/core/command_line.h"
#include "platform/core/debug.h"
#include "platform/core/library.h"
#include "platform/core/test_hooks.h"
#include "plugin_host/host_api.h"
#include "plugin_host/plugin.h"
#include "plugin_host/plugin_manager.h"
#include "raster/tiles/services.h"
#include "support/edition_scope.h"
#include "../support/test_util.h"

extern "C" {
size_t c_sizeof_plugin_interface(void);
size_t c_sizeof_widget_host_record(void);
size_t c_sizeof_widget_paint_record(void);
size_t c_offsetof_host_get_layer_tile(void);
size_t c_sizeof_plugin_layer_info(void);
}

namespace paint {
namespace {

namespace fs = std::filesystem;

std::string fixture(const std::string& variant) { return std::string(KV_PLUGIN_FIXTURES) + "/" + variant + ".so"; }

TEST(PluginInterface, CAndCppAgreeOnTheLayout) {
  EXPECT_EQ(c_sizeof_plugin_interface(), sizeof(plugin_interface));
  EXPECT_EQ(c_sizeof_widget_host_record(), sizeof(widget_host_record));
  EXPECT_EQ(c_sizeof_widget_paint_record(), sizeof(widget_paint_record));
  EXPECT_EQ(c_offsetof_host_get_layer_tile(), offsetof(plugin_interface, host_get_layer_tile));
  EXPECT_EQ(c_sizeof_plugin_layer_info(), sizeof(plugin_layer_info));
}

// A scratch program folder, message boxes answered and logged, and the debug
// sink caught. Libraries are copied, never linked, so each test loads fresh
// instances (the manager never unloads a library).
class PluginHostTest : public ::testing::Test {
protected:
  PluginHostTest() {
    test_hooks().program_folder = folder.path();
    test_hooks().message_box = [](const message_box_call&) { return 1; };
  }

  void install(const std::string& variant, const std::string& as, const std::string& subfolder = "") {
    fs::path dir = fs::path(folder.path()) / subfolder;
    fs::create_directories(dir);
    fs::copy_file(fixture(variant), dir / (as + ".so"), fs::copy_options::overwrite_existing);
  }

  // The debug lines that start with prefix, in order.
  std::vector<std::string> lines_from(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : debug.lines())
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }
  int count_lines(const std::string& text) const {
    auto lines = debug.lines();
    return int(std::count(lines.begin(), lines.end(), text));
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir folder;
  debug_capture debug;
};

struct load_case {
  const char* what;
  const char* variant;  // copied as kv_plus_qt.so; null: no file; "garbage": not a library
  bool loaded;
  bool message;
  bool init_called;
};

TEST_F(PluginHostTest, LoadingTable) {
  const load_case cases[] = {
      {"right version", "fixture_plugin", true, false, true},
      {"version 2", "fixture_plugin_v2", false, true, false},
      {"no version export", "fixture_plugin_noversion", false, true, false},
      {"no kv_plus_init", "fixture_plugin_noinit", true, false, false},
      {"no file", nullptr, false, false, false},
      {"not a library", "garbage", false, false, false},
  };
  for (const load_case& c : cases) {
    SCOPED_TRACE(c.what);
    kvtest::temp_dir dir;
    test_hooks().program_folder = dir.path();
    test_hooks().message_box_log.clear();
    debug.clear();
    const std::string path = dir.path() + "/kv_plus_qt.so";
    if (c.variant && std::string(c.variant) == "garbage") {
      kvtest::write_file(path, "not a shared object");
    } else if (c.variant) {
      fs::copy_file(fixture(c.variant), path);
    }

    {
      NPluginManager manager;
      ASSERT_EQ(manager.plugins.size(), 2u);  // the panel library, then the second kind
      NPlugin* plugin = manager.plugins[0];
      EXPECT_EQ(plugin->library_name, "kv_plus_qt");
      EXPECT_EQ(manager.plugins[1]->library_name, "kv_ex");
      EXPECT_EQ(plugin->is_loaded(), c.loaded);
      EXPECT_EQ(is_plugin_loaded(), c.loaded);
      EXPECT_EQ(!lines_from("kv_plus_qt init").empty(), c.init_called);
      // Host functions are written only for a library that is initialised.
      EXPECT_EQ(plugin->block.host_get_state != nullptr, c.init_called);
      if (!c.init_called) {
        EXPECT_EQ(plugin->block.plugin_on_color_changed, nullptr);
      }

      const auto& boxes = test_hooks().message_box_log;
      ASSERT_EQ(boxes.size(), c.message ? 1u : 0u);
      if (c.message) {
        EXPECT_EQ(boxes[0].text, "Error: kv_plus_qt.soのバージョンが異なります");
        EXPECT_EQ(boxes[0].caption, "KorvelPaint");
        EXPECT_EQ(boxes[0].flags, 0u);  // OK button only
      }
      // The path is logged once the file exists, whether or not it loads;
      // a library that does not load adds the loader's reason.
      EXPECT_EQ(count_lines(path), c.variant ? 1 : 0);
      if (c.variant && std::string(c.variant) == "garbage") {
        auto lines = debug.lines();
        auto at = std::find(lines.begin(), lines.end(), path);
        ASSERT_NE(at, lines.end());
        ASSERT_NE(at + 1, lines.end());
        EXPECT_NE(at[1].find(path), std::string::npos) << at[1];  // dlerror names the file
      }
      // Each NPlugin logs on construction, and a loaded one again at the end.
      EXPECT_EQ(count_lines("NPlugin::NPlugin0"), 1 + (c.loaded ? 1 : 0) + 1);

      // Events reach loaded plug-ins with their entry set, and nobody else.
      manager.on_color_changed(1);
      EXPECT_EQ(lines_from("kv_plus_qt e5").size(), c.init_called ? 1u : 0u);
    }
    EXPECT_FALSE(is_plugin_loaded());
  }
}

// Each edition loads the panel library and the second kind under its own
// names only, and its version message carries its own title.
TEST_F(PluginHostTest, EachEditionLoadsItsOwnLibraryNames) {
  const struct {
    const c_edition_settings& edition;
    const char* plus;
    const char* ex;
  } cases[] = {{edition_a_settings, "kv_plus_tobimaru", "kv_ex_tobimaru"},
               {edition_b_settings, "kv_plus_qt", "kv_ex"},
               {edition_grey_settings, "kv_plus_gurekorvel", "kv_ex"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.plus);
    kvtest::temp_dir dir;
    test_hooks().program_folder = dir.path();
    test_hooks().message_box_log.clear();
    debug.clear();
    // Every panel library name is present, each a library of the wrong version.
    for (const char* name : {"kv_plus_tobimaru", "kv_plus_qt", "kv_plus_gurekorvel"})
      fs::copy_file(fixture("fixture_plugin_v2"), dir.path() + "/" + name + ".so");
    kvtest::edition_scope as(c.edition);
    NPluginManager manager;
    ASSERT_EQ(manager.plugins.size(), 2u);
    EXPECT_EQ(manager.plugins[0]->library_name, c.plus);
    EXPECT_EQ(manager.plugins[1]->library_name, c.ex);
    const auto& boxes = test_hooks().message_box_log;
    ASSERT_EQ(boxes.size(), 1u) << "only the edition's own panel library is tried";
    EXPECT_EQ(boxes[0].caption, c.edition.english_title);
    EXPECT_EQ(count_lines(dir.path() + "/" + c.plus + ".so"), 1);
  }
}

TEST_F(PluginHostTest, PanelLibraryComesFirstAndEventsFollowLoadOrder) {
  install("fixture_plugin", "kv_plus_qt");
  install("fixture_plugin", "kv_ex");
  NPluginManager manager;
  ASSERT_TRUE(manager.plugins[0]->is_loaded());
  ASSERT_TRUE(manager.plugins[1]->is_loaded());
  EXPECT_EQ(lines_from("kv_").size(), 2u);  // the two init lines
  debug.clear();
  manager.on_state_changed(4);
  EXPECT_EQ(lines_from("kv_"), (std::vector<std::string>{"kv_plus_qt e21 4", "kv_ex e21 4"}));
}

TEST_F(PluginHostTest, DebugSwitchLoadsOnlyFromThePluginDebugFolder) {
  install("fixture_plugin", "kv_plus_qt");
  install("fixture_plugin", "kv_ex");
  install("fixture_plugin", "kv_plus_qt", "plugin_debug");
  plugin_load_options options;
  options.debug = true;
  NPluginManager manager(options);
  ASSERT_EQ(manager.plugins.size(), 1u);
  EXPECT_TRUE(manager.plugins[0]->is_loaded());
  EXPECT_EQ(count_lines(folder.path() + "/plugin_debug/kv_plus_qt.so"), 1);
  EXPECT_EQ(count_lines(folder.path() + "/kv_plus_qt.so"), 0);
  EXPECT_EQ(count_lines("skip kv_ex"), 1);
  EXPECT_TRUE(lines_from("kv_ex").empty());
}

TEST_F(PluginHostTest, CommandLineSwitchIsFoundAnywhereAmongTheArguments) {
  const char* plain[] = {"kv7", "a.kvi"};
  set_command_line(2, plain);
  EXPECT_FALSE(command_line_asks_plugin_debug());
  const char* debugging[] = {"kv7", "a.kvi", "debug_kv_plus", "b.kvi"};
  set_command_line(4, debugging);
  EXPECT_TRUE(command_line_asks_plugin_debug());
  set_command_line(1, plain);
}

// The block the library holds is the plug-in's own: it finds every host
// function at its slot and gets the host's answers through them.
TEST_F(PluginHostTest, LibraryFindsTheHostFunctionsAtTheirSlots) {
  c_services services;
  add_raster_services(services);
  services.add(std::make_unique<c_mode_flags>());
  auto pic = std::make_unique<Pic>(get_tile_mgr(), 64, 64);
  const int layer_id = pic->layers->new_layer(0)->id;

  install("fixture_plugin", "kv_plus_qt");
  NPluginManager manager;
  NPlugin* plugin = manager.plugins[0];
  ASSERT_TRUE(plugin->is_loaded());

  plugin_interface expected{};
  init_plugin_api(&expected);
  init_plugin_window_api(&expected);
  void* seen[51] = {};
  auto host_slots = reinterpret_cast<void (*)(void**)>(GetProcAddress(plugin->module, "fixture_host_slots"));
  ASSERT_NE(host_slots, nullptr);
  host_slots(seen);
  const auto* want = reinterpret_cast<void* const*>(&expected.host_set_config_int);
  for (int i = 0; i < 51; ++i) {
    EXPECT_NE(seen[i], nullptr) << "host slot " << i;
    EXPECT_EQ(seen[i], want[i]) << "host slot " << i;
  }

  int answers[6] = {};
  auto ask = reinterpret_cast<void (*)(int, int, int*)>(GetProcAddress(plugin->module, "fixture_ask_host"));
  ask(pic->id, layer_id, answers);
  EXPECT_EQ(answers[0], 1);   // colour pixel format
  EXPECT_EQ(answers[1], 1);   // the picture is live
  EXPECT_EQ(answers[2], 1);   // and its layer
  EXPECT_EQ(answers[3], 42);  // no settings file: the default
  EXPECT_EQ(answers[4], 77);  // kind 3: the default
  EXPECT_EQ(answers[5], 1);   // context and factory record are set
  EXPECT_EQ(plugin->block.host_context, plugin);
  EXPECT_EQ(plugin->block.factories, &manager.factories);
  ask(-1, 1 << 20, answers);
  EXPECT_EQ(answers[1], 0);
  EXPECT_EQ(answers[2], 0);
}

// The events, as the recording library hears them, with a real picture.
class PluginEventsTest : public PluginHostTest {
protected:
  PluginEventsTest() {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    pic = std::make_unique<Pic>(get_tile_mgr(), 128, 128);
    bottom = pic->layers->new_layer(0);
    top = pic->layers->new_layer(1);
    install("fixture_plugin", "kv_plus_qt");
  }

  std::vector<std::string> heard() const { return lines_from("kv_plus_qt e"); }
  static std::string line(const std::string& text) { return "kv_plus_qt " + text; }

  c_services services;
  std::unique_ptr<Pic> pic;
  Layer* bottom = nullptr;
  Layer* top = nullptr;
};

TEST_F(PluginEventsTest, NothingBeforeTheManagerOrAfterItsDeletion) {
  notify_plugins_color_changed(0);
  notify_plugins_layer_changed(bottom->id, 1);
  {
    NPluginManager manager;
    manager.on_active_pic_changed(pic->id);
    debug.clear();
    notify_plugins_color_changed(1);
    EXPECT_EQ(heard(), std::vector<std::string>{line("e5 1")});
  }
  debug.clear();
  notify_plugins_color_changed(0);
  notify_plugins_idle(5);
  get_layer_edit(pic.get())->set_visible(bottom, 0);  // the picture still lists the plug-in
  get_layer_edit(pic.get())->duplicate_layer(bottom);
  EXPECT_TRUE(heard().empty());
}

TEST_F(PluginEventsTest, ActivationRegistersOnceAndLayerEventsCarryIds) {
  NPluginManager manager;
  manager.on_active_pic_changed(pic->id);
  manager.on_active_pic_changed(pic->id);
  manager.on_active_pic_changed(-1);
  EXPECT_EQ(heard(), (std::vector<std::string>{line("e12 " + std::to_string(pic->id)),
                                               line("e12 " + std::to_string(pic->id)), line("e12 -1")}));

  // Picture listener slots 11-15 reach entries 16-19, each once.
  debug.clear();
  pic->for_each_listener([&](PicListener* l) {
    l->layer_added(top);
    l->layer_removed(top);
    l->layer_moved(top);
    l->layer_image_updated(top);
    l->mask_image_updated(bottom);
  });
  const std::string p = std::to_string(pic->id);
  EXPECT_EQ(heard(), (std::vector<std::string>{line("e16 " + p), line("e17 " + p), line("e18 " + p),
                                               line("e19 " + std::to_string(top->id) + " 0"),
                                               line("e19 " + std::to_string(bottom->id) + " 1")}));

  // A layer the picture itself adds arrives once, though activated twice.
  debug.clear();
  ASSERT_NE(get_layer_edit(pic.get())->duplicate_layer(bottom), nullptr);
  EXPECT_EQ(lines_from(line("e16")).size(), 1u);
}

TEST_F(PluginEventsTest, LayerEditsArriveBeforeTheEditReturns) {
  NPluginManager manager;
  manager.on_active_pic_changed(pic->id);
  pic->set_current_layer(top);
  debug.clear();

  pic->set_current_layer(bottom);
  pic->set_current_layer(top);
  EXPECT_EQ(heard(), (std::vector<std::string>{line("e13 " + std::to_string(bottom->id) + " " + std::to_string(top->id)),
                                               line("e13 " + std::to_string(top->id) + " " +
                                                    std::to_string(bottom->id))}));

  debug.clear();
  c_layer_edit* edit = get_layer_edit(pic.get());
  edit->set_visible(top, 0);
  EXPECT_EQ(heard(), std::vector<std::string>{line("e20 " + std::to_string(top->id) + " 1")});
  edit->set_opacity(top, 100);
  EXPECT_EQ(heard().back(), line("e20 " + std::to_string(top->id) + " 2"));
}

TEST_F(PluginEventsTest, SimpleNoticesReachTheirEntries) {
  NPluginManager manager;
  debug.clear();
  notify_plugins_color_state_changed(3);
  notify_plugins_color_changed(0);
  notify_plugins_idle(-2);  // widened with its sign
  notify_plugins_idle(2000000000);
  notify_plugins_sub_current_layer_changed(7, -1);
  notify_plugins_folder_state_changed(9);
  notify_plugins_state_changed(4);
  EXPECT_EQ(heard(), (std::vector<std::string>{line("e4 3"), line("e5 0"), line("e6 -2"), line("e6 2000000000"),
                                               line("e14 7 -1"), line("e15 9"), line("e21 4")}));
}

TEST_F(PluginEventsTest, BrushNoticesFollowTheBrushListeners) {
  struct listener : c_brush_ui {
    void param_changed(c_brush*, int16_t code) override { dputs("brush listener " + std::to_string(code)); }
  } ui;
  c_brush_mgr brushes;
  brushes.add_brush_ui(&ui);
  NPluginManager manager;
  debug.clear();
  brushes.notify_param(nullptr, -3);  // a 16-bit code arrives sign-extended
  brushes.remove_brush_ui(&ui);
  std::vector<std::string> order;
  for (const std::string& l : debug.lines())
    if (l.rfind("brush listener", 0) == 0 || l.rfind("kv_plus_qt e3", 0) == 0) order.push_back(l);
  EXPECT_EQ(order, (std::vector<std::string>{"brush listener -3", line("e3 0 -3")}));
}

}  // namespace
}  // namespace paint
