// Main window 0 of the UI manager with its side panels and the layout page
// open, the left panel's box selected so that its editor shows, for a look
// under a real X server (KV_DEMO=layout_page_demo KV_SHOT_SIZE=640x400
// scripts/screenshot.sh).
#include <cstdlib>
#include <memory>

#include "../sgui/layer_pic.h"
#include "base/settings/layout_config.h"
#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "base/settings/ui_config.h"
#include "brush/record/brush.h"
#include "brush/record/brush_mgr.h"
#include "demo_run.h"
#include "panels/panel_ctrls.h"
#include "platform/core/test_hooks.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/layout_page/layout_ctrl.h"
#include "sgui/layout_page/layout_rows.h"
#include "sgui/pages/kv_pages.h"
#include "sgui/panels/kv_panel.h"
#include "sgui/ui_mgr.h"
#include "support/source_tree.h"
#include "tools/tool_data.h"

// Builds the services first, then the manager and its window, because the manager is created from
// what is registered by then. The locals are destroyed in reverse order, so the hooks outlive the
// services and the brush outlives the brush manager that points to it.
int main(int argc, char** argv) {
  // Run length in milliseconds; a first argument that is no number gives 0, not the default.
  const int ms = argc > 1 ? std::atoi(argv[1]) : 3000;
  Application->Initialize();
  paint::scoped_test_hooks hooks;
  paint::test_hooks().program_folder = kvtest::source_dir() + "/resources";
  paint::c_services services;
  kvtest::add_picture_services(services);
  auto* registry = services.add(std::make_unique<paint::c_param_registry>());
  registry->register_table(paint::c_param_env{});
  services.add(std::make_unique<paint::c_main_config>());
  services.add(std::make_unique<paint::c_ui_config>());
  auto* layout = services.add(std::make_unique<paint::c_layout_config>());
  services.add(std::make_unique<paint::c_tool_data>());
  // Registered under its base type, so the pointer is cast back to reach idle().
  auto* host = static_cast<kvtest::demo_host*>(
      services.add<paint::c_sgui_host>(std::make_unique<kvtest::demo_host>()));
  paint::add_panel_ctrl_maker(services);
  paint::c_brush brush;
  auto brushes = std::make_unique<paint::c_brush_mgr>();
  brushes->set_current_brush(&brush, false);
  // Written before create_ui_mgr so that window 0 starts with them; 640 by 400 matches the shot
  // size.
  paint::config_set_int(layout, "main_form[0].start", -1);
  paint::config_set_int(layout, "kvform[0].left", 0);
  paint::config_set_int(layout, "kvform[0].top", 0);
  paint::config_set_int(layout, "kvform[0].width", 640);
  paint::config_set_int(layout, "kvform[0].height", 400);

  paint::create_ui_mgr();
  sgui::TKorvelPaintForm* window = paint::get_ui_mgr()->open_forms.at(0);
  window->pages->OpenPage(sgui::kLayoutPageId);
  sgui::TKVTab* tab = window->pages->tabs.at(0);
  // An unchecked cast: it holds only while the first tab is the layout page.
  auto* page = static_cast<sgui::TLayoutCtrl*>(tab->page_control);
  host->idle();

  // The callback captures locals by reference, so they must stay alive for the whole run.
  kvtest::run_demo(window, ms, [&] {
    host->idle();
    // The window box's first panel box: the left brush panel.
    for (int i = 0; i < page->desktop->ControlCount(); ++i)
      if (auto* box = dynamic_cast<sgui::LKVForm*>(page->desktop->Controls(i)))
        for (int k = 0; k < box->ControlCount(); ++k)
          if (auto* p = dynamic_cast<sgui::LKVPanel*>(box->Controls(k)); p && p->panel->kind == 1) p->LButtonDown(1, 1, 0);
    host->idle();
  });
  // Destroyed by hand while the services still exist; the host then gets one more idle pass.
  paint::destroy_ui_mgr();
  host->idle();
  return 0;
}
