// Command dispatch: the command objects first, then the groups by id; the
// canvas button refusing commands mid-stroke; the vector-layer allow-list; the
// picture told the running command; sounds; check marks; one "Unknown Error"
// box for any exception.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/test_util.h"
#include "app/views/canvas_link.h"
#include "app/services/color_mgr.h"
#include "app/paint_app.h"
#include "app/services/sounds.h"
#include "base/services.h"
#include "brush/ports/app_listener.h"
#include "brush/record/brush.h"
#include "commands/command.h"
#include "commands/config.h"
#include "commands/execute_command.h"
#include "picture/ports/mode_flags.h"
#include "platform/core/paths.h"
#include "platform/core/test_hooks.h"
#include "platform/core/wave_file.h"
#include "platform/gui/vcl/dialogs.h"
#include "support/source_tree.h"
#include "tools/tool_data.h"

namespace {

using namespace paint;

struct recording_listener : AppListener {
  std::vector<int> tools;
  std::vector<std::pair<int, int>> modes;
  bool throw_on_tool = false;
  void tool_changed(int id) override {
    if (throw_on_tool) throw kv_error("error");
    tools.push_back(id);
  }
  void tool_mode_changed(int id, int kind) override { modes.push_back({id, kind}); }
};

// The canvas view as the commands see it: a button the test holds and the
// view commands it hears.
struct fake_canvas : c_canvas_link {
  bool down = false;
  std::vector<int> view_commands;
  bool mouse_down() override { return down; }
  void execute_view_command(PicView*, int id) override { view_commands.push_back(id); }
  bool is_view_command_enabled(PicView*, int) override { return !down; }
};

class ExecuteCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    test_hooks().message_box = [](const message_box_call&) { return IDOK; };
    test_hooks().sound_sink = [this](std::string_view path, bool) { sounds.emplace_back(path); };
    config = add_config_services(services);
    app = add_app_services(services);
    auto fake = std::make_unique<fake_canvas>();
    canvas = fake.get();
    services.add<c_canvas_link>(std::move(fake));
    add_app_listener(&listener);
  }
  void TearDown() override {
    remove_app_listener(&listener);
    // The pictures the commands made go with the application, while the tile
    // managers it added after itself still exist.
    services.remove<c_paint_app>();
  }

  void set_sound_folder(const std::string& folder) { *config->find_s_param(30440)->target = folder; }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  // Before the services: the application plays its exit sound as it goes.
  std::vector<std::string> sounds;
  c_services services;
  c_config* config = nullptr;
  c_paint_app* app = nullptr;
  fake_canvas* canvas = nullptr;
  recording_listener listener;
};

TEST_F(ExecuteCommandTest, ToolCommandsSelectTheirTools) {
  struct tool_case {
    int command, tool;
  };
  for (const tool_case& k : {tool_case{0x8C01, 2}, tool_case{0x8C02, 3}, tool_case{0x8C03, 5},
                             tool_case{0x8C04, 6}, tool_case{0x8C10, 11}, tool_case{0x8C20, 8},
                             tool_case{0x8C21, 7}, tool_case{0x8C22, 13}, tool_case{0x8C23, 15},
                             tool_case{0x8C24, 17}, tool_case{0x8C25, 33}, tool_case{0x8C30, 1},
                             tool_case{0x8C31, 9}, tool_case{0x8C32, 10}, tool_case{0x8C40, 4},
                             tool_case{0x8C50, 12}, tool_case{0x8C51, 16}, tool_case{0x8C60, 29}}) {
    execute_command(k.command);
    EXPECT_EQ(get_tool_data()->tool_id, k.tool) << std::hex << k.command;
    EXPECT_EQ(listener.tools.back(), k.tool);
  }
}

TEST_F(ExecuteCommandTest, BrushShapeCommandsSetTheModeAndTellTheListeners) {
  execute_command(0x8C03);
  for (int m = 1; m <= 6; ++m) {
    execute_command(36000 + m);
    EXPECT_EQ(get_brush_shape_mode(), m);
    EXPECT_EQ(listener.modes.back(), std::make_pair(5, 0));
  }
}

TEST_F(ExecuteCommandTest, SwitchCommandsToggle) {
  ASSERT_TRUE(get_param_bool(30560));
  execute_command(0x9082);
  EXPECT_FALSE(get_param_bool(30560));
  execute_command(0x9082);
  EXPECT_TRUE(get_param_bool(30560));

  EXPECT_FALSE(layer_mask_paint_mode());
  execute_command(0x8570);
  EXPECT_TRUE(layer_mask_paint_mode());
}

