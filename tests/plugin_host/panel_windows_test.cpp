// The plug-in windows as the program makes them with a plug-in manager: the
// first plug-in's panel in each window's tab, none when only the second kind
// loaded, and the popups closing when another program window comes forward.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/windows/tool_form.h"
#include "base/services.h"
#include "picture/ports/plugin_notify.h"
#include "platform/core/debug.h"
#include "platform/gui/vcl/stdctrls.h"
#include "plugin_host/host_api.h"
#include "plugin_host/kvp_root_widget.h"
#include "plugin_host/plugin.h"
#include "plugin_host/plugin_manager.h"
#include "../platform/gui/vcl/vcl_test_util.h"
#include "../support/test_util.h"

namespace paint {
namespace {

namespace fs = std::filesystem;

class PlugInWindowsTest : public kvtest::vcl_fixture {
protected:
  void SetUp() override {
    kvtest::vcl_fixture::SetUp();
    test_hooks().program_folder = folder.path();
  }
  // The fixture library under the name the manager looks for.
  void install(const std::string& as) {
    fs::copy_file(fs::path(KV_PLUGIN_FIXTURES) / "fixture_plugin.so", fs::path(folder.path()) / (as + ".so"));
  }
  static KvpRootWidget* panel_of(TToolForm* form) {
    if (!form->page_control || form->page_control->PageCount() != 1) return nullptr;
    TTabSheet* sheet = form->page_control->Pages(0);
    return sheet->ControlCount() == 1 ? dynamic_cast<KvpRootWidget*>(sheet->Controls(0)) : nullptr;
  }

  kvtest::temp_dir folder;
  c_services services;
  debug_capture debug;
};

TEST_F(PlugInWindowsTest, EachWindowHostsTheFirstPlugInsPanelOfItsIndex) {
  install("kv_plus_qt");
  NPluginManager manager;
  ASSERT_TRUE(manager.plugins[0]->is_loaded());
  for (int index = 0; index < 3; ++index) {
    SCOPED_TRACE(index);
    debug.clear();
    std::unique_ptr<TToolForm> form(create_plugin_panel_form(index));
    KvpRootWidget* panel = panel_of(form.get());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->owner, manager.plugins[0]);
    EXPECT_EQ(panel->record.panel_index, index);
    EXPECT_EQ(panel->Align(), alClient);
    // The plug-in was asked to fill the record for this panel.
    EXPECT_TRUE(debug.contains("e2 " + std::to_string(index)));
  }
}

TEST_F(PlugInWindowsTest, OnlyTheSecondKindLoadedLeavesTheWindowsEmpty) {
  install("kv_ex");
  NPluginManager manager;
  ASSERT_FALSE(manager.plugins[0]->is_loaded());
  ASSERT_TRUE(manager.plugins[1]->is_loaded());
  std::unique_ptr<TToolForm> form(create_plugin_panel_form(1));
  ASSERT_NE(form->page_control, nullptr);
  EXPECT_EQ(form->page_control->PageCount(), 0);
  EXPECT_FALSE(debug.contains("e2 1"));
}

TEST_F(PlugInWindowsTest, APanelWindowComingForwardClosesTheShownPopup) {
  install("kv_plus_qt");
  NPluginManager manager;
  std::unique_ptr<TToolForm> form(create_plugin_panel_form(0));
  form->Show();
  pump();
  init_plugin_window_api(&manager.plugins[0]->block);
  manager.plugins[0]->block.host_create_popup_form(manager.plugins[0]);
  KvpRootWidget* popup = plugin_popup_controls().back();
  popup->record.host_show_popup(&popup->record, 300, 300, 60, 40);
  pump();
  ASSERT_TRUE(popup->popup_form->Visible());
  ASSERT_EQ(manager.popups, std::vector<KvpRootWidget*>{popup});

  // The senders below the host reach the manager's popups through the notice.
  host_hide_popups();
  EXPECT_FALSE(popup->popup_form->Visible());
  EXPECT_TRUE(manager.popups.empty());

  // And the panel window's own activation sends that notice.
  popup->record.host_show_popup(&popup->record, 300, 300, 60, 40);
  pump();
  ASSERT_TRUE(popup->popup_form->Visible());
  std::unique_ptr<TToolForm> other(create_plugin_panel_form(2));
  other->Show();
  other->SetFocus();
  pump();
  ASSERT_TRUE(other->Active());
  EXPECT_FALSE(popup->popup_form->Visible());
  EXPECT_TRUE(manager.popups.empty());
}

}  // namespace
}  // namespace paint
