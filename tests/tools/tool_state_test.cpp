// The tool state: the temporary tool and the subtract switch that held
// modifiers give through the built-in bindings, the cursor that follows, the
// key handler and polling, the settings kept in the main store, and what the
// brush engine, the brush manager and the application hear.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "brush/ports/app_listener.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_mgr.h"
#include "picture/ports/command_watcher.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "platform/core/key_state.h"
#include "raster/tiles/services.h"
#include "tools/key_state.h"
#include "tools/tool_data.h"
#include "tools/tool_host.h"
#include "tools/tool_cursor.h"
#include "tools/tool_ids.h"

#include "../brush/brush_test_util.h"

using namespace paint;

namespace {

// Windows virtual-key codes: vk_menu is Alt and vk_nonconvert the Muhenkan key of a Japanese
// keyboard.
constexpr int vk_shift = 16, vk_control = 17, vk_menu = 18, vk_space = 32, vk_nonconvert = 29;

// Plays the application's part for the tool state. pic is borrowed and may be null, which means
// that no picture is active; cursor_updates counts the requests, so that a test can tell one
// refresh from several.
struct test_host : c_tool_host {
  Pic* pic = nullptr;
  int cursor_updates = 0;
  Pic* active_pic() override { return pic; }
  void update_tool_cursor() override { cursor_updates++; }
};

// Keeps each notice as the text "tool,kind", so that one comparison checks the values, their
// number and their order.
struct mode_log : AppListener {
  std::vector<std::string> log;
  void tool_mode_changed(int tool, int kind) override {
    log.push_back(std::to_string(tool) + "," + std::to_string(kind));
  }
};

// The services the tool state reaches, a picture with one layer as the active
// picture, and the built-in bindings.
class ToolState : public ::testing::Test {
protected:
  // The stores and the engine are registered before c_tool_data is made, because its constructor
  // reads the modes from the main store. The globals are reset before that too, so nothing an
  // earlier test left in them reaches the new tool state.
  void SetUp() override {
    add_raster_services(services);
    flags = services.add(std::make_unique<c_mode_flags>());
    listeners = services.add(std::make_unique<c_app_listeners>());
    listeners->add(&modes);
    config = services.add(std::make_unique<c_main_config>());
    params = services.add(std::make_unique<c_param_registry>());
    params->register_table({});
    engine = services.add(std::make_unique<BrushEngine>());
    // Registered under the interface type, so add gives back a c_tool_host pointer; the cast
    // recovers the test's own type to reach pic and cursor_updates.
    host = static_cast<test_host*>(services.add<c_tool_host>(std::make_unique<test_host>()));
    reset_globals();
    tools = services.add(std::make_unique<c_tool_data>());
    tools->create_option_objects(nullptr);
    pic = std::make_unique<Pic>(get_tile_mgr(), 64, 64);
    layer = pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
    host->pic = pic.get();
  }
  // The keyboard and key_state are globals that outlive the fixture: a key left down here would
  // still be held in the next test, fixture or not.
  void TearDown() override {
    clear_key_state();
    key_state = {};
  }
  // The modes are globals as well, and several tests change them. Every fixture test starts from
  // these values, whatever ran before it.
  static void reset_globals() {
    clear_key_state();
    key_state = {};
    lasso_mode = 2;
    shape_mode = 3;
    vector_mode = 6;
    gradation_mode = 1;
    spuit_source = 1;
    subtract_mode = false;
  }
  // Holds exactly the named modifiers down and lets the idle step poll them.
  void hold(const std::string& keys) {
    // Starting from no keys keeps calls from adding up: hold("ctrl") after hold("shift") leaves
    // Ctrl alone, and hold("") releases everything.
    clear_key_state();
    const std::pair<const char*, int> names[] = {
        {"shift", vk_shift}, {"ctrl", vk_control}, {"alt", vk_menu}, {"space", vk_space}, {"muhenkan", vk_nonconvert}};
    // A name counts when it occurs anywhere in keys, so order and separators do not matter. This
    // works because none of the five names is contained in another.
    for (auto [name, vk] : names)
      if (keys.find(name) != std::string::npos) set_key_down(vk, true);
    tools->idle();
  }

