// The tool, window and help handlers: which window each id reaches, what it
// needs to exist first, layouts, pages, the tool box and simple panel, and
// the sound switch.
#include <filesystem>

#include "app/windows/tool_box.h"
#include "app/windows/tool_form.h"
#include "base/settings/param_registry.h"
#include "commands/execute_command.h"
#include "tools/brush_shape_text.h"
#include "handler_fixture.h"
#include "tools/tool_data.h"

namespace kvtest {
namespace {

using WindowHandlers = HandlerTest;

TEST_F(WindowHandlers, EachWindowIdReachesItsWindowOrNothing) {
  // These three ids log "toggle", where an absent window logs "toggle none". Absence disables
  // 0x8D12 but not 0x8D02, which is still offered and asks for its window to be opened first.
  ui->existing_forms = {0x8D01, 0x8D11, 0x8D90};
  struct row {
    int id;
    bool enabled;
    std::vector<std::string> log;
  };
  // The log writes ids in decimal: 0x8D01 is 36097, 0x8D90 is 36240.
  const std::vector<row> rows = {
      {0x8D00, true, {}},
      {0x8D01, true, {"open 36097", "toggle"}},
      {0x8D02, true, {"open 36098", "toggle none"}},
      {0x8D03, true, {"open 36099", "toggle none"}},
      {0x8D04, true, {"open 36100", "toggle none"}},
      {0x8D05, true, {}},
      {0x8D06, true, {"toggle panels"}},
      {0x8D07, true, {"toggle none"}},  // never created here
      {0x8D08, true, {"toggle none"}},
      {0x8D09, true, {"toggle all"}},
      {0x8D0A, false, {}},
      {0x8D11, true, {"toggle"}},
      {0x8D12, false, {}},  // custom window 2 does not exist
      {0x8D1A, true, {"vec pressure"}},
      {0x8D1B, true, {"open 36123", "toggle none"}},
      {0x8D1C, true, {"open 36124", "toggle none"}},
      {0x8D20, true, {"custom panel"}},
      {0x8D21, true, {"key form"}},
      {0x8D28, true, {"open 36136", "toggle none"}},
      {0x8D29, false, {}},  // no layer view
      {0x8D30, true, {}},
      {0x8D33, true, {"save layout 3"}},
      {0x8D37, false, {}},
      {0x8D40, true, {}},
      {0x8D43, false, {}},  // no layout3.cfg
      {0x8D60, true, {"icon size"}},
      {0x8D61, true, {"color box"}},
      {0x8D62, true, {"arrangement"}},
      {0x8D70, false, {}},  // no simple panel
      {0x8D7A, false, {}},  // no main window
      {0x8D80, false, {}},
      {0x8D81, false, {}},
      {0x8D90, true, {"open 36240", "toggle"}},
      {0x8D92, true, {"open 36242", "toggle none"}},
      {0x8D93, false, {}},  // three plug-in windows only
      {0x8D9E, false, {}},
      {0x8DFE, false, {}},
  };
  canvas->down = true;  // window commands do not wait for the button
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.id);
    EXPECT_EQ(is_command_enabled(r.id), r.enabled);
    // Cleared after the enabled query, so that only what execute_command does is compared.
    ui->log.clear();
    execute_command(r.id);
    // A disabled id is executed too and must leave the log empty, so execute_command may not rely
    // on its caller having asked first.
    EXPECT_EQ(ui->log, r.enabled ? r.log : std::vector<std::string>{});
  }
}

TEST_F(WindowHandlers, LayoutsPagesTabsAndTheSimplePanelFollowWhatExists) {
  // The file is looked for after set-up, not remembered from it: 0x8D43 is off in the table above
  // and on once layout3.cfg exists. The offset from 0x8D40 is the layout number, so 0x8D44 wants
  // layout 4 and stays off.
  write_file(dir.path() + "/config/layout3.cfg", "");
  EXPECT_TRUE(is_command_enabled(0x8D43));
  EXPECT_FALSE(is_command_enabled(0x8D44));
  execute_command(0x8D43);
  EXPECT_EQ(ui->log, std::vector<std::string>{"load layout 3"});

  ui->main_form = true;
  EXPECT_TRUE(is_command_enabled(0x8D7A));
  EXPECT_TRUE(is_command_enabled(0x8D80));
  ui->log.clear();
  execute_command(0x8D7A);
  execute_command(0x8D81);
  EXPECT_EQ(ui->log, (std::vector<std::string>{"tab bar", "page 36225"}));
  // An open page turns off both page ids, including 0x8D81, which ran just before.
  ui->page_open = true;
  EXPECT_FALSE(is_command_enabled(0x8D80));
  EXPECT_FALSE(is_command_enabled(0x8D81));

  ui->simple_panel = true;
  ui->log.clear();
  // The offset from 0x8D70 picks the part, and each part keeps its own state: turning 2 on in
  // between does not disturb 0, so the second 0x8D70 turns 0 off.
  for (int id : {0x8D70, 0x8D72, 0x8D70}) execute_command(id);
  EXPECT_EQ(ui->log, (std::vector<std::string>{"simple 0 on", "simple 2 on", "simple 0 off"}));

  ui->layer_view = true;
  // Read first and compared for a flip, so the test does not depend on the setting's default.
  const bool mirror = get_param_bool(30581);
  execute_command(0x8D29);
  EXPECT_NE(get_param_bool(30581), mirror);
}

