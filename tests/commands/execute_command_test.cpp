// Commands run so far: tool selection, brush shapes, the two switches, and the
// "Unknown Error" box when a command throws.
#include <gtest/gtest.h>

#include <vector>

#include "../support/test_util.h"
#include "app/paint_app.h"
#include "base/services.h"
#include "brush/app_listener.h"
#include "commands/config.h"
#include "commands/execute_command.h"
#include "picture/mode_flags.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"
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

class ExecuteCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    test_hooks().message_box = [](const message_box_call&) { return IDOK; };
    config = add_config_services(services);
    app = add_app_services(services);
    add_app_listener(&listener);
  }
  void TearDown() override { remove_app_listener(&listener); }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  c_services services;
  c_config* config = nullptr;
  c_paint_app* app = nullptr;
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

TEST_F(ExecuteCommandTest, AThrowingCommandEndsInOneUnknownErrorBox) {
  listener.throw_on_tool = true;
  execute_command(0x8C01);
  ASSERT_EQ(test_hooks().message_box_log.size(), 1u);
  EXPECT_EQ(test_hooks().message_box_log[0].text, "Unknown Error");
  EXPECT_EQ(test_hooks().message_box_log[0].caption, "Velloby Korvel");
  // Without an active picture the picture commands do nothing, quietly.
  listener.throw_on_tool = false;
  execute_command(0x8602);
  execute_command(33572);
  execute_command(0x1234);
  EXPECT_EQ(test_hooks().message_box_log.size(), 1u);
}

}  // namespace
