// The plug-in's entries, listener fan-out, roots and host-function wrappers,
// driven through the block as the program would, with a fake host.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../platform/gui/gui_test_util.h"
#include "fake_host.h"
#include "platform/core/debug.h"
#include "plugin/entries.h"
#include "plugin/graphics/d2d_graphics.h"
#include "plugin/graphics/l_graphics.h"
#include "plugin/host_functions.h"
#include "plugin/kv_plus.h"
#include "plugin/listeners.h"
#include "plugin/plugin.h"
#include "plugin/toolkit/l_root_control.h"

namespace kvplus {
namespace {

// The plug-in started on a fake host's block, as "kv_plus_init" does it, but
// owned by the test so that every test starts afresh.
class PluginTest : public kvtest::gui_fixture {
protected:
  // The order matters: the GUI comes up first, then the plug-in's entries go into the same block
  // that the plug-in is built on. That block then carries calls both ways: the tests call its
  // plugin_ members, and the wrappers ask the fake host through it.
  void SetUp() override {
    gui_fixture::SetUp();
    fill_plugin_entries(&host.block);
    plugin = std::make_unique<KVPlusPlugin>(&host.block);
  }
  void TearDown() override {
    // The plug-in goes first, while the GUI is still up, because its roots may hold window
    // graphics. Listeners declared in a test body are already gone by now, since the body's locals
    // end before TearDown.
    plugin.reset();
    gui_fixture::TearDown();
  }

  // A memory drawing target for what needs graphics.
  void open_memory() {
    // The graphics share ownership of the backend, and the target is created last, once both
    // exist. Tests that don't call this leave g null, so it must run before *g is used.
    backend = std::make_shared<D2dMemoryGraphics>(8, 8);
    g = std::make_unique<LGraphics>(backend);
    backend->create_target();
  }

