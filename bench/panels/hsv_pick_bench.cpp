// What a hue drag costs per step at the largest picker size (360 pixels, the
// top of setting 30305): the saturation-value square's gradient refilled for
// a new hue (360² exact conversions), and the hue ring's triangle recoloured
// from its cached map (the fast conversion). Each iteration moves the hue by
// 7 degrees, so every rebuild is a real one. Runs offscreen.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "app/services/color_mgr.h"
#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "panels/color/hsv_ring.h"
#include "panels/color/hsv_square.h"
#include "platform/gui/vcl/forms.h"

namespace {

using namespace paint;

constexpr int kSize = 360;

struct env {
  env() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application->Initialize();
    auto* r = services.add(std::make_unique<c_param_registry>());
    register_tool_params(*r, {});
    services.add(std::make_unique<c_main_config>());
    mgr = static_cast<ColorMgr*>(services.add<c_color_mgr>(std::make_unique<ColorMgr>()));
    mgr->set_select_hsv(Hsv(0, 200, 200));
  }
  c_services services;
  ColorMgr* mgr;
};

env& the_env() {
  static env e;
  return e;
}

void BM_SquareForNewHue(benchmark::State& state) {
  env& e = the_env();
  TSVCtrl square(nullptr);
  square.SetGradientSize(kSize);
  int hue = 0;
  for (auto _ : state) {
    hue = (hue + 7) % 360;
    e.mgr->set_select_hsv(Hsv(hue, 200, 200));  // the listener rebuilds
    square.RebuildGradient();
    benchmark::DoNotOptimize(square.gradient->bits[0]);
  }
}
BENCHMARK(BM_SquareForNewHue)->Unit(benchmark::kMillisecond);

void BM_TriangleForNewHue(benchmark::State& state) {
  env& e = the_env();
  v_hsv_ctrl2 ring(nullptr);
  ring.SetSize(kSize);
  ring.CreateRing();
  ring.EnsureTriangleMap();
  int hue = 0;
  for (auto _ : state) {
    hue = (hue + 7) % 360;
    e.mgr->set_select_hsv(Hsv(hue, 200, 200));
    ring.dirty = true;
    ring.UpdateTriangle();
    benchmark::DoNotOptimize(ring.ring->bits[0]);
  }
}
BENCHMARK(BM_TriangleForNewHue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
