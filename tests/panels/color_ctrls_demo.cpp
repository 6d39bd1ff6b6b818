// The colour panel in both picker styles beside a tool option panel and the
// curve editor, for a look under a real X server
// (KV_DEMO=panels_color_ctrls_demo KV_SHOT_SIZE=900x660 scripts/screenshot.sh).
// Prints "ready" once painted and closes after the given milliseconds.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/services/color_mgr.h"
#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "base/settings/ui_config.h"
#include "demo_run.h"
#include "panels/color/color_ctrl_object.h"
#include "panels/tool_option_objects.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/menus.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/panel2.h"
#include "sgui/widgets/spline_ctrl.h"
#include "support/source_tree.h"
#include "tools/tool_data.h"

int main(int argc, char** argv) {
  const int ms = argc > 1 ? std::atoi(argv[1]) : 3000;
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("kv_color_ctrls_demo_" + std::to_string(::getpid()));
  fs::create_directories(folder / "config");
  Application->Initialize();
  {
    paint::scoped_test_hooks hooks;
    paint::test_hooks().program_folder = kvtest::source_dir() + "/resources";
    paint::c_services services;
    auto* registry = services.add(std::make_unique<paint::c_param_registry>());
    paint::register_tool_params(*registry, {});
    services.add(std::make_unique<paint::c_main_config>());
    services.add(std::make_unique<paint::c_ui_config>());
    services.add<paint::c_sgui_host>(std::make_unique<kvtest::demo_host>());
    auto* tools = services.add(std::make_unique<paint::c_tool_data>());
    auto* colors = static_cast<paint::ColorMgr*>(services.add<paint::c_color_mgr>(std::make_unique<paint::ColorMgr>()));
    colors->set_color_index(1);
    colors->set_select_color(Rgb(40, 90, 200));
    colors->set_color_index(0);
    colors->set_select_color(Rgb(200, 90, 40));

    auto* form = new TForm(Application);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 900, 660);
    auto* back = new sgui::TPanel2(form);
    back->SetParent(form);
    back->SetBounds(0, 0, 900, 660);

    // Ring and triangle, then the square and bar with the HSV sliders shown,
    // each in a column of its own as in a panel window.
    auto column = [&](int left) {
      auto* c = new sgui::TPanel2(form);
      c->SetParent(back);
      c->SetBounds(left, 4, 215, 650);
      return c;
    };
    paint::TColorCtrl1Object ring_panel("");
    ring_panel.panel->SetParent(column(4));
    ring_panel.UpdateLayout();
    registry->set_param_double(30306, 0);
    paint::TColorCtrl1Object square_panel("demo_square");
    square_panel.panel->SetParent(column(226));
    square_panel.MenuItemClick(square_panel.hsv_sliders_item);
    square_panel.UpdateLayout();

    // The shape tool's options in mode 4 and a curve with three points.
    tools->create_option_objects(paint::make_tool_option_object);
    tools->set_shape_mode(4);
    TPanel* shape = tools->get_option_panel(15);
    shape->SetParent(back);
    shape->SetBounds(460, 4, shape->Width(), shape->Height());
    auto* curve = new paint::TSplineCtrl(form);
    curve->SetParent(back);
    curve->SetBounds(460, 200, 200, 150);
    curve->caption = "RGB";
    curve->SetCurveText("0 0 1200 2400 3000 3300 4096 4096");

    kvtest::run_demo(form, ms);
    delete form;
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}
