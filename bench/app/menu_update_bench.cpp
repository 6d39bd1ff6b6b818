// Opening every menu and submenu of the main menu once (what update_menu_items
// and the popups do before a menu shows), with a 1024 × 768 picture of 30
// layers open: a menu must open within a frame, so the target is under 1 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/paint_app.h"
#include "app/pictures.h"
#include "base/services.h"
#include "commands/config.h"
#include "commands/main_menu.h"
#include "picture/pic.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/menus.h"

namespace {

using namespace paint;

// Clicks every item that has children, depth first, as a user opening each
// menu in turn would.
int open_every_menu(TMenuItem* item) {
  int opened = 0;
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* c = item->Items(i);
    if (c->Count() == 0) continue;
    c->Click();
    opened += 1 + open_every_menu(c);
  }
  return opened;
}

void BM_OpenEveryMenuWithThirtyLayers(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application->Initialize();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kv_menu_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "config");
  test_hooks().program_folder = folder.string();
  {
    c_services services;
    add_config_services(services);
    c_paint_app* app = add_app_services(services);
    Pic* picture = new_canvas(1024, 768, 72, "");
    while (picture->get_layer_count() < 30) picture->new_layer(picture->get_layer_count());
    {
      TForm form(nullptr);
      auto* menu = new TMainMenu(&form);
      auto* builder = new TKorvelMenu(&form, c_menu_edition{});
      builder->build_main_menu(menu, 0);
      form.SetMenu(menu);
      int opened = 0;
      for (auto _ : state) opened = open_every_menu(menu->Items());
      state.counters["menus"] = opened;
      state.counters["layers"] = picture->get_layer_count();
    }
    (void)app;
    services.remove<c_paint_app>();
  }
  test_hooks().program_folder.clear();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_OpenEveryMenuWithThirtyLayers)->Unit(benchmark::kMicrosecond);

}  // namespace
