// A temporary key binding's release gives the user's colours back exactly, in
// the colour and the grey build. The grey build reads the colours as greys (the
// blue component), so a binding that saved those readings gave green
// (0, 200, 0) back as black.
#include <gtest/gtest.h>

#include <vector>

#include "../support/test_util.h"
#include "app/keys/key_presets.h"
#include "app/keys/key_routing.h"
#include "app/paint_app.h"
#include "base/services.h"
#include "brush/ports/color_mgr.h"
#include "commands/config.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/dialogs.h"
#include "tools/key_state.h"

namespace {

using namespace paint;

std::vector<int> rgb(Rgb c) { return {c.r, c.g, c.b}; }

class KeyBindingColourTest : public ::testing::Test {
protected:
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    test_hooks().message_box = [](const message_box_call&) { return IDOK; };
    test_hooks().clock = [this] { return now; };
    add_config_services(services);
    add_app_services(services)->set_tool(1);  // the hand
    reset_key_routing();
    key_state = c_key_state();
  }
  void TearDown() override {
    reset_key_routing();
    key_state = c_key_state();
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
  uint32_t now = 10000;
  c_services services;
};

TEST_F(KeyBindingColourTest, ReleasingATemporaryBindingGivesBothColoursBackExactly) {
  c_key_cmd2& a = get_key_presets()->at(key_table_plain, 'A');
  a.enabled = a.temporary = true;
  a.apply_color = a.apply_back_color = true;
  a.key_color = Rgb(0, 0, 255);
  a.key_back_color = Rgb(255, 255, 255);

  c_color_mgr* colors = get_color_mgr();
  ASSERT_NE(colors, nullptr);
  colors->set_select_color(Rgb(0, 200, 0));
  colors->set_back_color(Rgb(200, 100, 0));

  // A first press: its release puts back what the binding changed.
  route_key_down('A', 0);
  EXPECT_EQ(rgb(colors->get_select_color()), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(rgb(colors->get_back_color()), (std::vector<int>{255, 255, 255}));
  now += 100;
  route_key_up('A', 0);
  EXPECT_EQ(rgb(colors->get_select_color()), (std::vector<int>{0, 200, 0}));
  EXPECT_EQ(rgb(colors->get_back_color()), (std::vector<int>{200, 100, 0}));
}

}  // namespace
