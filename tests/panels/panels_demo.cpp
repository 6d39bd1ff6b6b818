// The tool palette in both sizes, the brush and bucket option controls and
// the two layer rows over a small picture, for a look under a real X server
// with the icons of resources/icon. Prints "ready" once painted and closes
// after the given milliseconds (KV_DEMO=panels_demo KV_SHOT_SIZE=640x400
// scripts/screenshot.sh).
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "../sgui/layer_pic.h"
#include "demo_run.h"
#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "base/settings/ui_config.h"
#include "panels/layer_panel.h"
#include "panels/tool_options/tool_option_panel.h"
#include "panels/tool_panel.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/stdctrls.h"
#include "platform/gui/vcl/forms.h"
#include "sgui/panel2.h"
#include "sgui/sgui_host.h"
#include "support/source_tree.h"
#include "tools/tool_data.h"

using kvtest::demo_host;

// Services are set up before controls are made, and the tool state is filled in first too, so the
// palettes and option controls are built over tool 2. Teardown runs the other way: form, then
// picture, with the services going last when main returns.
int main(int argc, char** argv) {
  // The first argument is the time in milliseconds; text that is not a number gives 0 through
  // atoi, and no argument gives 3000.
  const int ms = argc > 1 ? std::atoi(argv[1]) : 3000;
  Application->Initialize();
  paint::scoped_test_hooks hooks;
  paint::test_hooks().program_folder = kvtest::source_dir() + "/resources";
  paint::c_services services;
  kvtest::add_picture_services(services);
  auto* registry = services.add(std::make_unique<paint::c_param_registry>());
  registry->register_table(paint::c_param_env{});
  services.add(std::make_unique<paint::c_main_config>());
  auto* look = services.add(std::make_unique<paint::c_ui_config>());
  auto* tools = services.add(std::make_unique<paint::c_tool_data>());
  auto* host = static_cast<demo_host*>(services.add<paint::c_sgui_host>(std::make_unique<demo_host>()));
  auto pic = kvtest::build_pic(64, 64, {"bg", "]", "in", "[grp", "top"});
  pic->current_layer = pic->get_layer(4);
  pic->current_layer->opacity = 160;
  pic->current_layer->group_prev = 1;
  // The host gets a bare pointer while pic keeps ownership, so it must be cleared before the
  // picture is freed.
  host->active = pic.get();
  tools->tool_id = 2;
  tools->brush_shape_mode = 5;

  auto* form = new TForm(Application);
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, 640, 400);
  auto* panel = new sgui::TPanel2(form);
  panel->SetParent(form);
  panel->SetBounds(0, 0, 640, 400);

  auto* small = new paint::TToolPanel(form);
  small->SetParent(panel);
  small->SetBounds(8, 8, 10, 10);
  small->SetLayoutWidth(140);
  // The button size is one shared setting, so it is 24 only while the large palette is made and
  // laid out, then goes to 22 for the controls that follow.
  paint::config_set_int(look, "button_size", 24);
  auto* large = new paint::TToolPanel(form);
  large->SetParent(panel);
  large->SetBounds(8, 60, 10, 10);
  large->SetLayoutWidth(190);
  paint::config_set_int(look, "button_size", 22);

  auto* options = new paint::TToolOptionPanel(form);
  options->SetParent(panel);
  options->SetBounds(8, 130, 10, 10);
  options->SetLayoutWidth(200);
  auto* bucket = new paint::TBucketOptionCtrl(form);
  bucket->SetParent(panel);
  bucket->SetBounds(220, 130, 200, 230);

  auto* row1 = new paint::TLayerPanel1(form);
  row1->SetParent(panel);
  row1->SetBounds(430, 8, 10, 10);
  row1->SetLayoutWidth(200);
  auto* row2 = new paint::TLayerPanel2(form);
  row2->SetParent(panel);
  // The height of the first row is read after its SetLayoutWidth call, because the 10 by 10 bounds
  // are only a starting size. A row 40 high would put this one at 8 + 40 + 4 = 52.
  row2->SetBounds(430, 8 + row1->Height() + 4, 10, 10);
  row2->SetLayoutWidth(200);
  host->idle();

  kvtest::run_demo(form, ms, [&] { host->idle(); });
  // The controls go while the host, the services and the picture they read are still alive.
  delete form;
  host->active = nullptr;
  pic.reset();
  return 0;
}