// Each id with its answers while the canvas button is up and while it is
// held, and what running it leaves: a sound (the folder is "wav"), a view
// command heard, the selected tool, a parameter switched.
TEST_F(ExecuteCommandTest, GroupsRunWithTheButtonUpAndMostRefuseWhileItIsHeld) {
  set_sound_folder("wav");
  struct group_case {
    int id;
    bool enabled_up, enabled_down;
    const char* sound;  // when it runs; "" none
    int view_command;   // heard by the view when it runs; 0 none
    int tool;           // selected when it runs; 0 unchanged
    int switched;       // boolean parameter negated when it runs; 0 none
  };
  const group_case cases[] = {
      {0, true, true, "", 0, 0, 0},                      // no command
      {0x8205, true, false, "new_image2", 0, 0, 0},      // command object, file
      {0x8220, true, false, "", 0, 0, 0},                // exit runs nothing
      {0x8613, true, false, "", 0, 0, 30403},            // command object, selection
      {0x8C01, true, false, "brush_tool", 0, 2, 0},      // tools
      {0x8C22, true, false, "lasso_tool", 0, 13, 0},     //
      {0x8B12, true, false, "zoomin", 0x8B12, 0, 0},     // view: the view's own test
      {0x8B55, true, false, "", 0x8B55, 0, 0},           //
      {0x9082, true, true, "", 0, 0, 30560},             // options test no button
      {0x8901, true, true, "", 0, 0, 0},                 // sample brushes
      {0x9100, true, true, "", 0, 0, 0},                 // menu scripts
      {0x91FE, true, true, "", 0, 0, 0},                 //
      {0x9B10, true, true, "", 0, 0, 0},                 // reserved
      {0xA000, true, true, "", 0, 0, 0},                 // unassigned: ignored
      {0x82FF, false, false, "", 0, 0, 0},               // in no group
      {0x85FF, false, false, "", 0, 0, 0},               //
      {0x8BFF, false, false, "", 0, 0, 0},               //
      {0x8301, false, false, "", 0, 0, 0},               // undo: no picture
      {0x8602, false, false, "", 0, 0, 0},               // deselect: no picture
  };
  execute_command(0x8C30);  // the hand tool, so that every tool case changes it
  for (const group_case& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << k.id);
    for (bool down : {true, false}) {
      canvas->down = down;
      const bool enabled = down ? k.enabled_down : k.enabled_up;
      EXPECT_EQ(is_command_enabled(k.id), enabled) << "down " << down;
      sounds.clear();
      canvas->view_commands.clear();
      const int tool_before = get_tool_data()->tool_id;
      const bool switch_before = k.switched ? get_param_bool(k.switched) : false;

      execute_command(k.id);

      const bool ran = enabled;
      std::vector<std::string> want_sounds;
      if (ran && *k.sound) want_sounds.push_back(dir.path() + "/wav/" + k.sound + ".wav");
      EXPECT_EQ(sounds, want_sounds) << "down " << down;
      EXPECT_EQ(canvas->view_commands, (ran && k.view_command ? std::vector<int>{k.view_command} : std::vector<int>{}));
      EXPECT_EQ(get_tool_data()->tool_id, ran && k.tool ? k.tool : tool_before);
      if (k.switched) {
        EXPECT_EQ(get_param_bool(k.switched), ran ? !switch_before : switch_before);
      }
      if (ran && k.tool) execute_command(0x8C30);
    }
  }
  EXPECT_TRUE(test_hooks().message_box_log.empty());
}

TEST_F(ExecuteCommandTest, AnObjectThatCannotRunPlaysNoSoundEvenWhenCalledDirectly) {
  set_sound_folder("wav");
  canvas->down = true;
  Command* c = find_command_object(0x8205);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->can_execute());
  execute_command(0x8205);
  EXPECT_TRUE(sounds.empty());
  std::string name;
  c->name(name);
  EXPECT_EQ(name, "new2");
  EXPECT_EQ(c->query(), 0);
  EXPECT_EQ(find_command_object(0x8206 + 1), nullptr);
}

TEST_F(ExecuteCommandTest, SoundsNeedASoundFolder) {
  execute_command(0x8C01);
  EXPECT_TRUE(sounds.empty());
  set_sound_folder("wav");
  play_command_sound(0x8326);  // two ids share "copy"
  play_command_sound(0x8311);
  play_command_sound(0x8C60);  // the pattern tool has none
  EXPECT_EQ(sounds, (std::vector<std::string>{dir.path() + "/wav/copy.wav", dir.path() + "/wav/copy.wav"}));
}

// The program ships a sound for every name it plays: each id's sound and the
// start and exit sounds open as short PCM files from the resources.
TEST_F(ExecuteCommandTest, EverySoundPlayedShipsAsAWaveFile) {
  test_hooks().program_folder = kvtest::source_dir() + "/resources";
  set_sound_folder("wav");
  for (int id = 0x8000; id <= 0x9FFF; ++id) play_command_sound(id);
  EXPECT_GE(sounds.size(), 50u);
  play_sound("korvelpaintkidou");
  play_sound("korvelpaintsyuryou");
  // The settings written at exit go to the test's own folder.
  test_hooks().program_folder = dir.path();
  for (const std::string& path : sounds) {
    wave_file wave;
    ASSERT_TRUE(wave.open(path)) << path;
    EXPECT_EQ(wave.format().bits, 16) << path;
    EXPECT_GT(wave.duration_ms(), 30u) << path;
    EXPECT_LT(wave.duration_ms(), 1000u) << path;
  }
}

