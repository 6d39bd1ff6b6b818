// Shows one dialog modally for a look under a real X server: KV_DIALOG names
// it ("new", "canvas_size", "layer_name", "expand", "thumbnail", "color",
// "save_web", "custom_grid", "tone_curve", "tone_curve_hsv", "preferences";
// default "new"). Prints "ready" once painted and cancels after the given milliseconds
// (KV_DEMO=sgui_dialogs_demo KV_DIALOG=new KV_SHOT_SIZE=640x400
// scripts/screenshot.sh).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/settings/layout_config.h"
#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "layer_pic.h"
#include "modal_driver.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/dialogs/canvas_forms.h"
#include "sgui/dialogs/color_config_form.h"
#include "sgui/dialogs/custom_grid_form.h"
#include "sgui/dialogs/layer_pal_option_form.h"
#include "sgui/dialogs/name_forms.h"
#include "sgui/dialogs/option_form.h"
#include "sgui/dialogs/save_web_form.h"
#include "sgui/dialogs/select_expand_form.h"
#include "sgui/dialogs/tone_curve_form.h"
#include "picture/edits/filter.h"

int main(int argc, char** argv) {
  const int ms = argc > 1 ? std::atoi(argv[1]) : 6000;
  const char* which_env = std::getenv("KV_DIALOG");
  const std::string which = which_env ? which_env : "new";
  Application->Initialize();
  paint::c_services services;
  kvtest::add_picture_services(services);
  services.add(std::make_unique<paint::c_param_registry>())->register_table({});
  services.add(std::make_unique<paint::c_layout_config>());
  // The presets file goes to a scratch folder, not next to the demo.
  paint::test_hooks().program_folder = "/tmp";
  std::system("mkdir -p /tmp/config");
  auto pic = kvtest::build_pic(100, 50, {"背景", "線画"});

  // Once the dialog shows: "ready" a moment later, Cancel at the end.
  TTimer ready(nullptr), quit(nullptr);
  ready.SetEnabled(false);
  quit.SetEnabled(false);
  TForm* shown = nullptr;
  kvtest::modal_driver drive([&](TForm* f) {
    shown = f;
    ready.SetInterval(300);
    ready.SetEnabled(true);
    quit.SetInterval(unsigned(ms));
    quit.SetEnabled(true);
  });
  drive.max_idles = 0;
  ready.OnTimer = [&](TObject*) {
    std::puts("ready");
    std::fflush(stdout);
    ready.SetEnabled(false);
  };
  quit.OnTimer = [&](TObject*) {
    if (shown) shown->ModalResult = mrCancel;
    quit.SetEnabled(false);
  };

  if (which == "canvas_size") {
    sgui::c_canvas_size_form().run();
  } else if (which == "layer_name") {
    sgui::c_layer_option_form().run(pic->get_layer(1));
  } else if (which == "expand") {
    sgui::c_select_expand_form().run_expand();
  } else if (which == "color") {
    sgui::c_color_config_form().run();
  } else if (which == "save_web") {
    sgui::c_save_web_form().run(pic.get());
  } else if (which == "preferences") {
    sgui::c_option_form d;
    d.load_settings();
    d.run();
  } else if (which == "tone_curve") {
    paint::Filter filter(pic->current_layer);
    sgui::c_tone_curve_form().run(&filter);
    filter.revert();
  } else if (which == "tone_curve_hsv") {
    paint::c_filter_hsv filter(pic->current_layer);
    sgui::c_tone_curve_form().run_hsv(&filter);
    filter.revert();
  } else if (which == "custom_grid") {
    sgui::c_custom_grid_form().run();
  } else if (which == "thumbnail") {
    sgui::c_layer_pal_option_form().run("");
  } else {
    sgui::c_new_form d;
    d.name = "新規画像";
    d.run();
  }
  return 0;
}
