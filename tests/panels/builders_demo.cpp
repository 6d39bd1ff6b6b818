// Builders as they stand before any controller fills them, for a look under a
// real X server: KV_BUILDER=preferences or new shows that dialog's form,
// brush or color that panel on a plain form
// (KV_DEMO=builders_demo KV_BUILDER=brush KV_SHOT_SIZE=640x820 scripts/screenshot.sh).
// Prints "ready" once painted and closes after the given milliseconds.
#include <cstdlib>
#include <memory>
#include <string>

#include "app/services/color_mgr.h"
#include "base/settings/config_file.h"
#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "base/settings/ui_config.h"
#include "demo_run.h"
#include "panels/builders/brush_panel_objects.h"
#include "panels/builders/color_ctrl_object_base.h"
#include "sgui/dialogs/form_objects.h"

int main(int argc, char** argv) {
  const int ms = argc > 1 ? std::atoi(argv[1]) : 3000;
  const char* which = std::getenv("KV_BUILDER");
  const std::string kind = which ? which : "preferences";
  Application->Initialize();
  {
    paint::c_services services;
    auto* registry = services.add(std::make_unique<paint::c_param_registry>());
    registry->register_table(paint::c_param_env{});
    services.add(std::make_unique<paint::c_main_config>());
    services.add(std::make_unique<paint::c_ui_config>());
    services.add<paint::c_sgui_host>(std::make_unique<kvtest::demo_host>());
    services.add<paint::c_color_mgr>(std::make_unique<paint::ColorMgr>());

    std::unique_ptr<sgui::TKVUIObject> built;
    TForm* form = nullptr;
    if (kind == "new") {
      auto* b = new sgui::TNewFormObjectBase;
      built.reset(b);
      form = b->form;
    } else if (kind == "brush" || kind == "color") {
      form = new TForm(Application);
      TPanel* panel;
      if (kind == "brush") {
        auto* b = new paint::TBrushCtrl1ObjectBase;
        built.reset(b);
        panel = b->panel;
      } else {
        auto* b = new paint::TColorCtrl1ObjectBase;
        built.reset(b);
        panel = b->panel;
      }
      form->SetBorderStyle(bsNone);
      form->SetBounds(0, 0, panel->Width(), panel->Height());
      panel->SetParent(form);
    } else {
      auto* b = new sgui::TOptionFormObjectBase;
      built.reset(b);
      form = b->form;
    }
    form->SetLeft(0);
    form->SetTop(0);
    kvtest::run_demo(form, ms);
    const bool panel_shown = kind == "brush" || kind == "color";
    built.reset();  // a dialog builder frees its form, a panel builder its panel
    if (panel_shown) delete form;
  }
  return 0;
}
