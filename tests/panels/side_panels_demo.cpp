// Three side panels filled by the control factory with the program's panel
// contents: kind 0 (colour and brush groups, one folded), kind 1 (navigator
// and layer groups over a small picture) and kind 20 (tool box and options),
// for a look under a real X server. Prints "ready" once painted and closes
// after the given milliseconds (KV_DEMO=side_panels_demo KV_SHOT_SIZE=640x400
// scripts/screenshot.sh).
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "../sgui/layer_pic.h"
#include "demo_run.h"
#include "base/settings/config_file.h"
#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "base/settings/ui_config.h"
#include "brush/record/brush.h"
#include "brush/record/brush_mgr.h"
#include "brush/brush_settings.h"
#include "panels/panel_ctrls.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/app_message.h"
#include "sgui/panel2.h"
#include "sgui/panels/kv_panel.h"
#include "sgui/sgui_host.h"
#include "support/source_tree.h"
#include "tools/tool_data.h"

namespace {

using kvtest::demo_host;

struct demo_brush_settings : paint::c_brush_settings {
  demo_brush_settings() { paint::set_brush_settings(this); }
  ~demo_brush_settings() override { paint::set_brush_settings(nullptr); }
  double max_brush_size() const override { return 400; }
};

}  // namespace

int main(int argc, char** argv) {
  const int ms = argc > 1 ? std::atoi(argv[1]) : 3000;
  Application->Initialize();
  paint::scoped_test_hooks hooks;
  paint::test_hooks().program_folder = kvtest::source_dir() + "/resources";
  demo_brush_settings brush_settings;
  paint::c_services services;
  kvtest::add_picture_services(services);
  auto* registry = services.add(std::make_unique<paint::c_param_registry>());
  registry->register_table(paint::c_param_env{});
  services.add(std::make_unique<paint::c_main_config>());
  services.add(std::make_unique<paint::c_ui_config>());
  auto* tools = services.add(std::make_unique<paint::c_tool_data>());
  auto* host = static_cast<demo_host*>(services.add<paint::c_sgui_host>(std::make_unique<demo_host>()));
  paint::add_panel_ctrl_maker(services);
  paint::c_brush brush;
  auto brushes = std::make_unique<paint::c_brush_mgr>();
  brushes->set_current_brush(&brush, false);
  auto pic = kvtest::build_pic(64, 64, {"bg", "]", "in", "[grp", "top"});
  pic->current_layer = pic->get_layer(4);
  host->active = pic.get();
  tools->tool_id = 2;

  auto* form = new TForm(Application);
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, 640, 400);
  auto* back = new sgui::TPanel2(form);
  back->SetParent(form);
  back->SetBounds(0, 0, 640, 400);

  paint::c_config_file layout;
  layout.set_int("panel[0,0][40].visible", 0);  // room for the brush groups
  layout.set_int("panel[0,0][5].fold", 1);
  layout.set_int("panel[0,0][0].ctrl[2575].visible", 0);
  struct place {
    int kind, left, width;
  };
  for (const place& p : {place{0, 4, 210}, place{1, 218, 210}, place{20, 432, 204}}) {
    auto* panel = new sgui::TKVPanel(form);
    panel->kind = p.kind;
    panel->SetParent(back);
    panel->SetBounds(p.left, 4, p.width, 392);
    panel->LoadConfig(&layout, 0);
    panel->UpdateLayout();
  }
  host->idle();

  kvtest::run_demo(form, ms, [&] { host->idle(); });
  delete form;
  host->idle();
  host->active = nullptr;
  pic.reset();
  return 0;
}