  // Declared first and so destroyed last, after the picture. It owns what the raw pointers below
  // refer to, apart from layer, which came from the picture.
  c_services services;
  c_mode_flags* flags = nullptr;
  c_app_listeners* listeners = nullptr;
  mode_log modes;
  c_main_config* config = nullptr;
  c_param_registry* params = nullptr;
  BrushEngine* engine = nullptr;
  test_host* host = nullptr;
  c_tool_data* tools = nullptr;
  std::unique_ptr<Pic> pic;
  Layer* layer = nullptr;
  // Only its address is used: a non-null command_object on the picture is what makes a command
  // pending.
  c_command_watcher pending;
};

// Each row chooses a tool and its surroundings, presses keys, and checks the three results that
// must agree: the effective tool, the subtract switch and the cursor.
TEST_F(ToolState, ModifiersGiveTheEffectiveToolSubtractAndCursor) {
  struct row {
    const char* what;
    int16_t tool;
    int brush_mode;
    int lasso;
    bool vector_layer, command_pending;
    const char* keys;
    // The tool the held keys give, while the field tool stays the chosen one. The cursor belongs
    // to this one: Ctrl+Alt on tool 2 gives tool 37 and therefore cursor 0, not the brush's 4.
    int effective;
    bool subtract;
    int cursor;
  };
  // While subtracting, the cursor id is one above the plain one: lasso 14 and 15, lasso fill 16
  // and 17, shape 18 and 19.
  const row rows[] = {
      {"no modifier", 2, 1, 2, false, false, "", 2, false, 4},
      {"ctrl erases", 2, 1, 2, false, false, "ctrl", 3, false, 5},
      {"no binding has ctrl+shift: the line eraser", 2, 1, 2, false, false, "ctrl shift", 3, false, 5},
      {"lasso alt, fill cursors", 13, 1, 1, false, false, "alt", 13, true, 17},
      {"lasso alt, lasso mode 2", 13, 1, 2, false, false, "alt", 13, true, 15},
      {"lasso fill alt", 33, 1, 2, false, false, "alt", 33, true, 17},
      {"shape alt", 15, 1, 2, false, false, "alt", 15, true, 19},
      {"curve, nothing pending: ctrl erases", 2, 4, 2, false, false, "ctrl", 3, false, 5},
      {"curve pending: ctrl stays with the curve", 2, 4, 2, false, true, "ctrl", 2, false, 4},
      {"curve pending: alt stays with the curve", 2, 4, 2, false, true, "alt", 2, false, 4},
      {"vector layer alt", 2, 1, 2, true, false, "alt", 1002, false, 0},
      {"raster layer alt", 2, 1, 2, false, false, "alt", 11, false, 11},
      {"magic wand keeps alt", 7, 1, 2, false, false, "alt", 7, false, 13},
      {"ctrl alt space", 2, 1, 2, false, false, "ctrl alt space", 39, false, 0},
      {"ctrl space", 2, 1, 2, false, false, "ctrl space", 38, false, 1},
      {"alt space", 2, 1, 2, false, false, "alt space", 10, false, 2},
      {"space", 8, 1, 2, false, false, "space", 1, false, 3},
      {"ctrl alt", 2, 1, 2, false, false, "ctrl alt", 37, false, 0},
      {"muhenkan", 2, 1, 2, false, false, "muhenkan", 38, false, 1},
      {"path tool keeps ctrl", 12, 1, 2, false, false, "ctrl", 12, false, 0},
      {"shift: line eraser", 2, 1, 2, false, false, "shift", 3, false, 5},
      {"shift in line mode", 2, 2, 2, false, false, "shift", 2, false, 4},
      {"shift with the panel guide", 29, 1, 2, false, false, "shift", 29, false, 0},
      // The line eraser is the freehand brushes' alone: every other tool keeps
      // Shift for itself, and the selection brushes erase the selection.
      {"shift with the eraser", 3, 1, 2, false, false, "shift", 3, false, 5},
      {"shift with the selection brush", 5, 1, 2, false, false, "shift", 6, false, 9},
      {"shift with the selection eraser", 6, 1, 2, false, false, "shift", 6, false, 9},
      {"shift with the lasso", 13, 1, 2, false, false, "shift", 13, false, 14},
      {"shift with the lasso fill", 33, 1, 2, false, false, "shift", 33, false, 16},
      {"shift with the shape tool", 15, 1, 2, false, false, "shift", 15, false, 18},
      {"shift with the gradation", 17, 1, 2, false, false, "shift", 17, false, 0},
      {"shift with the rotate tool", 10, 1, 2, false, false, "shift", 10, false, 2},
      {"shift with the bucket", 8, 1, 2, false, false, "shift", 8, false, 12},
      {"shift with the move tool", 4, 1, 2, false, false, "shift", 4, false, 10},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Ends the temporary tool of the row before, so that set_tool starts with nothing held.
    hold("");
    tools->set_tool(r.tool);
    tools->brush_shape_mode = uint8_t(r.brush_mode);
    lasso_mode = r.lasso;
    layer->vector_layer = r.vector_layer;
    pic->command_object = r.command_pending ? &pending : nullptr;
    // The keys come last, so that the poll works out the temporary tool from this row's modes,
    // layer and pending command.
    hold(r.keys);
    EXPECT_EQ(get_current_tool_id(), r.effective);
    EXPECT_EQ(subtract_mode, r.subtract);
    EXPECT_EQ(tool_cursor_id(get_current_tool_id()), r.cursor);
  }
}

// Nothing is chosen first: the steps rely on the tool state starting on tool 2. The table above
// gives 3 for both Shift and Ctrl+Shift on that tool, so the parameter alone makes the difference
// here.
TEST_F(ToolState, LineEraserAndCommandRuleEdges) {
  // The line eraser off: Shift keeps the brush, and Ctrl+Shift, which no
  // binding names, too.
  params->set_param_bool(30560, false);
  hold("shift");
  EXPECT_EQ(get_current_tool_id(), 2);
  hold("ctrl shift");
  EXPECT_EQ(get_current_tool_id(), 2);
  // Ctrl alone has a binding of its own and does not depend on the line eraser.
  hold("ctrl");
  EXPECT_EQ(get_current_tool_id(), 3);
  // Without an active picture the bindings that need a command count: Ctrl in
  // curve mode finds the curve's row and switches to nothing.
  host->pic = nullptr;
  tools->brush_shape_mode = 4;
  // Ctrl is still down from the check before; releasing it makes the next hold a fresh press under
  // the curve mode.
  hold("");
  hold("ctrl");
  EXPECT_EQ(get_current_tool_id(), 2);
  // The fallback of the pen's eraser end when no binding switches.
  hold("");
  tools->set_tool(tool_select_brush);
  // The argument is the tool to use when the held keys switch to nothing; 0 stands for no such
  // tool.
  tools->update_temp_tool(tool_select_eraser);
  EXPECT_EQ(get_current_tool_id(), tool_select_eraser);
}

TEST_F(ToolState, KeyUpClearsOnlyItsKeyAndKeyDownNeverClears) {
  // The mask 1 | 2 | 4 brings in Shift, Ctrl and Alt along with an ordinary key; the space bar
  // then comes as a key of its own, which makes four held flags.
  tools->key_down(65, 1 | 2 | 4);
  tools->key_down(vk_space, 0);
  const c_key_state all{true, true, true, true, false, false, false};
  // Compares just the four flags this test sets; the others, Muhenkan among them, are left out.
  auto same = [](const c_key_state& a, const c_key_state& b) {
    return a.alt == b.alt && a.shift == b.shift && a.ctrl == b.ctrl && a.space == b.space;
  };
  EXPECT_TRUE(same(key_state, all));
  // No binding has all four; Shift in freehand mode is the line eraser.
  EXPECT_EQ(get_current_tool_id(), 3);
  // An empty mask on a later key-down must not release what is held: the four flags stay until a
  // key-up names one.
  tools->key_down(66, 0);
  EXPECT_TRUE(same(key_state, all));
  // Without Shift the rest is exactly Ctrl+Alt+Space, which has a binding, so the tool goes from 3
  // to 39.
  tools->key_up(vk_shift);
  EXPECT_FALSE(key_state.shift);
  EXPECT_TRUE(key_state.ctrl && key_state.alt && key_state.space);
  EXPECT_EQ(get_current_tool_id(), 39);
  // Muhenkan is re-read from the keyboard at every update: a key-down that the
  // keyboard does not confirm does not hold.
  tools->key_down(vk_nonconvert, 0);
  EXPECT_FALSE(key_state.muhenkan);
}

// A text matches when it names all held modifiers and no others, in whatever order. Henkan is
// written with a trailing underscore because its bare name is also the end of "muhenkan".
TEST_F(ToolState, KeyStateMatchesExactCombinations) {
  c_key_state ctrl_shift;
  ctrl_shift.ctrl = ctrl_shift.shift = true;
  c_key_state muhenkan;
  muhenkan.muhenkan = true;
  c_key_state henkan;
  henkan.henkan = true;
  struct row {
    // A reference is enough even for the last row's temporary: brace initialisation of an
    // aggregate keeps it alive as long as the array.
    const c_key_state& state;
    const char* text;
    bool match;
  } rows[] = {
      {ctrl_shift, "ctrl", false},
      {ctrl_shift, "shift ctrl", true},
      {ctrl_shift, "ctrl shift katakana", false},
      {muhenkan, "muhenkan", true},  // "henkan_" is not in "muhenkan"
      {henkan, "henkan_", true},
      {henkan, "muhenkan", false},
      {c_key_state{}, "", true},
  };
  for (const row& r : rows) EXPECT_EQ(key_state_matches(r.state, r.text), r.match) << r.text;
}

TEST_F(ToolState, KeySettingsOverwriteTheirBindings) {
  // Pins the size of the built-in table; the check of key_bindings[1] below also depends on its
  // order.
  ASSERT_EQ(tools->key_bindings.size(), 27u);
  c_key_data* alt = tools->find_exact_binding("alt", 0, 0);
  ASSERT_NE(alt, nullptr);
  EXPECT_EQ(alt->switch_to, tool_spuit);
  // The same keys can have a row for one tool beside the general row with tool 0; the lookup
  // returns the row asked for and does not fall back from one to the other.
  EXPECT_EQ(tools->find_exact_binding("alt", tool_lasso, 0), tools->key_bindings[1].get());
  EXPECT_EQ(tools->find_exact_binding("alt shift", 0, 0), nullptr);
  // The lookup returns the live row, so writing to it changes what the next poll finds: Alt gave
  // the spuit until now.
  alt->switch_to = tool_pick_layer;
  tools->find_exact_binding("muhenkan", 0, 0)->switch_to = tool_zoom;
  hold("alt");
  EXPECT_EQ(get_current_tool_id(), tool_pick_layer);
  hold("muhenkan");
  EXPECT_EQ(get_current_tool_id(), tool_zoom);
}

TEST_F(ToolState, CursorsAndPredicates) {
  // The lasso's cursor follows lasso_mode, 14 in mode 2 and 16 in mode 1, while the lasso fill
  // shows 16 in both.
  lasso_mode = 2;
  EXPECT_EQ(tool_cursor_id(33), 16);
  EXPECT_EQ(tool_cursor_id(13), 14);
  lasso_mode = 1;
  EXPECT_EQ(tool_cursor_id(33), 16);
  EXPECT_EQ(tool_cursor_id(13), 16);
  EXPECT_EQ(tool_cursor_id(14), 0);
  // Painting on the layer mask replaces the brush and eraser cursors 4 and 5 with 6 and 7.
  flags->layer_mask_paint_mode = 1;
  EXPECT_EQ(tool_cursor_id(2), 6);
  EXPECT_EQ(tool_cursor_id(3), 7);

  // The two predicates overlap only in 2 and 3: the selection brushes 5 and 6 are no layer
  // operations, and 4, 8 and 34 work on the layer without being brushes.
  for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 34, 35}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(is_brush_tool(id), id == 2 || id == 3 || id == 5 || id == 6);
    EXPECT_EQ(is_layer_op(id), id == 2 || id == 3 || id == 4 || id == 8 || id == 34);
    EXPECT_TRUE(tool_change_commits_float(id));
  }
  // Each tool looks at its own mode and ignores the others. Tool 15 with brush mode 4 and shape
  // mode 7 uses no curve, because only the shape mode counts for it; tool 13 uses none although
  // all three modes are set to curve values.
  struct row {
    int tool, brush_mode, shape, vector;
    bool curve, polyline;
  } rows[] = {
      {5, 4, 3, 6, true, false},  {2, 3, 3, 6, false, true}, {15, 4, 5, 6, true, false},
      {15, 4, 7, 6, false, false}, {16, 1, 3, 6, true, false}, {16, 1, 3, 5, false, false},
      {13, 4, 5, 6, false, false},
  };
  for (const row& r : rows) {
    tools->brush_shape_mode = uint8_t(r.brush_mode);
    shape_mode = r.shape;
    vector_mode = r.vector;
    EXPECT_EQ(tool_uses_curve(r.tool), r.curve) << r.tool;
    EXPECT_EQ(tool_uses_polyline(r.tool), r.polyline) << r.tool;
  }
}

