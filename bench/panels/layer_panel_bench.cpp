// The layer panel's share of an idle step on a picture of 200 layers (the
// current layer's strip, the buttons' enabled states and the rows' pending
// repaints), with nothing changed and after one change of a layer's
// opacity. The idle step gives the control refreshes 10 ms in all.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/paint_app.h"
#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "panels/layer/layer_ctrl1_object.h"
#include "picture/layer.h"
#include "picture/layer_edit.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/forms.h"
#include "raster/tiles/services.h"
#include "sgui/layers/layer_ctrls.h"

namespace {

using namespace paint;

// A shown layer panel on a 200-layer picture; run(state, change) times one
// refresh per iteration, after a change of the current layer when asked.
void run(benchmark::State& state, bool change) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application->Initialize();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kv_layer_panel_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  test_hooks().program_folder = folder.string();
  {
    c_services services;
    services.add(std::make_unique<c_param_registry>())->register_table(c_param_env{});
    c_paint_app* app = add_app_services(services);
    app->create_app_impl();
    auto* pic = new Pic(get_tile_mgr(), 640, 480);
    for (int i = 0; i < 200; ++i) pic->layers->new_layer(i)->name = "layer " + std::to_string(i);
    pic->rebuild_layer_tree();
    pic->set_current_layer(pic->get_layer(100));
    app->add_picture(pic);
    app->open_view(pic, true);

    auto* form = new TForm(Application);
    form->SetBounds(0, 0, 200, 600);
    form->Show();
    auto layers = std::make_unique<TLayerCtrl1Object>("");
    layers->panel->SetParent(form);
    layers->panel->SetBounds(0, 0, 200, 600);
    layers->SetPicture(pic);
    for (int i = 0; i < 5; ++i) Application->ProcessMessages();

    Layer* layer = pic->get_current_layer();
    int opacity = 200;
    for (auto _ : state) {
      if (change) {
        opacity = opacity == 200 ? 201 : 200;
        c_layer_edit(pic).set_opacity(layer, opacity);
      }
      layers->UpdateState();
      layers->layer_list->IdleUpdate();
      Application->ProcessMessages();
    }
    state.counters["layers"] = pic->get_layer_count();
    layers.reset();
    delete form;
    services.remove<c_paint_app>();
  }
  test_hooks().program_folder.clear();
  std::filesystem::remove_all(folder);
}

void BM_LayerPanelRefreshNothingChanged(benchmark::State& state) { run(state, false); }
void BM_LayerPanelRefreshAfterOneChange(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_LayerPanelRefreshNothingChanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayerPanelRefreshAfterOneChange)->Unit(benchmark::kMicrosecond);

}  // namespace