  // Declared before the plug-in, which keeps working on this host's block, so the host is
  // destroyed after it.
  kvtest::fake_host host;
  std::unique_ptr<KVPlusPlugin> plugin;
  std::shared_ptr<D2dMemoryGraphics> backend;
  std::unique_ptr<LGraphics> g;
};

// A listener that writes each call into a shared log.
struct recorder : KV1Listener {
  // Nothing here registers the recorder by hand: constructing the KV1Listener base is enough for
  // the entries to reach it, and destroying it ends that. Construction order is therefore the
  // order of the calls.
  explicit recorder(std::vector<std::string>& log, std::string name = "r") : log(log), name(std::move(name)) {}
  void say(const std::string& s) { log.push_back(name + " " + s); }
  void on_refresh() override { say("refresh"); }
  void on_transparent_changed() override { say("transparent"); }
  void on_mask_color_changed() override { say("mask colour"); }
  void on_color_changed(int slot) override { say("colour " + std::to_string(slot)); }
  void on_layers_changed(int pic) override { say("layers " + std::to_string(pic)); }
  void on_layer_image_changed(int layer) override { say("image " + std::to_string(layer)); }
  void on_mask_image_changed(int layer) override { say("mask " + std::to_string(layer)); }
  void on_layer_image_kind2_changed(int layer) override { say("kind2 " + std::to_string(layer)); }
  void on_state_changed(int kind) override { say("state " + std::to_string(kind)); }
  // The seven digits are the change's fields in the order written here, so "1000000" means only
  // the name changed and "0000001" only the folder state.
  void on_layer_changed(const LayerChange* c) override {
    say("layer " + std::to_string(c->layer) + " " + std::to_string(c->name) + std::to_string(c->visible) +
        std::to_string(c->group_prev) + std::to_string(c->opacity) + std::to_string(c->blend_mode) +
        std::to_string(c->preserve_alpha) + std::to_string(c->folder_state));
  }
  // A reference, so that several recorders write into one log and their relative order can be
  // checked. The log must be declared before them and outlive them.
  std::vector<std::string>& log;
  std::string name;
};

using strings = std::vector<std::string>;

// The state number picks the callback: 0 and 1 end in a refresh, 2 in the transparency call, 3 in
// the mask colour call, and 5 reaches nobody. Each event goes to a and then to b before the next
// one starts.
TEST_F(PluginTest, ColourAndStateEntriesReachTheListeners) {
  strings log;
  recorder a(log, "a"), b(log, "b");
  plugin_interface& bl = host.block;

  bl.plugin_on_color_state_changed(0);
  EXPECT_EQ(log, (strings{"a refresh", "b refresh"}));
  log.clear();
  bl.plugin_on_color_state_changed(5);
  EXPECT_TRUE(log.empty());
  bl.plugin_on_color_state_changed(1);  // the index change refreshes by default
  bl.plugin_on_color_state_changed(2);
  bl.plugin_on_color_state_changed(3);
  EXPECT_EQ(log, (strings{"a refresh", "b refresh", "a transparent", "b transparent", "a mask colour",
                          "b mask colour"}));
  log.clear();

  host.current_slot = 1;
  bl.plugin_on_color_changed(1);  // the current slot: colour, then a refresh of all
  EXPECT_EQ(log, (strings{"a colour 1", "b colour 1", "a refresh", "b refresh"}));
  log.clear();
  // Slot 0 is not the host's current slot, so the colour call comes alone, without the refresh
  // that followed for slot 1.
  bl.plugin_on_color_changed(0);
  EXPECT_EQ(log, (strings{"a colour 0", "b colour 0"}));
  log.clear();

  bl.plugin_on_state_changed(4);
  EXPECT_EQ(log, (strings{"a state 4", "b state 4"}));
}

// The second argument of a layer change is a bit mask: 64 sets the folder state and 16 the name.
// 128 sets none of the seven fields, yet the listener is still called.
TEST_F(PluginTest, LayerEntriesAndTheirDefaults) {
  const int pic = host.add_picture("p");
  const int folder = host.add_folder(pic, "f");
  strings log;
  recorder r(log);
  plugin_interface& bl = host.block;

  bl.plugin_on_layer_changed(7, 64);
  bl.plugin_on_layer_changed(7, 128);
  bl.plugin_on_layer_changed(7, 16);
  bl.plugin_on_layer_image_updated(3, 0);
  bl.plugin_on_layer_image_updated(3, 1);
  bl.plugin_on_layer_image_updated(3, 2);
  bl.plugin_on_layer_image_updated(3, 3);  // nothing
  // This entry is given a picture's id, while the next one is given a folder's id and has to ask
  // the host for its picture. Both end in the same "layers" line.
  bl.plugin_on_layer_added(pic);
  bl.plugin_on_folder_state_changed(folder);  // the layer's picture
  EXPECT_EQ(log, (strings{"r layer 7 0000001", "r layer 7 0000000", "r layer 7 1000000", "r image 3", "r mask 3",
                          "r kind2 3", "r layers " + std::to_string(pic), "r layers " + std::to_string(pic)}));
}

TEST_F(PluginTest, ListenersAddedOrDestroyedDuringAnEvent) {
  strings log;
  // Changes the set of listeners from inside a callback: it adds one and destroys another that is
  // still waiting for its turn.
  struct spawner : recorder {
    using recorder::recorder;
    void on_refresh() override {
      recorder::on_refresh();
      // Made once: on the second pass the child already exists, so the log then shows it called in
      // its own right, after last.
      if (!child) child = std::make_unique<recorder>(log, "child");
      victim.reset();  // destroys a listener later in the same pass
    }
    std::unique_ptr<recorder> child;
    std::unique_ptr<recorder> victim;
  };
  spawner first(log, "first");
  // Must be built between first and last, so that its turn is still to come when first destroys it
  // and a listener after it shows that the pass goes on.
  first.victim = std::make_unique<recorder>(log, "victim");
  recorder last(log, "last");

  host.block.plugin_on_color_state_changed(0);
  EXPECT_EQ(log, (strings{"first refresh", "last refresh"}));  // neither the new one nor the dead one
  log.clear();
  host.block.plugin_on_color_state_changed(0);
  EXPECT_EQ(log, (strings{"first refresh", "last refresh", "child refresh"}));
}

// The thrower registers before the recorder, so the exception strikes first and the recorder gets
// no call in that pass. The entry has to catch it, as its caller is the program.
TEST_F(PluginTest, ThrowingListenerEndsThePassOnly) {
  strings log;
  struct thrower : KV1Listener {
    void on_refresh() override { throw std::runtime_error("listener"); }
  } bad;
  recorder after(log);
  host.block.plugin_on_color_state_changed(0);  // must not throw into the program
  EXPECT_TRUE(log.empty());
}

TEST_F(PluginTest, IdleHandlersMayComeAndGoDuringThePass) {
  std::vector<int64_t> seen;
  // Registers itself by construction, like the listeners. It logs deadline × 10 + tag, so deadline
  // 5 seen by handler 1 gives 51 and one number shows both who ran and what was passed.
  struct handler : IdleHandlerLow {
    handler(std::vector<int64_t>& seen, int tag) : seen(seen), tag(tag) {}
    void on_idle(int64_t deadline) override {
      seen.push_back(deadline * 10 + tag);
      if (on_idle_hook) on_idle_hook();
    }
    std::vector<int64_t>& seen;
    int tag;
    std::function<void()> on_idle_hook;
  };
  auto first = std::make_unique<handler>(seen, 1);
  auto second = std::make_unique<handler>(seen, 2);
  std::unique_ptr<handler> third;
  // Runs inside the first handler's turn: the second is destroyed before it is reached, and the
  // third joins too late for this pass, which leaves 51 alone.
  first->on_idle_hook = [&] {
    second.reset();
    third = std::make_unique<handler>(seen, 3);
  };
  const int64_t deadline = 5;
  host.block.plugin_on_idle(&deadline);
  EXPECT_EQ(seen, (std::vector<int64_t>{51}));
  // Without this the second pass would again replace the third handler before its turn, and 53
  // would not appear.
  first->on_idle_hook = nullptr;
  host.block.plugin_on_idle(&deadline);
  EXPECT_EQ(seen, (std::vector<int64_t>{51, 51, 53}));
}

// Indexes 0 to 2 are the panels and -2 is a popup. 3 and -1 name no panel: they log an error but
// still get a plain root, so the window has something to hold.
TEST_F(PluginTest, RootsForEveryPanelIndex) {
  struct rec_case {
    int index;
    bool popup;
    bool logged;
  } cases[] = {{0, false, false}, {1, false, false}, {2, false, false}, {-2, true, false}, {3, false, true},
               {-1, false, true}};
  // Each record has its own heap block because its root keeps a pointer to it; records stored by
  // value would move when the vector grows.
  std::vector<std::unique_ptr<widget_host_record>> records;
  for (const rec_case& c : cases) {
    SCOPED_TRACE(c.index);
    paint::debug_capture debug;
    auto& r = records.emplace_back(std::make_unique<widget_host_record>());
    r->panel_index = c.index;
    host.block.plugin_init_widget_table(r.get(), c.index);
    ASSERT_NE(r->widget_create_root, nullptr);
    r->widget_create_root(r.get());
    auto* root = static_cast<LRootControl*>(r->root);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->record, r.get());
    EXPECT_EQ(dynamic_cast<LPopupRootControl*>(root) != nullptr, c.popup);
    EXPECT_EQ(debug.contains("error create_control"), c.logged);
    // The record's root is a bare pointer; the owning one is in the plug-in's list, where the
    // newest root stands last.
    EXPECT_EQ(plugin->roots.back().get(), root);
  }
  // Of the six roots only the popup's is put in the free list, ready for a popup to use.
  ASSERT_EQ(plugin->popup_manager.free_roots.size(), 1u);
  EXPECT_EQ(plugin->popup_manager.free_roots[0]->record->panel_index, -2);
}

TEST_F(PluginTest, ThrowingFactoryLeavesTheWindowEmpty) {
  // The factory is handed a root that already exists, so when it throws, that root must be neither
  // left in the record nor kept in the plug-in's list.
  plugin->panels[1]->factory = [](std::shared_ptr<LRootControl>) { throw std::runtime_error("factory"); };
  widget_host_record r{};
  r.panel_index = 1;
  host.block.plugin_init_widget_table(&r, 1);
  r.root = &r;  // stale: the entry clears it first
  r.widget_create_root(&r);
  EXPECT_EQ(r.root, nullptr);
  EXPECT_TRUE(plugin->roots.empty());
  widget_paint_record paint{};
  paint.record = &r;
  paint.may_create = 1;
  r.widget_paint(&paint);  // nothing to paint, nothing thrown
  // A window without a root counts as painted, so the result is the ok value and not a failure.
  EXPECT_EQ(paint_window(&paint), result_ok);
  widget_reserved_event e{0, 1, &r};
  r.widget_reserved_event1(&e);  // no root: nothing
}

// The root starts without graphics. The first paint that may create them does so, and later paints
// use the same ones.
TEST_F(PluginTest, PaintMakesTheWindowGraphicsOnceWhenAllowed) {
  HWND window = top(0, 0, 60, 40);
  paint::pump_messages();
  widget_host_record r{};
  r.panel_index = 0;
  host.block.plugin_init_widget_table(&r, 0);
  r.widget_create_root(&r);
  // The size given here becomes the root's, and it comes back below as the clip rectangle of the
  // graphics.
  r.widget_resize(&r, 60, 40);
  auto* root = static_cast<LRootControl*>(r.root);
  EXPECT_EQ(root->width, 60);

  widget_paint_record paint{};
  paint.window = window;
  paint.record = &r;
  paint.may_create = 0;
  EXPECT_EQ(paint_window(&paint), 0);  // "kv impl": not allowed to make graphics
  EXPECT_EQ(root->graphics, nullptr);
  paint.may_create = 1;
  EXPECT_EQ(paint_window(&paint), result_ok);
  ASSERT_NE(root->graphics, nullptr);
  auto made = root->graphics;
  EXPECT_EQ(made->clip, (LRect{0, 0, 60, 40}));
  EXPECT_EQ(paint_window(&paint), result_ok);
  EXPECT_EQ(root->graphics, made);
  // The root's grey (0.7) shows at its edge, around the panel's controls.
  EXPECT_EQ(made->backend->target->pixel(0, 20) & 0xFFFFFF, 0xB3B3B3u);
}

TEST_F(PluginTest, PanelInfoEntry) {
  plugin_panel_info info{};
  // A mark to show whether the entry writes: index 3 is one past the last panel and must leave the
  // structure alone.
  info.kind = 99;
  EXPECT_EQ(host.block.plugin_get_panel_count(), 3);
  EXPECT_EQ(host.block.plugin_get_panel_info(3, &info), 0);
  EXPECT_EQ(info.kind, 99);  // untouched
  ASSERT_EQ(host.block.plugin_get_panel_info(0, &info), 1);
  EXPECT_EQ(info.kind, 3);
  EXPECT_STREQ(info.id, "layer_mask");
  EXPECT_STREQ(info.caption_en, "layer mask+");
  EXPECT_STREQ(info.caption_jp, "ﾚｲﾔｰﾏｽｸ+");
  ASSERT_EQ(host.block.plugin_get_panel_info(2, &info), 1);
  EXPECT_STREQ(info.id, "color");
  // The inner lookup throws for the same index that the entry answers with 0, so the entry has to
  // check the range or catch this before returning to the program.
  EXPECT_THROW(plugin->get_panel(3), std::out_of_range);
}

// --- wrappers ---------------------------------------------------------------------

TEST(HostWrappers, WithoutAHostEveryWrapperAnswersItsDefault) {
  // The wrappers read one shared block pointer. This test has no fixture, so it sets the pointer
  // itself.
  set_block(nullptr);
  EXPECT_EQ(get_app_folder(), "");
  EXPECT_EQ(get_icon_file_name(1290), "/icon/cmd/clear_layer.png");
  EXPECT_EQ(get_layer_name(1), "");
  EXPECT_EQ(get_blend_mode_name(1, 2), "?");
  EXPECT_TRUE(get_folder_children(1).empty());
  EXPECT_TRUE(get_top_level_layers(1).empty());
  EXPECT_EQ(host_get_state(1, 0), 0);
  EXPECT_EQ(host_get_layer_pic_id(1), -1);
  EXPECT_EQ(host_get_pixel_format(), 0);
  // Starts at 7 so that zeros afterwards prove the wrapper wrote both values.
  int state[2] = {7, 7};
  host_get_command_state(5, state);
  EXPECT_EQ(state[0] + state[1], 0);
  EXPECT_EQ(host_get_main_window(), nullptr);

  // Here the block exists but its function pointers are null, so a wrapper must test the function
  // as well as the block.
  plugin_interface empty{};  // a block with no functions at all
  set_block(&empty);
  EXPECT_EQ(get_blend_mode_name(1, 2), "?");
  EXPECT_EQ(host_get_config_int("k", 9), 9);
  // The block is a local variable, so the shared pointer must be cleared before it goes out of
  // scope.
  set_block(nullptr);
}

TEST_F(PluginTest, IconFilesUnderTheProgramFolder) {
  EXPECT_EQ(get_icon_file_name(1282), "");
  // The path is the host's program folder, /kv here, followed by a name looked up by command
  // number. A command without an icon, such as 1282 above, gives an empty name.
  EXPECT_EQ(get_icon_file_name(1290), "/kv/icon/cmd/clear_layer.png");
  EXPECT_EQ(get_icon_file_name(1281), "/kv/icon/new_layer.bmp");
  EXPECT_EQ(get_icon_file_name(1364), "/kv/icon/cmd/layer_move_down.png");
}

TEST_F(PluginTest, FolderChildrenAndTopLevelLayers) {
  const int pic = host.add_picture("p");
  const int bottom = host.add_layer(pic, "bottom");
  const int folder = host.add_folder(pic, "folder");
  const int inner = host.add_layer(pic, "inner", folder);
  const int closed = host.add_folder(pic, "closed", true, folder);
  const int deep = host.add_layer(pic, "deep", closed);
  const int top_layer = host.add_layer(pic, "top");
  // Six entries were added, and each of the two folders brings an end marker of its own: 6 + 2 =
  // 8.
  ASSERT_EQ(host.pictures[pic].layers.size(), 8u);

  // The host stores layers bottom up, but the lists run top down. Only direct children count: deep
  // belongs to closed and so is missing here.
  EXPECT_EQ(get_folder_children(folder), (std::vector<int>{closed, inner}));
  EXPECT_EQ(get_folder_children(closed), (std::vector<int>{deep}));
  EXPECT_EQ(get_top_level_layers(pic), (std::vector<int>{top_layer, folder, bottom}));
  EXPECT_EQ(get_layer_name(inner), "inner");

  const int empty = host.add_picture("empty");
  EXPECT_TRUE(get_top_level_layers(empty).empty());
  EXPECT_TRUE(get_folder_children(12345).empty());
}

TEST_F(PluginTest, ThumbnailsFromHostBitmaps) {
  open_memory();
  const int pic = host.add_picture("p");
  const int layer = host.add_layer(pic, "l");
  // 3 × 2, bottom-up B, G, R rows padded to 12 bytes: bottom row red, top row blue.
  std::vector<uint8_t> rows = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0,  //
                               255, 0, 0, 255, 0, 0, 255, 0, 1, 0, 0, 0};
  // Three pixels of 3 bytes make 9, padded to a stride of 12. The last pixel of the second row has
  // red 1 where its neighbours have 0, which makes a mirrored or shifted row visible.
  host.set_preview(layer, 3, 2, rows);

