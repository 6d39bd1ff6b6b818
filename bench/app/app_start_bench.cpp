// Start-up to the first idle step, and shut-down, of the whole program without
// windows (offscreen), in a program folder holding a copy of the shipped
// resources (brush tips, textures, icons). The settings and brushes the first
// run writes are read by the later ones, as at a user's second start.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "entry/program.h"
#include "app/main_form.h"
#include "base/services.h"
#include "platform/core/test_hooks.h"
#include "support/source_tree.h"

namespace {

using namespace paint;

// A fresh program folder with the shipped resources, removed at exit.
struct program_folder {
  program_folder() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    path = std::filesystem::temp_directory_path() / ("kv_app_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::copy(kvtest::source_dir() + "/resources", path, std::filesystem::copy_options::recursive);
    test_hooks().program_folder = path.string();
  }
  ~program_folder() {
    test_hooks().program_folder.clear();
    std::filesystem::remove_all(path);
  }
  std::filesystem::path path;
};

program_folder& folder() {
  static program_folder f;
  return f;
}

c_app_start hooks() {
  c_app_start h = program_start_hooks();
  h.create_ui_mgr = nullptr;  // no stand-in closing the form: the bench does
  return h;
}

TMainForm* start(c_services& services) {
  auto* form = new TMainForm(nullptr, services, hooks());
  form->AfterConstruction();
  bool done = true;
  form->on_app_idle(nullptr, done);
  return form;
}

void BM_StartUpToFirstIdleStep(benchmark::State& state) {
  folder();
  for (auto _ : state) {
    c_services services;
    TMainForm* form = start(services);
    state.PauseTiming();
    delete form;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpToFirstIdleStep)->Unit(benchmark::kMillisecond)->Iterations(10)->MeasureProcessCPUTime();

void BM_ShutDown(benchmark::State& state) {
  folder();
  for (auto _ : state) {
    state.PauseTiming();
    c_services services;
    TMainForm* form = start(services);
    state.ResumeTiming();
    delete form;
  }
}
BENCHMARK(BM_ShutDown)->Unit(benchmark::kMillisecond)->Iterations(10)->MeasureProcessCPUTime();

}  // namespace
