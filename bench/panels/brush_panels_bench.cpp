// A switch of the current brush (the all-parameters notice) with a brush
// panel and a brush-set panel shown: every control of both refreshes. The
// idle step gives panel updates 10 ms; this is what one switch costs.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "brush/record/brush.h"
#include "brush/record/brush_mgr.h"
#include "panels/brush/brush_ctrl1_object.h"
#include "panels/brush/brush_ctrl2_object.h"
#include "picture/ports/mode_flags.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"

namespace {

using namespace paint;

// Builds the services, a brush manager with 40 added textures and both panels on one shown form,
// then times only set_current_brush. Teardown follows in an order the objects depend on.
void BM_CurrentBrushSwitch(benchmark::State& state) {
  // The last argument 0 keeps a platform already set in the environment; this has to come before
  // Initialize.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The process id keeps runs at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("kv_brush_panels_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  test_hooks().program_folder = folder.string();
  Application->Initialize();
  {
    c_services services;
    services.add(std::make_unique<c_mode_flags>());
    services.add(std::make_unique<c_param_registry>())->register_table(c_param_env{});
    services.add(std::make_unique<c_main_config>());
    c_brush_mgr* mgr = services.add(std::make_unique<c_brush_mgr>());
    mgr->load_all();
    // Even numbers go to "wood" and odd ones to "/": t0 to wood, t1 to /.
    for (int i = 0; i < 40; ++i) mgr->add_texture(std::string("t").append(std::to_string(i)), "", i % 2 ? "/" : "wood");
    auto* form = new TForm(Application);
    form->SetBounds(0, 0, 480, 900);
    auto brush_panel = std::make_unique<TBrushCtrl1Object>("");
    brush_panel->panel->SetParent(form);
    auto set_panel = std::make_unique<TBrushCtrl2Object>();
    set_panel->panel->SetParent(form);
    set_panel->panel->SetLeft(270);
    form->Show();
    Application->ProcessMessages();

    // Both pointers are borrowed from the manager, which must hold at least two tool brushes here.
    c_brush* a = mgr->tool_brushes()[0].get();
    c_brush* b = mgr->tool_brushes()[1].get();
    // Size, blend mode and texture are set on b alone, so that a switch has differences to show.
    b->size = 40;
    b->blend_mode = "乗算";
    b->texture = mgr->textures()[0].get();
    bool flip = false;
    for (auto _ : state) {
      // The first iteration picks b, the next a, so no two in a row set the same brush.
      mgr->set_current_brush(flip ? a : b, true);
      flip = !flip;
    }
    // Panels go before the form they are parented to, and the manager after both.
    set_panel.reset();
    brush_panel.reset();
    delete form;
    services.remove<c_brush_mgr>();
  }
  // The inner scope has closed, so the services are destroyed before the folder setting and the
  // folder go.
  test_hooks().program_folder.clear();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CurrentBrushSwitch)->Unit(benchmark::kMicrosecond);

}  // namespace