TEST_F(ToolState, ModesComeFromTheSettingsAndGoBack) {
  // Parameter ids with values that differ from those of reset_globals, so a mode that was not read
  // from the store shows up.
  const std::pair<int, int> stored[] = {{30201, 4}, {30202, 1}, {30203, 5}, {30204, 2}, {30205, 3}, {10401, 2}};
  for (auto [id, v] : stored) config->set_int(tool_param_key(id), v);
  {
    // A second tool state in its own block: it reads the store when made and has written it by the
    // time the block ends, before the checks below.
    c_tool_data t;
    EXPECT_EQ(t.brush_shape_mode, 4);
    EXPECT_EQ(lasso_mode, 1);
    EXPECT_EQ(shape_mode, 5);
    EXPECT_EQ(vector_mode, 2);
    EXPECT_EQ(gradation_mode, 3);
    EXPECT_EQ(spuit_source, 2);
    t.set_brush_shape_mode(7);
    t.set_lasso_mode(2);
    t.set_shape_mode(6);
    t.set_vector_mode(3);
    t.set_gradation_mode(2);
    // Assigned directly, without a setter, so the 4 found below gets into the store when t is
    // destroyed.
    spuit_source = 4;
  }
  const std::pair<int, int> written[] = {{30201, 7}, {30202, 2}, {30203, 6}, {30204, 3}, {30205, 2}, {10401, 4}};
  // The default -1 is none of the expected values, so a key missing from the store fails the
  // check.
  for (auto [id, v] : written) EXPECT_EQ(config->get_int(tool_param_key(id), -1), v) << id;
}