// Without a stand-in, a window that exists is shown and focused when hidden
// and hidden and marked closed when shown.
TEST_F(WindowHandlers, ToggleShowsThenHidesAnExistingPanelWindow) {
  services.remove<c_command_ui>();
  auto form = std::make_unique<TToolForm>(nullptr);
  app->brush_form = form.get();
  ASSERT_FALSE(form->Visible());
  execute_command(0x8D01);
  EXPECT_TRUE(form->Visible());
  EXPECT_FALSE(form->closed);
  execute_command(0x8D01);
  EXPECT_FALSE(form->Visible());
  EXPECT_TRUE(form->closed);
  // The local unique_ptr owns the form and app only borrows it, so the pointer is cleared before
  // the form is destroyed at the end of the scope.
  app->brush_form = nullptr;
}

// Without a stand-in, the layer window is made on its first toggle, and the
// layout and tool box commands reach the application's windows.
TEST_F(WindowHandlers, WindowCommandsReachTheApplicationsWindows) {
  services.remove<c_command_ui>();
  app->create_panel_forms();
  execute_command(0x8D02);
  // The form must exist before the next line dereferences it.
  ASSERT_NE(app->layer_form, nullptr);
  EXPECT_TRUE(app->layer_form->Visible());
  execute_command(0x8D61);
  EXPECT_FALSE(is_tool_box_color_box_visible(app->tool_box_form));
  app->destroy_panel_forms();
}

TEST_F(WindowHandlers, ToolIdsWithoutAnActionAreOfferedAndChangeNothing) {
  // Picks a known tool first, seen below as tool_id 1, so that a change made by one of the ids in
  // the loop would show.
  execute_command(0x8C30);
  for (int id : {0x8C05, 0x8C52, 0x8CFE}) {
    EXPECT_TRUE(is_command_enabled(id)) << std::hex << id;
    execute_command(id);
    EXPECT_EQ(get_tool_data()->tool_id, 1);
  }
  // Unlike the window commands, a tool id is refused while the button is down.
  canvas->down = true;
  EXPECT_FALSE(is_command_enabled(0x8C05));

  struct row {
    int id;
    const char *name, *hint;
  };
  for (const row& r : {row{0x8CA3, "連続直線", "Ctrl+クリック 描画"}, row{0x8CA4, "曲線", "Ctrl+クリック 描画"},
                       row{0x8CA1, "", ""}, row{0x8CA5, "", ""}, row{0, "", ""}}) {
    EXPECT_EQ(brush_shape_name(r.id), r.name) << std::hex << r.id;
    EXPECT_EQ(brush_shape_hint(r.id), r.hint) << std::hex << r.id;
  }
}

TEST_F(WindowHandlers, HelpAboutWaitsForTheButtonAndSoundsSwitchTheFolder) {
  c_s_param* folder = config->find_s_param(30440);
  ASSERT_NE(folder, nullptr);
  *folder->target = "my sounds";
  canvas->down = true;
  EXPECT_FALSE(is_command_enabled(0x8E10));
  for (int id : {0x8E11, 0x8E15, 0x8E16}) EXPECT_TRUE(is_command_enabled(id)) << std::hex << id;
  EXPECT_FALSE(is_command_enabled(0x8E12));
  // Both sound commands run with the button still down and write straight to the setting's target,
  // replacing even a folder the user chose.
  execute_command(0x8E16);
  EXPECT_EQ(*folder->target, "wav");
  execute_command(0x8E15);
  EXPECT_EQ(*folder->target, "");
  // 0x8E10 needs the button released. The log then holds "about" alone, so the sound commands
  // asked nothing of the ui.
  canvas->down = false;
  execute_command(0x8E10);
  EXPECT_EQ(ui->log, std::vector<std::string>{"about"});
}

}  // namespace
}  // namespace kvtest
