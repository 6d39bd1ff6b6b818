// One idle step of the application with nothing left to do, with 20 open views
// (five pictures of 1024 × 768, four views each): what the step itself costs
// before any drawing, which the budgets are for.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/paint_app.h"
#include "app/pictures.h"
#include "base/services.h"
#include "platform/core/test_hooks.h"

namespace {

using namespace paint;

void BM_IdleStepWithTwentyViews(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kv_idle_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  test_hooks().program_folder = folder.string();
  {
    c_services services;
    c_paint_app* app = add_app_services(services);
    for (int i = 0; i < 5; ++i) {
      Pic* p = new_canvas(1024, 768, 72, "");
      for (int v = 1; v < 4; ++v) app->open_view(p, false);
    }
    // Settle: previews, packing and the views' first scans.
    for (int i = 0; i < 100; ++i) {
      bool done = true;
      app->idle(done);
    }
    for (auto _ : state) {
      bool done = true;
      app->idle(done);
      benchmark::DoNotOptimize(done);
    }
    state.counters["views"] = double(app->views.size());
    services.remove<c_paint_app>();
  }
  test_hooks().program_folder.clear();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_IdleStepWithTwentyViews)->Unit(benchmark::kMicrosecond);

}  // namespace