// Runs without the fixture, so it sets the globals it checks by itself. Making, using and
// destroying a tool state must all work with no store to read or write.
TEST(ToolStateAlone, WithoutASettingsStoreTheModesKeepTheirValues) {
  c_services none;  // no store among these services
  lasso_mode = 2;
  vector_mode = 6;
  {
    c_tool_data t;
    EXPECT_EQ(t.brush_shape_mode, 1);
    EXPECT_EQ(lasso_mode, 2);
    EXPECT_EQ(vector_mode, 6);
    t.set_vector_mode(5);  // no application to tell
  }
  EXPECT_EQ(vector_mode, 5);
  // No SetUp or TearDown runs here, so the value is put back by hand.
  vector_mode = 6;
}

TEST_F(ToolState, ModeSettersTellTheApplicationAndTheEngineFollows) {
  tools->set_tool(tool_lasso);
  tools->set_brush_shape_mode(4);
  tools->set_lasso_mode(1);
  tools->set_shape_mode(5);
  tools->set_vector_mode(2);
  tools->set_gradation_mode(2);
  // Five setters give four notices, with kinds 0 to 3 in the order of the calls; 13 is the chosen
  // lasso.
  EXPECT_EQ(modes.log, (std::vector<std::string>{"13,0", "13,1", "13,2", "13,3"}));
  // Counts set_tool and all five setters together: a single cursor refresh between them.
  EXPECT_EQ(host->cursor_updates, 1);
  EXPECT_EQ(engine->shape_mode, 4);
  // The poll that works out the tool also passes Shift and Alt on to the engine, and clears them
  // there on release.
  hold("shift alt");
  EXPECT_TRUE(engine->shift_held);
  EXPECT_TRUE(engine->alt_held);
  hold("");
  EXPECT_FALSE(engine->shift_held);
  EXPECT_FALSE(engine->alt_held);
  set_brush_shape_mode(nullptr, 3);  // the commands' form tolerates no tool state
  set_brush_shape_mode(tools, 3);
  EXPECT_EQ(get_brush_shape_mode(), 3);
}

TEST_F(ToolState, TheEffectiveToolsBrushBecomesCurrent) {
  // The folder and the settings are in place before the manager loads, and outlive it, since
  // locals are destroyed in reverse order.
  test::temp_program_folder folder("tool_state");
  test::test_settings settings;
  c_brush_mgr mgr;
  mgr.load_all();
  hold("ctrl");
  EXPECT_EQ(mgr.current_brush(), mgr.brush_for_tool(tool_eraser));
  hold("");
  EXPECT_EQ(mgr.current_brush(), mgr.brush_for_tool(tool_brush));
  // A change of modifiers that leaves the temporary tool as it was does not
  // pick a brush again.
  mgr.set_current_brush(mgr.brush_for_tool(tool_lasso), false);
  // No key is held and no fallback given, so the temporary tool stays as it was. Picking again
  // would bring back the brush of tool_brush; the lasso's brush staying current shows that nothing
  // was picked.
  tools->update_temp_tool(0);
  EXPECT_EQ(mgr.current_brush(), mgr.brush_for_tool(tool_lasso));
}

}  // namespace
