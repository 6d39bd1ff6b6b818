// The layer panel and the channel panel of the panel windows side by side,
// for a look under a real X server (KV_DEMO=panels_layer_panels_demo
// KV_SHOT_SIZE=400x470 scripts/screenshot.sh): a picture with two folders (one
// closed) and three channels, the current layer a multiply layer at 60 %.
// Prints "ready" once painted and closes after the given milliseconds.
#include <cstdlib>
#include <memory>
#include <utility>

#include "../sgui/layer_pic.h"
#include "app/paint_app.h"
#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "demo_run.h"
#include "panels/channel/channel_ctrl1_object.h"
#include "panels/layer/layer_ctrl1_object.h"
#include "picture/blend_mode_names.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/resources.h"
#include "raster/tiles/alpha_channel.h"
#include "sgui/layers/layer_ctrls.h"
#include "support/source_tree.h"

int main(int argc, char** argv) {
  const int ms = argc > 1 ? std::atoi(argv[1]) : 3000;
  Application->Initialize();
  {
    paint::scoped_test_hooks hooks;
    paint::test_hooks().program_folder = kvtest::source_dir() + "/resources";
    paint::c_services services;
    auto* registry = services.add(std::make_unique<paint::c_param_registry>());
    registry->register_table(paint::c_param_env{});
    paint::c_paint_app* app = paint::add_app_services(services);
    app->create_app_impl();
    // The folder pictures the program loads among its start-up lists.
    for (auto [bitmap, name] : {std::pair{&app->folder_open_bitmap, "folder_open"},
                                std::pair{&app->folder_close_bitmap, "folder_close"}}) {
      *bitmap = new TBitmap;
      paint::vcl::load_resource_bitmap(name, **bitmap);
      (*bitmap)->Transparent = true;
    }

    paint::Pic* pic = kvtest::build_pic(320, 240, {"背景", "]", "下塗り", "線画", "[人物", "]", "木", "{背景小物",
                                                   "影", "ハイライト"})
                          .release();
    app->add_picture(pic);
    app->open_view(pic, true);
    for (const char* name : {"顔", "髪", "服"}) pic->new_channel()->name = name;
    pic->set_current_channel(pic->channels[1]);
    paint::Layer* shadow = pic->get_layer(8);
    shadow->blend_key = paint::blend_mode_from_name("乗算");
    shadow->opacity = 153;
    pic->set_current_layer(shadow);

    auto* form = new TForm(Application);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, 400, 470);
    paint::TLayerCtrl1Object layers("");
    layers.panel->SetParent(form);
    layers.panel->SetBounds(0, 0, 200, 470);
    layers.SetPicture(pic);
    paint::TChannelCtrl1Object channels;
    channels.panel->SetParent(form);
    channels.panel->SetBounds(205, 0, 190, 470);
    channels.SetPicture(pic);

    kvtest::run_demo(form, ms, [&] {
      bool done = true;
      app->idle(done);
      layers.layer_list->Refresh();
    });
    delete form;
  }
  return 0;
}