TEST_F(ExecuteCommandTest, VectorLayerAllowList) {
  struct allow_case {
    int id;
    bool allowed;
  };
  for (const allow_case& k : {allow_case{0x8301, true}, {0x8302, true}, {0x8C01, true},  {0x8C02, false},
                              {0x8B20, true},           {0x8B21, false}, {0x8B12, true},  {0x9011, true},
                              {0x9012, true},           {0x8205, true},  {0x8503, true},  {0x8D01, true},
                              {0x8E10, true},           {0x905A, true},  {0x8CA1, true},  {0x8CA4, true},
                              {0x8CA2, false},          {0x8402, false}, {0x830A, false}, {0x8601, false},
                              {0x82FF, false},          {0x9060, false}, {0, false}})
    EXPECT_EQ(is_allowed_on_vector_layer(k.id), k.allowed) << std::hex << k.id;
}

TEST_F(ExecuteCommandTest, PictureCommandScope) {
  struct scope_case {
    int id;
    bool scoped;
  };
  for (const scope_case& k : {scope_case{0x9060, true}, {0x9061, false}, {0x9000, false}, {0x90FE, false},
                              {0x8B12, false},          {0x8D01, false}, {0x8C01, true},  {0x8201, true},
                              {0x8324, true},           {0x9100, true},  {0xA000, true},  {0x90FF, true}})
    EXPECT_EQ(uses_picture_command_scope(k.id), k.scoped) << std::hex << k.id;
}

TEST_F(ExecuteCommandTest, CheckMarksFollowTheSettingsTheBrushAndTheColours) {
  struct param_case {
    int param;
    double value;
    int id;
    bool checked;
  };
  const param_case cases[] = {
      {30613, 1000000, 0x90CA, true}, {30613, 1000000, 0x90CB, false}, {30613, 300, 0x90CB, true},
      {30613, 500, 0x90CC, true},     {30621, 60, 0x90B4, true},       {30621, 1200, 0x90B9, false},
      {30621, 600, 0x90B8, true},     {30610, 0, 0x90C0, true},        {30610, 20, 0x90C4, true},
      {30610, 20, 0x90C3, false},     {30612, 15, 0x90D3, true},       {30612, 15, 0x90D0, false},
      {30600, 0, 0x90E0, true},       {30600, 0, 0x90E4, false},       {30600, 4, 0x90E4, true},
      {30600, 3, 0x90E4, false},      {30600, 3, 0x90E0, false},
  };
  for (const param_case& k : cases) {
    config->set_param_double(k.param, k.value);
    EXPECT_EQ(is_command_checked(k.id), k.checked) << std::hex << k.id << std::dec << " " << k.value;
  }
  for (int switch_param : {30625, 30550, 30630, 30560, 30403, 30622, 30620}) {
    const int id = switch_param == 30625   ? 0x9045
                   : switch_param == 30550 ? 0x9055
                   : switch_param == 30630 ? 0x9069
                   : switch_param == 30560 ? 0x9082
                   : switch_param == 30403 ? 0x8613
                   : switch_param == 30622 ? 0x90B3
                                           : 0x90C7;
    for (bool on : {true, false}) {
      config->set_param_bool(switch_param, on);
      EXPECT_EQ(is_command_checked(id), on) << std::hex << id;
    }
  }

  c_brush* brush = get_current_brush();
  ASSERT_NE(brush, nullptr);
  brush->params[44].value_i32 = 5;
  brush->params[41].value_i32 = 1;
  EXPECT_FALSE(is_command_checked(0x9071));
  EXPECT_TRUE(is_command_checked(0x9075));
  EXPECT_TRUE(is_command_checked(0x90A2));
  EXPECT_FALSE(is_command_checked(0x90A3));

  ColorMgr* colors = get_app_color_mgr();
  ASSERT_NE(colors, nullptr);
  EXPECT_FALSE(is_command_checked(0x9051));
  colors->set_link(true);
  colors->link_s = false;
  EXPECT_TRUE(is_command_checked(0x9051));
  EXPECT_TRUE(is_command_checked(0x9052));
  EXPECT_FALSE(is_command_checked(0x9053));

  EXPECT_FALSE(layer_mask_paint_mode());
  execute_command(0x8570);
  EXPECT_TRUE(is_command_checked(0x8570));
  // Without a picture or view, and for ids with no check mark.
  for (int id : {0x8538, 0x8B20, 0x8B22, 0x8B24, 0x9083, 0x8C01, 0x1234}) EXPECT_FALSE(is_command_checked(id)) << id;
}

TEST_F(ExecuteCommandTest, AThrowingCommandEndsInOneUnknownErrorBox) {
  listener.throw_on_tool = true;
  execute_command(0x8C01);
  ASSERT_EQ(test_hooks().message_box_log.size(), 1u);
  EXPECT_EQ(test_hooks().message_box_log[0].text, "Unknown Error");
  EXPECT_EQ(test_hooks().message_box_log[0].caption, "KorvelPaint");
  // Without an active picture the picture commands do nothing, quietly.
  listener.throw_on_tool = false;
  execute_command(0x8602);
  execute_command(33572);
  execute_command(0x1234);
  EXPECT_EQ(test_hooks().message_box_log.size(), 1u);
}

}  // namespace
