// The colour panel's rows for a look under a real X server: the HSV and RGB
// sliders on a colour and the swatch control over a palette of hues, greys
// and ramps (KV_DEMO=color_panel_demo KV_SHOT_SIZE=320x480
// scripts/screenshot.sh). Prints "ready" once painted and closes after the
// given milliseconds; the palettes live in a temporary program folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/services/color_mgr.h"
#include "base/settings/config_file.h"
#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "base/settings/ui_config.h"
#include "demo_run.h"
#include "panels/color/color_sliders.h"
#include "panels/color/swatch.h"
#include "platform/core/test_hooks.h"
#include "sgui/panel2.h"

int main(int argc, char** argv) {
  const int ms = argc > 1 ? std::atoi(argv[1]) : 3000;
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("kv_color_demo_" + std::to_string(::getpid()));
  fs::create_directories(folder / "config");
  {
    // Tab 0: 16 rows of hues, each row darker; the last row greys.
    std::ofstream out(folder / "config" / "cols00.act", std::ios::binary);
    for (int i = 0; i < 256; ++i) {
      const int row = i / 16, column = i % 16;
      const Rgb c = row == 15 ? Rgb(uint8_t(column * 17), uint8_t(column * 17), uint8_t(column * 17))
                              : paint::hsv_to_rgb_exact(Hsv(column * 360 / 16, 255, uint8_t(255 - row * 14)));
      out.put(char(c.r)).put(char(c.g)).put(char(c.b));
    }
  }
  Application->Initialize();
  {
    paint::scoped_test_hooks hooks;
    paint::test_hooks().program_folder = folder.string();
    paint::c_services services;
    auto* registry = services.add(std::make_unique<paint::c_param_registry>());
    registry->register_table(paint::c_param_env{});
    services.add(std::make_unique<paint::c_main_config>());
    services.add(std::make_unique<paint::c_ui_config>());
    services.add<paint::c_sgui_host>(std::make_unique<kvtest::demo_host>());
    auto* colors = static_cast<paint::ColorMgr*>(services.add<paint::c_color_mgr>(std::make_unique<paint::ColorMgr>()));
    colors->set_select_color(Rgb(200, 90, 40));

    auto* form = new TForm(Application);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 320, 480);
    auto* back = new sgui::TPanel2(form);
    back->SetParent(form);
    back->SetBounds(0, 0, 320, 480);
    auto* hsv = new paint::THSVSliders(form);
    hsv->SetParent(back);
    hsv->SetBounds(4, 4, 212, 85);
    auto* rgb = new paint::TRGBControl(form);
    rgb->SetParent(back);
    rgb->SetBounds(4, 92, 212, 85);
    auto* swatch = new paint::TSwatchControl(form);
    swatch->SetParent(back);
    swatch->SetLeft(4);
    swatch->SetTop(182);
    swatch->Arrange();
    swatch->body->LButtonDown(5 * 12 + 3, 2 * 12 + 3, 0);  // picks a cell: the sliders follow

    kvtest::run_demo(form, ms);
    delete form;
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}