  std::shared_ptr<LBitmap> thumb = get_layer_thumbnail(layer, nullptr, *g);
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->size(), (LSize{3, 2}));
  const auto& pixels = *thumb->bitmap->bitmap;
  EXPECT_EQ(pixels.pixel(0, 0), 0xFF0000FFu);  // the descriptor's last row on top
  EXPECT_EQ(pixels.pixel(2, 0), 0xFF0100FFu);
  EXPECT_EQ(pixels.pixel(1, 1), 0xFFFF0000u);

  EXPECT_EQ(get_layer_thumbnail(layer, thumb, *g), thumb);  // same size: reused
  host.set_preview(layer, 1, 1, {1, 2, 3, 0});
  // The old bitmap is 3 × 2 and the preview is now 1 × 1, so it can't be reused and a new one is
  // made.
  EXPECT_NE(get_layer_thumbnail(layer, thumb, *g), thumb);

  // Descriptors the program should not send are no image, never walked.
  const uint8_t byte = 0;
  // The pointer leads to a single byte, so the checks must come before the first pixel is read.
  // The short stride is 8, less than the 9 bytes that three pixels need.
  struct bad_case {
    const char* what;
    plugin_bitmap_desc d;
  } bad[] = {{"null pixels", {nullptr, 3, 2, 12}},
             {"zero width", {&byte, 0, 2, 12}},
             {"negative height", {&byte, 3, -2, 12}},
             {"short stride", {&byte, 3, 2, 8}}};
  for (const bad_case& b : bad) {
    SCOPED_TRACE(b.what);
    EXPECT_EQ(bitmap_from_descriptor(b.d, thumb, *g), nullptr);
  }
  EXPECT_EQ(get_mask_thumbnail(layer, thumb, *g), nullptr);  // no mask preview
}

}  // namespace
}  // namespace kvplus
